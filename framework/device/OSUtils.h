// OSUtils.h: the operating system's name and version, phone or tablet, the platform name, and
// the iOS notch test, from the engine's device facts.
#pragma once

#include <string>
#include <utility>

namespace Zantic::Zanlib {

class OSUtils {
public:
    // Sent by name as the beacon field device_type.
    enum class DeviceType { Phone = 0, Tablet = 1, Unknown = 2 };

    // (OS name, OS major version) from the system description.
    static std::pair<std::string, std::string> GetOsData();
    // The same for a given description.
    static std::pair<std::string, std::string> ParseOsDescription(const std::string& description);
    // Tablet: ratio (long / short, integer) below 2 and a diagonal over 6.5 inches; else Phone;
    // Unknown when the screen cannot be read.
    static DeviceType GetDeviceType();
    static DeviceType ClassifyScreen(int width, int height, float dpi);
    // "ios" on iOS, else "android".
    static std::string GetPlatform();
};

// "Phone", "Tablet" or "Unknown".
const char* DeviceTypeName(OSUtils::DeviceType type);

class UIUtils {
public:
    // On iOS: the safe area is shorter than the screen. False elsewhere.
    static bool HasiOSNotch();
};

} // namespace Zantic::Zanlib

// DeviceInfo.h: facts about the device, read from the machine.
//
// The desktop answers what it can from the machine (uname, /etc/os-release, the DMI product
// name, a hash of the machine id, processor and memory figures) and gives neutral values where a
// phone fact has no desktop meaning: no installer package (unless SOLVANE_INSTALLER names one,
// e.g. "com.android.vending" for a store install), the "Desktop" category, the default
// portrait window as the screen, 96 dots per inch, the whole screen as the safe area. The facts
// are a settable record so tests can play a phone or a tablet. Thread-safe.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// The operating system the program behaves as.
enum class RuntimePlatform { Linux, Android, IPhone };

// A rectangle in screen pixels.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0; // origin and size
};

struct DeviceFacts {
    RuntimePlatform platform = RuntimePlatform::Linux; // which system's rules apply
    bool isMobile = false;                  // a phone or tablet system
    std::string installerName;              // the store/installer package; "" for a direct install
    std::string operatingSystem;            // one-line system description
    std::string deviceModel;                // the machine's model
    std::string deviceCategory = "Desktop"; // "Handheld" on a phone
    std::string deviceUniqueIdentifier;     // stable per machine; "n/a" when unknown
    std::string processorType;              // processor model name
    int32_t processorCount = 0;             // logical processors
    int32_t systemMemoryMB = 0;             // physical memory
    int32_t screenWidth = 540;              // pixels
    int32_t screenHeight = 960;             // pixels
    float screenDpi = 96.0f;                // dots per inch; 0 when unknown
    ScreenRect safeArea{0, 0, 540, 960};    // the part of the screen free of notches
};

class DeviceInfo {
public:
    // The facts in use (read from the machine on first use).
    static DeviceFacts Get();
    // Replaces the facts (tests, or the window once it knows its size).
    static void Set(const DeviceFacts& facts);
    // Sets the screen size, keeping the safe area whole.
    static void SetScreen(int32_t width, int32_t height);
    // Reads the facts from this machine.
    static DeviceFacts ReadFromMachine();
    // Back to the machine's facts.
    static void Reset();
};

} // namespace engine

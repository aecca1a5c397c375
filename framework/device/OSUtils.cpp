// OSUtils.cpp
#include "framework/device/OSUtils.h"

#include "engine/core/Application.h"
#include "engine/platform/DeviceInfo.h"

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace Zantic::Zanlib {

namespace {

// Splits at every single space, so two spaces in a row give an empty word between them and an
// empty text gives one empty word. Word positions in ParseOsDescription count these empties.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (true) {
        size_t j = s.find(' ', i);
        out.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return out;
}

// Returns the first unbroken run of digits: "Mac OS X 10.15.7" gives "10", and a text without
// digits gives "".
std::string FirstDigits(const std::string& s) {
    size_t b = 0;
    while (b < s.size() && !std::isdigit(static_cast<unsigned char>(s[b]))) ++b;
    size_t e = b;
    while (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
    return s.substr(b, e - b);
}

// With a start position of 0, rfind can match only at the very beginning and does not scan the
// rest.
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

} // namespace

std::pair<std::string, std::string> OSUtils::ParseOsDescription(const std::string& d) {
    std::vector<std::string> w = Words(d);
    // A description lacking the word or digits its branch takes gives "" for the version.
    auto word = [&](size_t i) { return i < w.size() ? w[i] : std::string(); };
    if (StartsWith(d, "Windows")) return {"Windows", word(1)};
    if (StartsWith(d, "Mac OS")) return {"Mac OS", FirstDigits(d)};
    if (StartsWith(d, "iPhone OS") || StartsWith(d, "iOS")) return {"iPhone OS", FirstDigits(d)};
    // The name itself takes up words 0 and 1, so the version is word 2: "Android OS 13 / API-33"
    // gives "13".
    if (StartsWith(d, "Android OS")) return {"Android OS", word(2)};
    return {"Other", d};
}

std::pair<std::string, std::string> OSUtils::GetOsData() {
    return ParseOsDescription(engine::DeviceInfo::Get().operatingSystem);
}

OSUtils::DeviceType OSUtils::ClassifyScreen(int width, int height, float dpi) {
    // Written as !(dpi > 0) so that NaN is refused along with zero and negatives. This also keeps
    // the divisions below away from zero.
    if (width <= 0 || height <= 0 || !(dpi > 0) || !std::isfinite(dpi)) return DeviceType::Unknown;
    int longSide = std::max(width, height), shortSide = std::min(width, height);
    // Integer division drops the fraction: 2400 x 1080 gives 2, so at 400 dpi it is a Phone
    // although its diagonal is about 6.58 inches. 2732 x 2048 at 264 dpi gives 1 and about 12.9
    // inches, a Tablet.
    int ratio = longSide / shortSide;
    double diagonal = std::sqrt(std::pow(width / static_cast<double>(dpi), 2) + std::pow(height / static_cast<double>(dpi), 2));
    return ratio < 2 && diagonal > 6.5 ? DeviceType::Tablet : DeviceType::Phone;
}

OSUtils::DeviceType OSUtils::GetDeviceType() {
    try {
        engine::DeviceFacts f = engine::DeviceInfo::Get();
        return ClassifyScreen(f.screenWidth, f.screenHeight, f.screenDpi);
    } catch (...) {
        // An exception while reading the device facts becomes Unknown instead of reaching the
        // caller.
        return DeviceType::Unknown;
    }
}

std::string OSUtils::GetPlatform() {
    if (engine::DeviceInfo::Get().platform == engine::RuntimePlatform::IPhone) return "ios";
    return engine::Application::PlatformName() == "ios" ? "ios" : "android";
}

const char* DeviceTypeName(OSUtils::DeviceType type) {
    switch (type) {
    case OSUtils::DeviceType::Phone: return "Phone";
    case OSUtils::DeviceType::Tablet: return "Tablet";
    case OSUtils::DeviceType::Unknown: break;
    }
    // Unknown leaves the switch by its break, and a number outside the enum also ends up here.
    return "Unknown";
}

bool UIUtils::HasiOSNotch() {
    engine::DeviceFacts f = engine::DeviceInfo::Get();
    if (f.platform != engine::RuntimePlatform::IPhone) return false;
    return f.safeArea.height < static_cast<float>(f.screenHeight);
}

} // namespace Zantic::Zanlib

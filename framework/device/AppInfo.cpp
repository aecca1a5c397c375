// AppInfo.cpp
#include "framework/device/AppInfo.h"

#include "engine/core/Application.h"
#include "engine/platform/AdvertisingId.h"
#include "engine/platform/DeviceInfo.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/IdentitySettings.h"
#include "framework/base/TimeUtils.h"
#include "framework/state/InfraState.h"
#include "framework/state/StateProperty.h"
#include "framework/state/ZanticPrefs.h"

#include <charconv>
#include <ctime>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------------------------------------
// Numbers and identity
// ---------------------------------------------------------------------------------------------

std::optional<float> AppInfo::ParseDecimal(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* b = text.data();
    const char* e = b + text.size();
    if (*b == '+') ++b; // a leading plus sign reads like the platform's parser
    float v = 0;
    // from_chars ignores the locale, so the decimal separator is a point on every device. The
    // fixed format takes no exponent: "1e3" stops at the "e" and is refused below.
    auto [ptr, ec] = std::from_chars(b, e, v, std::chars_format::fixed);
    // The whole text must be a number. "1.25" gives 1.25, while "1.2.3" stops at the second point
    // and gives nothing.
    if (ec != std::errc() || ptr != e) return std::nullopt;
    return v;
}

// Must run before Init: the hostname choice there reads first_app_ver_with_guid_as_hostname, and
// an empty value selects the device-based name. Init later overwrites system_name with its
// argument.
void AppInfo::ApplyIdentity() {
    ZAN_MAIN_THREAD_ONLY;
    game_name = IdentitySettings::Text("game_name");
    system_name = IdentitySettings::Text("system_name");
    ios_app_id = IdentitySettings::Text("ios_app_id");
    ios_bundle_id = IdentitySettings::Text("ios_bundle_id");
    android_package_name = IdentitySettings::Text("android_package_name");
    first_app_ver_with_guid_as_hostname = IdentitySettings::Text("first_app_ver_with_guid_as_hostname");
// The member's own name is the lookup key, so renaming a member also changes the setting it reads.
#define ZAN_APPINFO_ID(n) n = IdentitySettings::Id(#n);
#define ZAN_APPINFO_SECRET(n) n = IdentitySettings::Secret(#n);
    ZAN_APPINFO_IDS(ZAN_APPINFO_ID)
    ZAN_APPINFO_SECRETS(ZAN_APPINFO_SECRET)
#undef ZAN_APPINFO_ID
#undef ZAN_APPINFO_SECRET
}

// ---------------------------------------------------------------------------------------------
// Init
// ---------------------------------------------------------------------------------------------

void AppInfo::Init(const std::string& systemName) {
    ZAN_MAIN_THREAD_ONLY;
    DebugX::MarkSet("AppInfo.Init");
    system_name = systemName;
    privacy_policy = IdentitySettings::Text("privacy_policy");
    const std::string installer = engine::DeviceInfo::Get().installerName;
    // No installer name, or the system package installer, means the app was not installed by a
    // store and counts as "dev". Any other installer gives "production".
    env_ = installer.empty() || installer == "com.google.android.packageinstaller" ? "dev" : "production";
    component_ = "game";
    ver_ = engine::Application::Version();
    // Stays empty when the version is not a plain decimal, such as "1.2.3".
    verFloat_ = ParseDecimal(ver_);
    hostname_ = GetOrInitPersistedHostnameSafe();
}

std::string AppInfo::GetOrInitPersistedHostnameSafe() {
    try {
        // "-" stands for nothing stored yet. Any other stored value is returned as it is, so the
        // hostname stays the same across runs and updates.
        std::string stored = ZanticPrefs::GetString("hostname", std::string("-")).value_or("-");
        if (stored != "-") return stored;
        std::string id;
        if (InstallVersionIsAtLeast(first_app_ver_with_guid_as_hostname)) {
            id = engine::NewGuid();
        } else {
            engine::DeviceFacts f = engine::DeviceInfo::Get();
            // Installs older than the threshold get category, model and device identifier joined
            // by double underscores.
            id = f.deviceCategory + "__" + f.deviceModel + "__" + f.deviceUniqueIdentifier;
        }
        // Stored before it is returned, so the next run finds the same name. The "error" fallback
        // below is not stored, so a later run tries again.
        ZanticPrefs::SetString("hostname", id);
        return id;
    } catch (const std::exception& e) {
        DebugX::LogError(std::string("failed to generate Hostname: ") + e.what());
        return "error";
    }
}

bool AppInfo::InstallVersionIsAtLeast(const std::string& ver) {
    std::optional<float> wanted = ParseDecimal(ver);
    // A stand-alone property, so this works before the state tree exists.
    StringStateProperty earliest(nullptr, "earliest_version");
    std::optional<std::string> stored = earliest.Value();
    // With no earliest version recorded, the running version counts as the install version.
    std::string installVer = stored && !stored->empty() ? *stored : engine::Application::Version();
    std::optional<float> install = ParseDecimal(installVer);
    if (!install)
        DebugX::LogError("non_float_ver earliest_version=" + stored.value_or("") + ", min_ver=" + ver +
                         ", app_ver=" + engine::Application::Version());
    // False when either version cannot be parsed. With a threshold of "1.5", an install version of
    // 1.5 or 1.75 passes and 1.25 does not.
    return wanted && install && *install >= *wanted;
}

// ---------------------------------------------------------------------------------------------
// Derived values
// ---------------------------------------------------------------------------------------------

std::string AppInfo::run_id() { return std::to_string(TimeUtils::StartUnixTimeMs()) + "__" + hostname_; }

bool AppInfo::IsFromAllowedAppStore() {
    engine::DeviceFacts f = engine::DeviceInfo::Get();
    // The state may not exist yet, and then ForceDev counts as off. When set, it passes on every
    // platform.
    bool forceDev = InfraState::Instance && InfraState::Instance->ForceDev.Value();
    if (f.installerName == "com.android.vending" || f.installerName == "Apple Store" || forceDev) return true;
    // Only iPhone builds go on to the date check, which accepts a build on the day it was made, by
    // the device's local calendar.
    if (f.platform != engine::RuntimePlatform::IPhone) return false;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become January 2024.
    return BuildDate() == CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::optional<std::string> AppInfo::android_store_link() {
    // Without an id there is no link at all, rather than an address with an empty id.
    if (android_package_name.empty()) return std::nullopt;
    return "https://play.google.com/store/apps/details?id=" + android_package_name;
}

std::optional<std::string> AppInfo::apple_store_link() {
    if (ios_app_id.empty()) return std::nullopt;
    return "https://apps.apple.com/app/id" + ios_app_id;
}

// Clears memory only. The hostname saved in ZanticPrefs remains, and the next Init reads it again.
void AppInfo::ResetForTests() {
    game_name.clear();
    system_name.clear();
    ios_app_id.clear();
    ios_bundle_id.clear();
    android_package_name.clear();
    first_app_ver_with_guid_as_hostname.clear();
    privacy_policy.clear();
#define ZAN_APPINFO_CLEAR(n) n.clear();
    // Uses the same member lists as ApplyIdentity, so an entry added there is cleared here too.
    ZAN_APPINFO_IDS(ZAN_APPINFO_CLEAR)
    ZAN_APPINFO_SECRETS(ZAN_APPINFO_CLEAR)
#undef ZAN_APPINFO_CLEAR
    env_.clear();
    // Goes back to the value Init assigns, not to an empty string.
    component_ = "game";
    ver_.clear();
    verFloat_.reset();
    hostname_.clear();
}

} // namespace Zantic::Zanlib

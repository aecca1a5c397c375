// AppInfo.h: who this app is, and the identity of this install and run.
//
// The bootstrap fills the identity fields (ApplyIdentity reads them from IdentitySettings, the
// secrets included), then calls Init(systemName), which computes env, ver, verFloat and the
// persistent host id. Everything is static and lives for the run. Main thread.
//
// env is "dev" for a direct or side-loaded install (every desktop install) and "production"
// for a store install; it says where the app came from and grants nothing: the development
// build is a build option, never derived from env.
#pragma once

#include "framework/device/AppInfoFields.h"

#include <optional>
#include <string>

namespace Zantic::Zanlib {

// A calendar date.
struct CalendarDate {
    int year = 0, month = 0, day = 0; // e.g. 2020, 8, 31
    bool operator==(const CalendarDate&) const = default;
};

class AppInfo {
public:
    // ---- Identity (written before Init) ----
    static inline std::string game_name;                           // display name
    static inline std::string system_name;                         // lower-case key in remote addresses; set by Init
    static inline std::string ios_app_id;                          // iOS store id
    static inline std::string ios_bundle_id;                       // iOS bundle id
    static inline std::string android_package_name;                // Android package
    static inline std::string first_app_ver_with_guid_as_hostname; // first version whose installs get a GUID host id
    static inline std::string privacy_policy;                      // privacy-policy address; set by Init

#define ZAN_APPINFO_FIELD(n) static inline std::string n; // ad or attribution id; "" = not served
    ZAN_APPINFO_IDS(ZAN_APPINFO_FIELD)
    ZAN_APPINFO_SECRETS(ZAN_APPINFO_FIELD)
#undef ZAN_APPINFO_FIELD

    // ---- Computed by Init ----
    static const std::string& env() { return env_; }               // "dev" or "production"
    static const std::string& component() { return component_; }   // "game"
    static const std::string& ver() { return ver_; }               // the app's version text
    static std::optional<float> verFloat() { return verFloat_; }   // ver as a number, none if it isn't one
    static const std::string& hostname() { return hostname_; }     // persistent host id of this install

    // ---- Derived ----
    // "{start Unix ms}__{hostname}".
    static std::string run_id();
    static bool IsProduction() { return env_ == "production"; }
    // A store install, developer mode, or (on iOS) a build installed on its build date.
    static bool IsFromAllowedAppStore();
    // The store pages; none when the id is empty.
    static std::optional<std::string> android_store_link();
    static std::optional<std::string> apple_store_link();
    // The build's date.
    static CalendarDate BuildDate() { return {2020, 8, 31}; }

    // Reads the identity fields and secrets from IdentitySettings (loaded or not).
    static void ApplyIdentity();
    // Fills the computed values; once, by the bootstrap.
    static void Init(const std::string& systemName);
    // Whether the version this install first ran is at least `ver`, both read as decimal numbers
    // ("14.100" reads as 14.1). False when either does not parse.
    static bool InstallVersionIsAtLeast(const std::string& ver);
    // A whole text read as a decimal number (locale-independent); none otherwise.
    static std::optional<float> ParseDecimal(const std::string& text);

    // Back to empty (tests).
    static void ResetForTests();

private:
    static std::string GetOrInitPersistedHostnameSafe();

    static inline std::string env_;                  // see env()
    static inline std::string component_ = "game";   // see component()
    static inline std::string ver_;                  // see ver()
    static inline std::optional<float> verFloat_;    // see verFloat()
    static inline std::string hostname_;             // see hostname()
};

} // namespace Zantic::Zanlib

// AnalyticsHooks.h: what telemetry reads from subsystems that sit beside or above it.
//
// The common block's identity, the logging host, configuration values, frame statistics, the log
// store, the level map, the privacy gate, attribution, the opening deep link, the hub's
// ad-blocker check and the external fan-out all belong to other subsystems. They reach telemetry
// through these hooks, which default to neutral answers ("no configuration", "no level map",
// personal data never allowed, nothing sent to any fan-out); frame statistics and the log store
// default to FPSService and LoggingService. Install them once at start-up; reads are thread-safe.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Zantic::Zanlib {

// Identity facts of the app, for the common block and the debug beacon.
struct AppIdentity {
    std::string systemName;            // system
    std::string component = "game";    // component
    std::string hostname;              // hostname
    std::string env = "dev";           // env: "dev" or "production"
    std::string ver;                   // ver: the app version
    std::string osName;                // os_name
    std::string osMajor;               // os_major
    std::string uaName;                // ua_name: the running platform's name
    std::string deviceType = "Unknown"; // device_type: "Phone", "Tablet" or "Unknown"
    std::string runId;                 // run_id
};

// The active level's facts as the level map gives them; every member may be unknown.
struct LevelFacts {
    std::optional<int32_t> levelNumFlat;      // number over all level sets
    std::optional<int32_t> levelSetNum;       // level set number
    std::optional<int32_t> levelSetLevelNum;  // number within the set
    std::optional<std::string> levelName;     // stored level name
    std::optional<int32_t> maxLevels;         // levels in the map
    std::optional<int32_t> winCount;          // wins of this level
    std::optional<int32_t> skipCount;         // skips of this level
    nlohmann::ordered_json meta;              // level meta object, or null
    std::optional<std::string> allLevels;     // text of all levels, or none
};

struct AnalyticsHooks {
    // The app's identity; unset: names from the engine's device facts, placeholders elsewhere.
    std::function<AppIdentity()> appIdentity;
    // The logging host as "scheme://host:port"; unset or "": transmits and debug beacons fail.
    std::function<std::string()> loggingHost;
    // A value of the configuration object; none when there is no configuration or no value.
    std::function<std::optional<nlohmann::ordered_json>(const std::string& key)> configValue;
    // The frame statistics of one record; unset: FPSService's.
    std::function<nlohmann::ordered_json()> fpsData;
    // Adds a line to the log store with level "info", "warn", "error" or "debug"; unset: LoggingService.
    std::function<void(const std::string& line, const std::string& level)> addLogRecord;
    // The active level's facts; none while the level map does not exist.
    std::function<std::optional<LevelFacts>()> levelData;
    // The active level's name (may throw); none when unknown.
    std::function<std::optional<std::string>()> activeLevelName;
    // The stored name of the level with this flat number; none beyond the map.
    std::function<std::optional<std::string>(int32_t levelNumFlat)> levelNameByFlatNum;
    // The attribution service's stored attribution text; none without the service.
    std::function<std::optional<std::string>()> attribution;
    // The life-cycle hub's re-check whether the user blocks ads; unset: no check.
    std::function<void()> checkAdBlocker;
    // The address the app was opened with; none when none came.
    std::function<std::optional<std::string>()> deepLinkUrl;
    // Runs the action once collecting personal data is allowed; unset: never.
    std::function<void(std::function<void()> action)> doOnceWhenAllowedToCollectPII;
    // External fan-out: first open, level ended (flat number), ad viewed (cents), ad clicked.
    std::function<void()> externalFirstOpen;
    std::function<void(int32_t levelNumFlat)> externalLevelEnded;
    std::function<void(float cents)> externalAdViewed;
    std::function<void()> externalAdClicked;

    // The hooks in use (a snapshot; never null).
    static std::shared_ptr<const AnalyticsHooks> Current();
    // Replaces the hooks; unset members answer neutrally.
    static void Install(AnalyticsHooks hooks);
    // Back to the neutral answers.
    static void Reset();
    // The identity from the hook, or the neutral one.
    static AppIdentity Identity();
    // A configuration value from the hook, or none.
    static std::optional<nlohmann::ordered_json> Config(const std::string& key);
};

} // namespace Zantic::Zanlib

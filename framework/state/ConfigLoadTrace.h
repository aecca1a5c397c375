// ConfigLoadTrace.h: the record of one configuration load, the data of "config.load_complete".
// Failures are kept as their messages; the configuration snapshots are taken when each phase ends.
#pragma once

#include "framework/state/ConfigSettings.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace Zantic::Zanlib {

struct ConfigLoadTrace {
    std::optional<std::string> localSimplifiedConfigSettingsJson;   // the shipped settings text
    std::optional<std::string> remoteSimplifiedConfigSettingsJson;  // the remote settings text
    std::optional<ConfigSettings> cachedConfigSettings;             // the cache as read
    std::shared_ptr<StickyValues> stickyConfigValues;               // the sticky map the fills update
    nlohmann::ordered_json initialConfig;                           // object at the end of the local phase
    nlohmann::ordered_json finalConfig;                             // object at the end of the remote phase
    std::optional<std::string> localLoadException;                  // the local phase failed
    std::optional<std::string> localCacheException;                 // reading the cache failed
    std::optional<std::string> localGenException;                   // filling with the cache failed
    std::optional<std::string> remoteMissingException;              // remote answered 403
    std::optional<std::string> remoteErrorException;                // remote failed otherwise
    std::optional<std::string> remoteUnexpectedException;           // the remote phase failed after the fetch
    std::optional<std::string> castException;                       // last failed conversion of a chosen value

    // Every property by name, in the order above (none as null).
    nlohmann::ordered_json ToJson() const {
        auto opt = [](const std::optional<std::string>& s) { return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(); };
        nlohmann::ordered_json j;
        j["localSimplifiedConfigSettingsJson"] = opt(localSimplifiedConfigSettingsJson);
        j["remoteSimplifiedConfigSettingsJson"] = opt(remoteSimplifiedConfigSettingsJson);
        j["cachedConfigSettings"] = cachedConfigSettings ? ConfigSettingsToJson(*cachedConfigSettings) : nlohmann::ordered_json();
        j["stickyConfigValues"] = stickyConfigValues ? StickyValuesToJson(*stickyConfigValues) : nlohmann::ordered_json();
        j["initialConfig"] = initialConfig;
        j["finalConfig"] = finalConfig;
        j["localLoadException"] = opt(localLoadException);
        j["localCacheException"] = opt(localCacheException);
        j["localGenException"] = opt(localGenException);
        j["remoteMissingException"] = opt(remoteMissingException);
        j["remoteErrorException"] = opt(remoteErrorException);
        j["remoteUnexpectedException"] = opt(remoteUnexpectedException);
        j["castException"] = opt(castException);
        return j;
    }
};

} // namespace Zantic::Zanlib

// ConfigEvents.h: where configuration, level-map and remote-file code sends its analytics
// events. Every event goes to the report sink (telemetry); a listener (tests, tools) sees each
// one first.
// Exception(place, failure) is the error event "ex." + place with {err}.
#pragma once

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <string>

namespace Zantic::Zanlib {

struct ConfigEvent {
    std::string level;              // "info", "warn", "error"
    std::string name;               // the event name ("ex." + place for exceptions)
    nlohmann::ordered_json data;    // the event data, or null
};

class ConfigEvents {
public:
    using Listener = std::function<void(const ConfigEvent&)>;

    static void Info(const std::string& name, nlohmann::ordered_json data = nullptr);
    static void Warn(const std::string& name, nlohmann::ordered_json data = nullptr);
    static void Error(const std::string& name, nlohmann::ordered_json data = nullptr);
    static void Exception(const std::string& place, const std::exception_ptr& failure);

    // Replaces the listener (empty: none). Main thread.
    static void SetListener(Listener listener);
    // The failure's message for {err} fields: its first bytes, as valid UTF-8.
    static std::string Describe(const std::exception_ptr& failure);
};

} // namespace Zantic::Zanlib

// DebugBeacon.h: the out-of-band debug beacon and the engine-log forwarding.
//
// The debug beacon is one fire-and-forget GET of "{logging host}/p1?__req=..." whose decoded query
// value is a JSON object of 14 text members (env, module, level, event, system, component, module
// again, ua_name, ver, hostname, os_name, os_major, run_id, time_ms). It reaches the endpoint even
// before the beacon sender is active. Each value is JSON-escaped and then URL-escaped, so any text
// decodes to valid JSON. A value whose getter throws is "-", a missing one "".
//
// The engine-log forwarder turns engine errors and exceptions into analytics errors (at most 10 a
// run) and puts engine warnings and log lines into the log store.
#pragma once

#include "engine/core/Log.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Zantic::Zanlib {

class DebugBeacon {
public:
    // Sends one debug beacon; returns at once; never throws.
    static void SendDebugBeacon(const std::string& evt, const std::string& level);
    // The query after "?": "__req=%7b...%7d".
    static std::string BuildQuery(const std::string& evt, const std::string& level);
    // One value: JSON-escaped (without quotes), then URL-escaped.
    static std::string EscapeValue(const std::string& value);
};

class EngineLogForwarder {
public:
    // Engine errors and exceptions tracked per run before further ones are only logged.
    static constexpr int32_t MaxErrorsToTrack = 10;
    // The engine's product name in forwarded event names and log prefixes.
    static constexpr const char* EngineProductName = "Engine";

    // Subscribes to the engine's log stream (once; later calls do nothing).
    static void Register();
    // Handles one line of the stream (what the subscription calls).
    static void HandleLog(const std::string& message, const std::string& stack, engine::LogType type);
    // Engine errors and exceptions seen this run.
    static int32_t TrackedErrorCount();
    // Unsubscribes and forgets the count (tests).
    static void ResetForTests();
};

} // namespace Zantic::Zanlib

// BeaconRecords.h: the telemetry wire records and their JSON form.
//
// A transmit is one compact JSON object {beacons, common, client_sending_time_ms}. Members are
// written in the order declared here, with exactly these names; a member without a value is
// written as null. A record's `data` is the event's data as JSON text inside a JSON string.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

// One record: one tracked event.
struct BeaconIndividuals {
    std::string level;                   // "info", "warn" or "error"
    std::string module;                  // "default" for the event API
    std::string event;                   // event name
    std::string data = "{}";             // compact JSON text of the event's data
    nlohmann::ordered_json fps_data;     // frame statistics, or null
    nlohmann::ordered_json meta = nlohmann::ordered_json::object(); // level_num, level_name, play_num
    std::string local_time;              // "HH:mm:ss" at tracking
    std::string local_date;              // "yyyy-MM-dd" at tracking
    int32_t record_num = 0;              // persisted record counter
    int64_t time_ms = 0;                 // Unix ms of tracking
    int64_t record_age_ms = 0;           // ms since the install's first run
    int32_t session_num = 0;             // current session number
    int64_t session_ms = 0;              // ms since the session started
    int64_t run_ms = 0;                  // ms since the app started
    int64_t transmit_num = 0;            // number of the transmit carrying it (set per attempt)
    int32_t failed_transmits = 0;        // earlier failed attempts to send it
    int64_t game_ms = 0;                 // game time over all runs
    int64_t game_screen_ms = 0;          // screen time over all runs
    int64_t session_screen_ms = 0;       // screen time of the run

    // Not on the wire: the length of the record's JSON text, measured when it is queued.
    size_t wireBytes = 0;
};

// The common block sent with every transmit.
struct BeaconCommons {
    std::string system;                        // app system name
    std::string component;                     // app component
    std::string hostname;                      // host id
    std::string env;                           // "dev" or "production"
    std::string ver;                           // app version
    std::string os_name;                       // operating system name
    std::string os_major;                      // operating system major version
    std::string ua_name;                       // running platform
    std::string device_type;                   // "Phone", "Tablet" or "Unknown"
    std::optional<std::string> country;        // set by the country step
    std::string owner_company = "zantic";      // constant
    int32_t timezone_offset_min = 0;           // local offset from UTC at start, whole minutes
    std::optional<std::string> install_id;     // first run's Unix ms as text
    std::optional<std::string> install_ver;    // earliest app version
    std::string run_id;                        // app run id
    int32_t run_num = 0;                       // run number
    nlohmann::ordered_json experiments;        // selected experiment values, or null
    std::optional<std::string> config_ver;     // loaded configuration version
};

// The body of one POST.
struct Transmit {
    std::vector<std::shared_ptr<BeaconIndividuals>> beacons; // oldest first, 1 to 100
    BeaconCommons common;                                     // common block as of building
    int64_t client_sending_time_ms = 0;                       // Unix ms when built
};

void to_json(nlohmann::ordered_json& j, const BeaconIndividuals& b);
void to_json(nlohmann::ordered_json& j, const BeaconCommons& c);
void to_json(nlohmann::ordered_json& j, const Transmit& t);
// Back from the JSON written above (records kept on the device between runs); a member of the
// wrong type throws nlohmann::json::exception, a missing one keeps its default.
void from_json(const nlohmann::ordered_json& j, BeaconIndividuals& b);
void from_json(const nlohmann::ordered_json& j, BeaconCommons& c);

// A float as the JSON number of its shortest round-tripping text (0.02f is 0.02, not 0.0199...).
nlohmann::ordered_json FloatJson(float value);

} // namespace Zantic::Zanlib

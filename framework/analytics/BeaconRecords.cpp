// BeaconRecords.cpp: JSON of the wire records, members in declaration order.
#include "framework/analytics/BeaconRecords.h"

#include <charconv>
#include <cmath>

namespace Zantic::Zanlib {

namespace {
// Gives an empty optional as JSON null, so the member is still written and the block has the same
// members whether or not a value is set. Both branches name the JSON type because the conditional
// needs one common type.
template <typename T> nlohmann::ordered_json OrNull(const std::optional<T>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}
} // namespace

// The JSON library finds this overload by argument type, so FlushAsync's conversion of a Transmit
// reaches it for each record. `wireBytes` is deliberately absent from the members.
void to_json(nlohmann::ordered_json& j, const BeaconIndividuals& b) {
    // Discards whatever `j` held. An ordered_json object keeps insertion order, so the order of
    // the assignments below is the order on the wire.
    j = nlohmann::ordered_json::object();
    j["level"] = b.level;
    j["module"] = b.module;
    j["event"] = b.event;
    // Already JSON text, so it goes out as a string and is escaped again: {"a":1} is written as
    // "{\"a\":1}".
    j["data"] = b.data;
    j["fps_data"] = b.fps_data;
    j["meta"] = b.meta;
    j["local_time"] = b.local_time;
    j["local_date"] = b.local_date;
    j["record_num"] = b.record_num;
    j["time_ms"] = b.time_ms;
    j["record_age_ms"] = b.record_age_ms;
    j["session_num"] = b.session_num;
    j["session_ms"] = b.session_ms;
    j["run_ms"] = b.run_ms;
    j["transmit_num"] = b.transmit_num;
    j["failed_transmits"] = b.failed_transmits;
    j["game_ms"] = b.game_ms;
    j["game_screen_ms"] = b.game_screen_ms;
    j["session_screen_ms"] = b.session_screen_ms;
}

void to_json(nlohmann::ordered_json& j, const BeaconCommons& c) {
    j = nlohmann::ordered_json::object();
    j["system"] = c.system;
    j["component"] = c.component;
    j["hostname"] = c.hostname;
    j["env"] = c.env;
    j["ver"] = c.ver;
    j["os_name"] = c.os_name;
    j["os_major"] = c.os_major;
    j["ua_name"] = c.ua_name;
    j["device_type"] = c.device_type;
    j["country"] = OrNull(c.country);
    j["owner_company"] = c.owner_company;
    j["timezone_offset_min"] = c.timezone_offset_min;
    j["install_id"] = OrNull(c.install_id);
    j["install_ver"] = OrNull(c.install_ver);
    j["run_id"] = c.run_id;
    j["run_num"] = c.run_num;
    j["experiments"] = c.experiments;
    j["config_ver"] = OrNull(c.config_ver);
}

void to_json(nlohmann::ordered_json& j, const Transmit& t) {
    j = nlohmann::ordered_json::object();
    // This reference points into the storage of `j`. An ordered object keeps its members in a
    // vector, so adding another member can move them: fill the array completely before "common" is
    // added.
    auto& beacons = j["beacons"] = nlohmann::ordered_json::array();
    // Each pointer is dereferenced unchecked, so a batch must hold no null records.
    for (const auto& b : t.beacons) beacons.push_back(*b);
    j["common"] = t.common;
    j["client_sending_time_ms"] = t.client_sending_time_ms;
}

namespace {
// Reads member `key` into `out` when present; null reads as none for optional members.
template <typename T> void Read(const nlohmann::ordered_json& j, const char* key, T& out) {
    // A missing member leaves `out` untouched, while null for a string or number throws a type
    // error.
    if (auto it = j.find(key); it != j.end()) it->get_to(out);
}
// Chosen over the general template for optionals, and the reverse of OrNull. Unlike that template
// it clears `out` when the member is missing.
template <typename T> void Read(const nlohmann::ordered_json& j, const char* key, std::optional<T>& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) out.reset();
    else out = it->get<T>();
}
// Copies the value whole with no type check, so null and objects both pass.
void ReadJson(const nlohmann::ordered_json& j, const char* key, nlohmann::ordered_json& out) {
    if (auto it = j.find(key); it != j.end()) out = *it;
}
} // namespace

void from_json(const nlohmann::ordered_json& j, BeaconIndividuals& b) {
    // Needed because find on a non-object simply finds nothing: an array or number would otherwise
    // pass as a record full of defaults.
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a record must be an object", &j);
    Read(j, "level", b.level);
    Read(j, "module", b.module);
    Read(j, "event", b.event);
    Read(j, "data", b.data);
    ReadJson(j, "fps_data", b.fps_data);
    ReadJson(j, "meta", b.meta);
    Read(j, "local_time", b.local_time);
    Read(j, "local_date", b.local_date);
    // A throw here or at any other member leaves `b` partly filled, so discard it on failure.
    Read(j, "record_num", b.record_num);
    Read(j, "time_ms", b.time_ms);
    Read(j, "record_age_ms", b.record_age_ms);
    Read(j, "session_num", b.session_num);
    Read(j, "session_ms", b.session_ms);
    Read(j, "run_ms", b.run_ms);
    Read(j, "transmit_num", b.transmit_num);
    Read(j, "failed_transmits", b.failed_transmits);
    Read(j, "game_ms", b.game_ms);
    Read(j, "game_screen_ms", b.game_screen_ms);
    Read(j, "session_screen_ms", b.session_screen_ms);
}

void from_json(const nlohmann::ordered_json& j, BeaconCommons& c) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a common block must be an object", &j);
    Read(j, "system", c.system);
    Read(j, "component", c.component);
    Read(j, "hostname", c.hostname);
    Read(j, "env", c.env);
    Read(j, "ver", c.ver);
    Read(j, "os_name", c.os_name);
    Read(j, "os_major", c.os_major);
    Read(j, "ua_name", c.ua_name);
    Read(j, "device_type", c.device_type);
    Read(j, "country", c.country);
    Read(j, "owner_company", c.owner_company);
    Read(j, "timezone_offset_min", c.timezone_offset_min);
    Read(j, "install_id", c.install_id);
    Read(j, "install_ver", c.install_ver);
    Read(j, "run_id", c.run_id);
    Read(j, "run_num", c.run_num);
    ReadJson(j, "experiments", c.experiments);
    Read(j, "config_ver", c.config_ver);
}

nlohmann::ordered_json FloatJson(float value) {
    // Covers NaN as well; the result is JSON null.
    if (!std::isfinite(value)) return nullptr; // JSON has no infinities
    char buf[64];
    // Writes the shortest text and no terminator, so the parse below must stop at `res.ptr`. For
    // 0.02f the text is "0.02", which parses to the double 0.02, whereas widening the float
    // directly would keep its rounding error.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    double d = 0; // parsed back at double precision, locale-independently
    std::from_chars(buf, res.ptr, d);
    return d;
}

} // namespace Zantic::Zanlib

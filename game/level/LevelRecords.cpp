/*
 * Turns level files, recordings and the upload reply into JSON and reads the last two back. The
 * writers nest from the wrapper down to single items and add members in the order they are to
 * appear in the file. A recording lives in the level data as plain JSON; RecordingFromJson turns
 * it into typed moves, and RecordingToJson makes the JSON to store there. The readers stop at the
 * first bad value by throwing LevelFileError, so a caller gets a whole recording or none.
 */
#include "game/level/LevelRecords.h"

#include <fmt/format.h>

#include <cmath>

namespace Solvane {

using engine::FloatToJson;
using engine::Json;

namespace {

// An empty value becomes JSON null, so the key is still written.
Json OptFloat(const std::optional<float>& v) { return v ? FloatToJson(*v) : Json(); }

[[noreturn]] void Fail(const std::string& what) { throw LevelFileError("record: " + what); }

// The range is checked on the double, before narrowing, because a value such as 1e300 does not fit
// a float.
float ReadFinite(const Json& v, const std::string& where) {
    if (!v.is_number()) Fail(where + " is not a number");
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > kMaxLevelCoordinate) Fail(where + fmt::format(" is out of range ({})", d));
    return static_cast<float>(d);
}

// The length must match exactly; a longer list is refused, not cut.
template <size_t N> std::array<float, N> ReadVector(const Json& v, const std::string& where) {
    if (!v.is_array() || v.size() != N) Fail(where + fmt::format(" is not a list of {} numbers", N));
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = ReadFinite(v[i], where);
    return out;
}

template <size_t N> Json VectorToJson(const std::array<float, N>& v) {
    Json a = Json::array();
    for (float f : v) a.push_back(FloatToJson(f));
    return a;
}

// Absent and null both read as an empty text. The limit of 256 counts bytes, not characters.
std::string ReadText(const Json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return {};
    if (!it->is_string()) Fail(where + " '" + key + "' is not a text");
    std::string s = it->get<std::string>();
    if (s.size() > 256) Fail(where + " '" + key + "' is too long");
    return s;
}

// Absent or null members keep the defaults of RecordItem, such as 0 for the times and zeros for
// the poses. The index only serves the error text, for example "record: item 3 'start' is not a
// number".
RecordItem ReadRecordItem(const Json& j, size_t index) {
    const std::string where = fmt::format("item {}", index);
    if (!j.is_object()) Fail(where + " is not an object");
    RecordItem item;
    item.uid = ReadText(j, "uid", where);
    item.type = ReadText(j, "type", where);
    if (auto it = j.find("start"); it != j.end() && !it->is_null()) item.start = ReadFinite(*it, where + " 'start'");
    if (auto it = j.find("duration"); it != j.end() && !it->is_null()) item.duration = ReadFinite(*it, where + " 'duration'");
    if (item.start < 0 || item.duration < 0) Fail(where + " has a negative time");
    if (auto it = j.find("from"); it != j.end() && !it->is_null()) item.from = ReadVector<3>(*it, where + " 'from'");
    if (auto it = j.find("to"); it != j.end() && !it->is_null()) item.to = ReadVector<3>(*it, where + " 'to'");
    if (auto it = j.find("ease"); it != j.end() && !it->is_null()) item.ease = ReadText(j, "ease", where);
    // The struct's default is true, so it is cleared here and set again only when the item has a
    // list.
    item.hasRaw = false;
    if (auto it = j.find("raw"); it != j.end() && !it->is_null()) {
        item.hasRaw = true;
        if (!it->is_array()) Fail(where + " 'raw' is not a list");
        // Checked before the reserve, so an oversized list is refused before memory is set aside
        // for it.
        if (it->size() > kMaxRawSamples) Fail(where + fmt::format(" has {} raw samples (at most {})", it->size(), kMaxRawSamples));
        item.raw.reserve(it->size());
        for (const Json& sample : *it) item.raw.push_back(ReadVector<4>(sample, where + " raw sample"));
    }
    return item;
}

} // namespace

Json LevelItemToJson(const LevelItem& item) {
    Json j = Json::object();
    j["id"] = item.id;
    j["uid"] = item.uid;
    j["world_x"] = FloatToJson(item.world_x);
    j["world_y"] = FloatToJson(item.world_y);
    j["z_rotation"] = FloatToJson(item.z_rotation);
    j["scale_x"] = OptFloat(item.scale_x);
    j["scale_y"] = OptFloat(item.scale_y);
    j["color_id"] = item.color_id ? Json(*item.color_id) : Json();
    return j;
}

Json LevelDataToJson(const LevelData& data) {
    Json j = Json::object();
    j["screen_width"] = data.screen_width;
    j["screen_height"] = data.screen_height;
    Json items = Json::array();
    for (const LevelItem& item : data.items) items.push_back(LevelItemToJson(item));
    j["items"] = std::move(items);
    // Already JSON, so it goes in as it stands, without the checks of RecordingFromJson.
    j["record"] = data.record;
    return j;
}

Json EnvelopeToJson(const InfraSerializedLevel& level) {
    Json j = Json::object();
    j["system_name"] = level.system_name;
    j["level_data"] = LevelDataToJson(level.level_data);
    return j;
}

Json WrapperToJson(const InfraSerializedLevelWrapper& level) {
    Json j = Json::object();
    j["content"] = EnvelopeToJson(level.content);
    return j;
}

Json RecordItemToJson(const RecordItem& item) {
    Json j = Json::object();
    j["uid"] = item.uid;
    j["start"] = FloatToJson(item.start);
    j["duration"] = FloatToJson(item.duration);
    j["type"] = item.type;
    j["from"] = VectorToJson(item.from);
    j["to"] = VectorToJson(item.to);
    j["ease"] = item.ease ? Json(*item.ease) : Json();
    Json raw = Json::array();
    for (const auto& sample : item.raw) raw.push_back(VectorToJson(sample));
    // Keeps "no samples were carried" apart from "an empty list": hasRaw false writes null, while
    // true with no samples writes [].
    j["raw"] = item.hasRaw ? std::move(raw) : Json();
    return j;
}

Json RecordingToJson(const std::optional<Recording>& recording) {
    if (!recording) return Json();
    Json list = Json::array();
    for (const RecordItem& item : *recording) list.push_back(RecordItemToJson(item));
    return list;
}

// JSON null gives no recording, while an empty list gives a recording with no moves.
std::optional<Recording> RecordingFromJson(const Json& record) {
    if (record.is_null()) return std::nullopt;
    if (!record.is_array()) Fail("'record' is not a list");
    if (record.size() > kMaxRecordItems) Fail(fmt::format("{} items (at most {})", record.size(), kMaxRecordItems));
    Recording out;
    out.reserve(record.size());
    for (size_t i = 0; i < record.size(); ++i) out.push_back(ReadRecordItem(record[i], i));
    return out;
}

InfraUploadResponse UploadResponseFromJson(const Json& reply) {
    auto it = reply.is_object() ? reply.find("content_id") : reply.end();
    // The object test comes first, so for any other kind of reply the iterator is neither compared
    // nor read.
    if (!reply.is_object() || it == reply.end() || !it->is_string())
        throw LevelFileError("the upload reply has no 'content_id' text");
    return {it->get<std::string>()};
}

} // namespace Solvane

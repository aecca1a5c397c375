// BeaconCarryOver.cpp: the kept records' file: groups by common block, size limit, damaged files.
#include "framework/analytics/BeaconCarryOver.h"

#include "engine/core/JsonInput.h"
#include "framework/base/DebugX.h"
#include "framework/state/StorageUtils.h"

#include <fmt/format.h>

#include <exception>
#include <optional>
#include <string>

namespace Zantic::Zanlib {

namespace {

// Logged and kept in the log store whatever the log's switch says, like every sending failure.
void Report(const std::string& message) { DebugX::LogError("Kept telemetry: " + message, false, true); }

// An empty path means there is nowhere to store: Load then returns nothing and Save counts its
// records as dropped.
bool HaveDataFolder() { return !StorageUtils::DataPath().empty(); }

// The array member `key` of an object; anything else is a damaged file.
const nlohmann::ordered_json& ArrayAt(const nlohmann::ordered_json& j, const char* key) {
    // at() throws when the key is missing, so a missing member and one of the wrong type both end
    // in Load's handler for damaged files.
    const nlohmann::ordered_json& v = j.at(key);
    if (!v.is_array()) throw nlohmann::json::type_error::create(302, std::string(key) + " must be an array", &v);
    return v;
}

} // namespace

// Returns the records in file order. A file that reads well is left in place; it goes only when
// Save replaces or deletes it.
std::vector<CarriedRecord> BeaconCarryOver::Load() {
    std::vector<CarriedRecord> out;
    if (!HaveDataFolder()) return out;
    std::optional<std::string> text;
    try {
        text = StorageUtils::LoadStringSync(kObjectName);
    } catch (const std::exception& e) {
        Report(std::string("the file cannot be read: ") + e.what());
        return out;
    }
    // No stored object is the normal empty case, so nothing is reported.
    if (!text) return out;
    try {
        const nlohmann::ordered_json doc = engine::JsonInput::ParseOrderedOrThrow(*text, engine::JsonKind::StoredValue);
        for (const auto& group : ArrayAt(doc, "groups")) {
            // One block is shared by the whole group, which lets Save recognise the group again by
            // comparing pointers.
            auto commons = std::make_shared<const BeaconCommons>(group.at("common").get<BeaconCommons>());
            for (const auto& b : ArrayAt(group, "beacons")) {
                auto record = std::make_shared<BeaconIndividuals>(b.get<BeaconIndividuals>());
                // Measured once here so that Save need not serialise the record again just to
                // learn its size.
                record->wireBytes = nlohmann::ordered_json(*record).dump().size();
                out.push_back({std::move(record), commons});
            }
        }
    } catch (const std::exception& e) {
        // Nothing of a damaged file is sent: a half-read group could carry the wrong block.
        Report(std::string("the file is damaged and is removed: ") + e.what());
        out.clear();
        // A failed removal is only reported; the caller still gets an empty list.
        try {
            StorageUtils::DeleteObjectSync(kObjectName);
        } catch (const std::exception& removeFailure) {
            Report(std::string("the damaged file cannot be removed: ") + removeFailure.what());
        }
    }
    return out;
}

CarrySaveResult BeaconCarryOver::Save(const std::vector<CarriedRecord>& records) {
    CarrySaveResult result;
    if (!HaveDataFolder()) {
        result.dropped = records.size();
        // With nothing to keep, a missing folder still counts as success.
        result.ok = records.empty();
        if (!records.empty()) Report(fmt::format("no data folder: {} records cannot be kept", records.size()));
        return result;
    }
    nlohmann::ordered_json groups = nlohmann::ordered_json::array();
    const BeaconCommons* last = nullptr;
    size_t bytes = 0;
    for (const CarriedRecord& r : records) {
        // A wireBytes of 0 means not measured yet, so the size is taken from the serialised
        // record.
        const size_t size = r.record->wireBytes ? r.record->wireBytes : nlohmann::ordered_json(*r.record).dump().size();
        // Stops at the first record that does not fit, even if a later one would: with room for
        // 100 bytes, sizes 60, 50 and 30 keep only the first. The common blocks are not counted,
        // so the file can be larger than the limit.
        if (bytes + size > kMaxBytes) break;  // oldest first: the newest are left out
        bytes += size;
        // Only neighbouring records share a group: blocks X, X, Y, X give three groups, which
        // keeps the order of the records.
        if (r.commons.get() != last || groups.empty()) {
            groups.push_back({{"common", *r.commons}, {"beacons", nlohmann::ordered_json::array()}});
            last = r.commons.get();
        }
        groups.back()["beacons"].push_back(*r.record);
        ++result.kept;
    }
    result.dropped = records.size() - result.kept;
    if (result.dropped > 0)
        Report(fmt::format("{} records over the limit of {} bytes are not kept", result.dropped, kMaxBytes));
    try {
        // With nothing kept, the old file is deleted, or its records would be loaded again.
        if (result.kept == 0) StorageUtils::DeleteObjectSync(kObjectName);
        else StorageUtils::SaveStringSync(nlohmann::ordered_json{{"groups", std::move(groups)}}.dump(), kObjectName);
        // Reached only if the write or delete did not throw. It speaks for the file alone, so it
        // is true even when records over the limit were dropped.
        result.ok = true;
    } catch (const std::exception& e) {
        Report(std::string("the file cannot be written: ") + e.what());
    }
    return result;
}

} // namespace Zantic::Zanlib

/*
 * Keeps named vectors and rotations in two maps and mirrors them to one JSON file. The first
 * access opens the file in the data folder unless Open was called earlier with another choice.
 * Saves change only memory and set a dirty flag; Flush writes both maps out as a whole. A missing,
 * unreadable or malformed file gives an empty store, and without a path the store lives in memory
 * only.
 */
#include "engine/platform/SaveGameStore.h"

#include "engine/async/Assert.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Utf8.h"
#include "engine/platform/DataFolder.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

bool Finite(std::initializer_list<float> v) {
    for (float f : v)
        if (!std::isfinite(f)) return false;
    return true;
}

// [numbers] of exactly n finite values.
bool ReadFloats(const nlohmann::json& j, size_t n, float* out) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        const double d = j[i].get<double>();
        // Checked as a double before narrowing: 1e39 is a finite double but exceeds float's range
        // of about 3.4e38, so the limit keeps the cast in range.
        if (!std::isfinite(d) || std::fabs(d) > 1e30) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

} // namespace

SaveGameStore& SaveGameStore::Main() {
    static SaveGameStore store;
    return store;
}

void SaveGameStore::Open(std::optional<std::filesystem::path> file) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Set before any reading, so a failed load counts as open and EnsureOpen does not try again on
    // every access.
    opened_ = true;
    dirty_ = false;
    vectors_.clear();
    rotations_.clear();
    file_ = std::move(file);
    if (!file_) return;
    std::error_code ec;
    // The error_code form doesn't throw. A missing file is the normal first run and gives no
    // warning.
    if (!std::filesystem::exists(*file_, ec)) return;
    std::ifstream in(*file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        Log::Warning("save-game store: cannot read " + file_->string() + "; starting empty");
        return;
    }
    auto doc = JsonInput::Parse(text.str(), JsonKind::StoredValue);
    if (!doc || !doc.Value().is_object()) {
        Log::Warning("save-game store: " + file_->string() + " is damaged (" +
                     (doc ? std::string("not an object") : doc.Error().message) + "); starting empty");
        return;
    }
    const nlohmann::json& root = doc.Value();
    if (root.contains("vectors") && root["vectors"].is_object())
        for (auto it = root["vectors"].begin(); it != root["vectors"].end(); ++it) {
            float v[3];
            // A bad entry is skipped on its own, without a warning, and the rest still load.
            if (ReadFloats(it.value(), 3, v)) vectors_[it.key()] = {v[0], v[1], v[2]};
        }
    if (root.contains("rotations") && root["rotations"].is_object())
        for (auto it = root["rotations"].begin(); it != root["rotations"].end(); ++it) {
            float q[4];
            // Normalizing happens on load only; SaveRotation keeps the quaternion as it was given.
            if (ReadFloats(it.value(), 4, q)) rotations_[it.key()] = Quat{q[0], q[1], q[2], q[3]}.Normalized();
        }
}

void SaveGameStore::EnsureOpen() {
    if (opened_) return;
    const std::filesystem::path root = DataFolder::Root();
    // An empty root means there is no usable folder, so the store opens without a file.
    Open(root.empty() ? std::nullopt : std::optional<std::filesystem::path>(root / kFileName));
}

bool SaveGameStore::Room(const std::string& key) const {
    // A key already in either map always passes, so a full store still accepts updates; the limit,
    // shared by both maps, stops only new names.
    return vectors_.count(key) || rotations_.count(key) || vectors_.size() + rotations_.size() < kMaxKeys;
}

namespace {
// A key the file can hold: valid UTF-8 (the writer refuses other text) and of sane length.
bool StorableKey(const std::string& key) { return !key.empty() && key.size() <= 4096 && Utf8::IsValid(key); }
} // namespace

bool SaveGameStore::KeyExists(const std::string& key) {
    EnsureOpen();
    return vectors_.count(key) > 0 || rotations_.count(key) > 0;
}

void SaveGameStore::SaveVector3(const std::string& key, Vec3 value) {
    ENGINE_ASSERT_MAIN_THREAD();
    EnsureOpen();
    // A rejected value or key changes nothing: an earlier value under that key stays and the store
    // isn't marked dirty.
    if (!Finite({value.x, value.y, value.z}) || !StorableKey(key)) return;
    if (!Room(key)) {
        // Reported once until Reset, so repeated saves into a full store don't flood the log.
        if (!fullReported_) Log::Warning("save-game store: full, new keys are not kept");
        fullReported_ = true;
        return;
    }
    vectors_[key] = value;
    dirty_ = true;
}

std::optional<Vec3> SaveGameStore::LoadVector3(const std::string& key) {
    EnsureOpen();
    // Looks at vectors only: a key that holds just a rotation gives none here, although KeyExists
    // says true.
    auto it = vectors_.find(key);
    if (it == vectors_.end()) return std::nullopt;
    return it->second;
}

void SaveGameStore::SaveRotation(const std::string& key, Quat value) {
    ENGINE_ASSERT_MAIN_THREAD();
    EnsureOpen();
    if (!Finite({value.x, value.y, value.z, value.w}) || !StorableKey(key)) return;
    if (!Room(key)) {
        if (!fullReported_) Log::Warning("save-game store: full, new keys are not kept");
        fullReported_ = true;
        return;
    }
    rotations_[key] = value;
    dirty_ = true;
}

std::optional<Quat> SaveGameStore::LoadRotation(const std::string& key) {
    EnsureOpen();
    auto it = rotations_.find(key);
    if (it == rotations_.end()) return std::nullopt;
    return it->second;
}

bool SaveGameStore::Flush() {
    ENGINE_ASSERT_MAIN_THREAD();
    // True means that nothing is left to write, not that a file was written.
    if (!dirty_) return true;
    if (!file_) {
        dirty_ = false;  // memory only: nothing to write
        return true;
    }
    Json doc = Json::object();
    Json& vectors = doc["vectors"] = Json::object();
    for (const auto& [k, v] : vectors_) vectors[k] = {v.x, v.y, v.z};
    // Added only after the vectors are filled: ordered_json keeps its members in a vector, so this
    // insertion may move them and invalidate the `vectors` reference.
    Json& rotations = doc["rotations"] = Json::object();
    for (const auto& [k, q] : rotations_) rotations[k] = {q.x, q.y, q.z, q.w};
    try {
        SceneLoader::WriteJsonFile(*file_, doc);
    } catch (const std::exception& e) {
        Log::Warning(std::string("save-game store: not written: ") + e.what());
        // The dirty flag stays set, so a later Flush tries again.
        return false;
    }
    dirty_ = false;
    return true;
}

// Drops unsaved changes without writing them. The next access opens the data folder's file again,
// even if another file had been given to Open.
void SaveGameStore::Reset() {
    opened_ = false;
    dirty_ = false;
    fullReported_ = false;
    file_.reset();
    vectors_.clear();
    rotations_.clear();
}

} // namespace engine

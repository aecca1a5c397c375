// SaveGameStore.h: the save-game store: 3-vectors and rotations kept by text key across runs
// (the poses of a level's pieces).
//
// Every value lives in ONE JSON file, "savegame.json" in the data folder, with the keys as data
// inside it: a key never becomes a path, whatever text it holds (keys embed level names and the
// names of pieces of shared boards). The file is read on first use; saves change memory and
// mark the store dirty, and Flush writes the whole file atomically (temp file, fsync, rename).
// A file that cannot be read or parsed is reported and treated as absent; a failed write is
// reported and the values stay in memory. Without a data folder the store lives in memory only.
// Main thread.
#pragma once

#include "engine/math/Quat.h"
#include "engine/math/Vector.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace engine {

class SaveGameStore {
public:
    static constexpr const char* kFileName = "savegame.json";
    // Most keys kept; later new keys are not stored (reported once).
    static constexpr size_t kMaxKeys = 20000;

    // The run's store.
    static SaveGameStore& Main();

    // Reads `file` (none: memory only); the store's values are replaced by the file's.
    void Open(std::optional<std::filesystem::path> file);
    // Whether a vector or a rotation is stored under the key.
    bool KeyExists(const std::string& key);
    void SaveVector3(const std::string& key, Vec3 value);
    std::optional<Vec3> LoadVector3(const std::string& key);
    void SaveRotation(const std::string& key, Quat value);
    std::optional<Quat> LoadRotation(const std::string& key);

    // Changes not yet written.
    bool Dirty() const { return dirty_; }
    // Writes the file when dirty; false when the write failed (reported; values kept).
    [[nodiscard]] bool Flush();
    // The file in use (none: memory only).
    const std::optional<std::filesystem::path>& File() const { return file_; }
    // Back to unopened and empty (tests).
    void Reset();

private:
    void EnsureOpen();
    bool Room(const std::string& key) const;

    bool opened_ = false;                            // Open ran (or the first use did)
    bool dirty_ = false;                             // memory differs from the file
    bool fullReported_ = false;                      // kMaxKeys was reported
    std::optional<std::filesystem::path> file_;      // where the values live
    std::map<std::string, Vec3> vectors_;            // by key
    std::map<std::string, Quat> rotations_;          // by key
};

} // namespace engine

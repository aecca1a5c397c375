// PrefsStore.h: the persistent key-value preferences store.
// Keys hold one value of one kind: a 32-bit int, a 32-bit float or a string. Writes land in
// memory at once and reach disk on Save(), which is one SQLite commit (WAL, synchronous=FULL),
// so a value saved survives a kill of the process. The database file is made 0600 in a
// folder made 0700. When the folder or file can't be used the store reports it once and
// works in memory for the run; nothing here throws or crashes on bad files. A file that is not a
// database or is damaged is moved aside under a dated name ("prefs.sqlite.corrupt-20240131-
// 235959") and a fresh one made, so the player's later progress is kept again; the bad file
// stays for inspection and the outcome says so, for the caller to report.
//
// Reading a key as a kind it doesn't hold reports it and reads as absent.
// Main(): the process-wide store, in memory until Open() is called on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>

struct sqlite3;

namespace engine {

// The kinds of value a key can hold.
enum class PrefKind { Int, Float, String };

// One stored value.
using PrefValue = std::variant<int32_t, float, std::string>;

// Outcome of Open().
struct [[nodiscard]] PrefsOpenResult {
    bool persistent = false;          // a database file is in use
    std::filesystem::path file;       // its path (set even when opening failed)
    std::string error;                // why the store works in memory, when !persistent
    std::filesystem::path movedAside; // where a damaged file was moved, when one was
    std::string damage;               // what was wrong with it, when one was
};

// Outcome of Save().
struct [[nodiscard]] PrefsSaveResult {
    bool ok = true;                   // false: the commit failed, values stay dirty
    bool written = false;             // something reached the database
    std::string error;                // what failed, when !ok
};

class PrefsStore {
public:
    // File name of the database inside its folder.
    static constexpr const char* kFileName = "prefs.sqlite";

    PrefsStore();
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // The process-wide store.
    static PrefsStore& Main();

    // ---- Life cycle ----
    // Opens (creating when needed) the database in `folder` and loads every value, replacing
    // what is in memory. On failure, reports and keeps working in memory.
    PrefsOpenResult Open(const std::filesystem::path& folder);
    // Closes the database without saving; memory is cleared. The store is in memory afterwards.
    void Close();
    // Whether a database file is in use.
    bool IsPersistent() const;
    // Path of the database file (empty when in memory).
    std::filesystem::path FilePath() const;
    // The outcome of the last Open(), if there was one since construction or Close().
    std::optional<PrefsOpenResult> LastOpen() const;

    // ---- Values ----
    std::optional<int32_t> GetInt(const std::string& key) const;
    std::optional<float> GetFloat(const std::string& key) const;
    std::optional<std::string> GetString(const std::string& key) const;
    int32_t GetInt(const std::string& key, int32_t def) const { return GetInt(key).value_or(def); }
    float GetFloat(const std::string& key, float def) const { return GetFloat(key).value_or(def); }
    std::string GetString(const std::string& key, const std::string& def) const { return GetString(key).value_or(def); }
    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    // Whether the key holds a value of any kind.
    bool HasKey(const std::string& key) const;
    // The kind the key holds, if any.
    std::optional<PrefKind> KindOf(const std::string& key) const;
    // Number of keys.
    size_t Count() const;
    // Removes one key (from disk at the next save).
    void DeleteKey(const std::string& key);
    // Removes every key, in memory and on disk at once.
    PrefsSaveResult DeleteAll();

    // ---- Saving ----
    // Commits every change since the last save. A no-op when nothing is dirty or saving is stopped.
    PrefsSaveResult Save();
    // Whether there are changes not yet saved.
    bool IsDirty() const;
    // Stops (or resumes) saves for this run: after a data wipe nothing may be written back.
    void SetSavingStopped(bool stopped);
    bool IsSavingStopped() const;

private:
    void Put(const std::string& key, PrefValue value);
    template <typename T> std::optional<T> Read(const std::string& key, PrefKind kind) const;
    bool LoadAllLocked(std::string& error);
    int OpenDbLocked(const std::filesystem::path& file, std::string& error);
    void CloseDbLocked();

    mutable std::mutex mutex_;                 // guards everything below
    std::map<std::string, PrefValue> values_;  // the whole content
    std::set<std::string> dirty_;              // keys written or deleted since the last save
    sqlite3* db_ = nullptr;                    // open database, or null in memory
    std::filesystem::path file_;               // database path when open
    bool savingStopped_ = false;               // set by a data wipe
    std::optional<PrefsOpenResult> lastOpen_;  // outcome of the last Open()
};

// Name of a kind, for messages.
const char* PrefKindName(PrefKind kind);

} // namespace engine

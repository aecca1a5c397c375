// PrefsStore.cpp: the SQLite-backed prefs store.
#include "engine/platform/PrefsStore.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace engine {

namespace {

// Kind codes as stored in the table's `kind` column.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindString = 2;

// Relies on PrefValue listing its types in PrefKind's order: a float has variant index 1, which is
// PrefKind::Float. Reordering either one alone would mislabel values.
PrefKind KindOfValue(const PrefValue& v) { return static_cast<PrefKind>(v.index()); }

// SQLite's message describes the latest call on the connection, so call this before anything else
// uses `db`. A null `db` is accepted because a failed open may leave no handle.
std::string DbError(sqlite3* db, const char* what) {
    return std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database");
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* msg = nullptr;
    // SQLite allocates the message, so it is copied into `error` and then released with
    // sqlite3_free, which ignores null. On success `error` is left as it was.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        error = std::string(sql) + ": " + (msg ? msg : "failed");
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// Creates the file with mode 0600 before SQLite sees it, so the WAL and shared-memory files
// SQLite makes beside it copy that mode too.
bool PrepareFile(const fs::path& file, std::string& error) {
    // Without O_TRUNC an existing database keeps its content. The mode given here applies only to
    // a newly created file, which is why fchmod follows for one that was already there.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) { error = "cannot open " + file.string() + ": " + std::strerror(errno); return false; }
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

// The first line of SQLite's quick integrity check ("ok" for a sound file) in `result`; false
// when the check itself fails (its error in `result`).
bool QuickCheck(sqlite3* db, std::string& result) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr) != SQLITE_OK) {
        result = DbError(db, "integrity check");
        return false;
    }
    int rc = sqlite3_step(st);
    // A damaged file can still produce a row, whose text names the problem. True therefore means
    // only that the check ran, and the caller must compare the text with "ok".
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        result = t ? reinterpret_cast<const char*>(t) : "";
    } else {
        result = DbError(db, "integrity check");
    }
    // The column text belongs to the statement, so it had to be copied into `result` before this
    // point.
    sqlite3_finalize(st);
    return rc == SQLITE_ROW;
}

// Renames a damaged database (and its WAL and shared-memory files) to
// "<file>.corrupt-YYYYmmdd-HHMMSS[-n]"; the new path, or empty with `error` set.
fs::path MoveAside(const fs::path& file, std::string& error) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    fs::path aside = file.string() + ".corrupt-" + stamp;
    // The plain stamp is tried first, then "-2", "-3" and so on, so a second damaged file within
    // the same second gets a name of its own.
    for (int n = 2; fs::exists(aside) && n < 1000; ++n) aside = file.string() + ".corrupt-" + stamp + "-" + std::to_string(n);
    if (::rename(file.c_str(), aside.c_str()) != 0) {
        error = std::string("cannot rename: ") + std::strerror(errno);
        return {};
    }
    // The side files must follow the database. A WAL left under the old name would lie beside the
    // fresh database, where SQLite could take it for that database's own log. Only a failed rename
    // of the main file counts as failure.
    for (const char* side : {"-wal", "-shm"}) {
        fs::path from = file.string() + side;
        if (::access(from.c_str(), F_OK) == 0) (void)::rename(from.c_str(), (aside.string() + side).c_str());
    }
    return aside;
}

} // namespace

const char* PrefKindName(PrefKind kind) {
    switch (kind) {
    case PrefKind::Int: return "int";
    case PrefKind::Float: return "float";
    case PrefKind::String: return "string";
    }
    // Reached only by a value cast from outside the enumeration.
    return "?";
}

PrefsStore::PrefsStore() = default;
// Changes not yet saved are dropped; nothing here calls Save.
PrefsStore::~PrefsStore() {
    std::lock_guard lock(mutex_);
    CloseDbLocked();
}

PrefsStore& PrefsStore::Main() {
    static PrefsStore store;
    return store;
}

// ---- Life cycle ---------------------------------------------------------------------------

PrefsOpenResult PrefsStore::Open(const fs::path& folder) {
    // The mutex is not recursive, so everything called from here on uses the Locked helpers and
    // never Close(), which would lock again.
    std::lock_guard lock(mutex_);
    CloseDbLocked();
    values_.clear();
    dirty_.clear();
    PrefsOpenResult r;
    // Every exit goes through this lambda, so LastOpen() reports the same outcome that the caller
    // receives.
    auto done = [&]() {
        lastOpen_ = r;
        return r;
    };
    // Clears the values too, because loading may have stopped halfway and a partial set must not
    // pass for the whole. `r.file` keeps the path that was tried.
    auto fail = [&](std::string error) {
        CloseDbLocked();
        values_.clear();
        r.error = std::move(error);
        Log::Error("Prefs store works in memory for this run: " + r.error);
        return done();
    };
    if (folder.empty()) return fail("no data folder");
    r.file = folder / kFileName;
    FolderResult fr = DataFolder::Ensure(folder);
    if (!fr.ok) return fail(fr.error);
    std::string error;
    if (!PrepareFile(r.file, error)) return fail(error);
    int code = OpenDbLocked(r.file, error);
    // Only these two codes mean that the content is bad. Others, such as a locked or unopenable
    // file, leave the file where it is and end in memory mode.
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
        // A damaged file would keep every later run in memory: keep it aside and start afresh.
        CloseDbLocked();
        values_.clear();
        r.damage = error;
        r.movedAside = MoveAside(r.file, error);
        if (r.movedAside.empty()) return fail("damaged prefs database (" + r.damage + ") cannot be moved aside: " + error);
        Log::Error("Prefs database was damaged (" + r.damage + "); moved to " + r.movedAside.string() +
                   " and started afresh");
        if (!PrepareFile(r.file, error)) return fail(error);
        // One retry only: if the fresh file fails as well, the store falls back to memory, with
        // `damage` and `movedAside` still filled in.
        code = OpenDbLocked(r.file, error);
    }
    if (code != SQLITE_OK) return fail(error);
    // Set only after a full success, since CloseDbLocked empties it on the other paths.
    file_ = r.file;
    r.persistent = true;
    return done();
}

// Opens the database and loads it; the failing step's primary SQLite code, or SQLITE_OK.
int PrefsStore::OpenDbLocked(const fs::path& file, std::string& error) {
    auto failed = [&](std::string text) {
        // The low byte is the primary code: an extended code such as 267 (11 + 256) becomes 11,
        // SQLITE_CORRUPT, which Open() compares against. If SQLite reports no error, SQLITE_ERROR
        // is returned so that a failed step can't look like success.
        int code = db_ ? (sqlite3_errcode(db_) & 0xff) : SQLITE_CANTOPEN;
        error = std::move(text);
        return code == SQLITE_OK ? SQLITE_ERROR : code;
    };
    // There is no create flag because PrepareFile has already made the file; SQLite treats an
    // empty file as an empty database. A failed open can still return a handle, which supplies the
    // message and is released by CloseDbLocked.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
        return failed(DbError(db_, "cannot open prefs database"));
    // A lock held by another connection is waited on for up to 2000 ms before a statement fails as
    // busy. This object's mutex stays held during the wait.
    sqlite3_busy_timeout(db_, 2000);
    // The `value` column has no declared type, so SQLite stores each value as it was bound;
    // LoadAllLocked checks that storage type against `kind`.
    if (!Exec(db_, "PRAGMA journal_mode=WAL", error) || !Exec(db_, "PRAGMA synchronous=FULL", error) ||
        !Exec(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)", error))
        return failed(error);
    std::string check;
    if (!QuickCheck(db_, check)) return failed(check);
    // The check itself ran without an SQLite error, so the damage code is returned directly for
    // Open() to act on.
    if (check != "ok") {
        error = "integrity check: " + check;
        return SQLITE_CORRUPT;
    }
    if (!LoadAllLocked(error)) return failed(error);
    return SQLITE_OK;
}

// Adds rows to values_ without clearing it first or marking anything dirty; Open() empties the map
// beforehand.
bool PrefsStore::LoadAllLocked(std::string& error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
        error = DbError(db_, "cannot read prefs");
        return false;
    }
    int rc;
    // `rc` outlives the loop because it tells a normal end (SQLITE_DONE) from a read error partway
    // through.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(st, 0);
        std::string key = k ? reinterpret_cast<const char*>(k) : "";
        int kind = sqlite3_column_int(st, 1);
        // A row is loaded only if its kind and storage type agree. A skipped row stays on disk,
        // since it never becomes dirty, until its key is written or everything is deleted.
        if (kind == kKindInt && sqlite3_column_type(st, 2) == SQLITE_INTEGER) {
            values_[key] = static_cast<int32_t>(sqlite3_column_int64(st, 2));
        } else if (kind == kKindFloat && sqlite3_column_type(st, 2) != SQLITE_NULL) {
            values_[key] = static_cast<float>(sqlite3_column_double(st, 2));
        } else if (kind == kKindString && sqlite3_column_type(st, 2) != SQLITE_NULL) {
            const unsigned char* t = sqlite3_column_text(st, 2);
            // The byte count is asked for after the text, so it matches the text form just
            // returned. Using it instead of a terminator keeps strings that contain zero bytes
            // whole.
            int n = sqlite3_column_bytes(st, 2);
            values_[key] = std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n));
        } else {
            Log::Warning("Prefs store: skipped unreadable entry '" + key + "'");
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        error = DbError(db_, "cannot read prefs");
        return false;
    }
    return true;
}

// The caller must hold mutex_. The values and dirty keys are left alone, so each caller decides
// what happens to them.
void PrefsStore::CloseDbLocked() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    file_.clear();
}

void PrefsStore::Close() {
    std::lock_guard lock(mutex_);
    CloseDbLocked();
    lastOpen_.reset();
    values_.clear();
    dirty_.clear();
    // Saving is allowed again only here or through SetSavingStopped(false); Open() leaves the flag
    // as it is.
    savingStopped_ = false;
}

bool PrefsStore::IsPersistent() const { std::lock_guard lock(mutex_); return db_ != nullptr; }
fs::path PrefsStore::FilePath() const { std::lock_guard lock(mutex_); return file_; }
std::optional<PrefsOpenResult> PrefsStore::LastOpen() const { std::lock_guard lock(mutex_); return lastOpen_; }

// ---- Values -------------------------------------------------------------------------------

template <typename T>
std::optional<T> PrefsStore::Read(const std::string& key, PrefKind kind) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // No conversion between kinds takes place: a key set with SetInt(key, 3) reads as absent
    // through GetFloat, and the overload with a default then returns that default.
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    Log::Warning("Prefs key '" + key + "' holds " + PrefKindName(KindOfValue(it->second)) + ", read as " +
                 PrefKindName(kind) + ": treated as absent");
    return std::nullopt;
}

std::optional<int32_t> PrefsStore::GetInt(const std::string& key) const { return Read<int32_t>(key, PrefKind::Int); }
std::optional<float> PrefsStore::GetFloat(const std::string& key) const { return Read<float>(key, PrefKind::Float); }
std::optional<std::string> PrefsStore::GetString(const std::string& key) const {
    return Read<std::string>(key, PrefKind::String);
}

// Marks the key dirty even when the value is unchanged, and also while saving is stopped or no
// database is open.
void PrefsStore::Put(const std::string& key, PrefValue value) {
    std::lock_guard lock(mutex_);
    values_[key] = std::move(value);
    dirty_.insert(key);
}

void PrefsStore::SetInt(const std::string& key, int32_t value) { Put(key, value); }
void PrefsStore::SetFloat(const std::string& key, float value) { Put(key, value); }
void PrefsStore::SetString(const std::string& key, const std::string& value) { Put(key, value); }

bool PrefsStore::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) != 0;
}

std::optional<PrefKind> PrefsStore::KindOf(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return KindOfValue(it->second);
}

size_t PrefsStore::Count() const { std::lock_guard lock(mutex_); return values_.size(); }

void PrefsStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    // A dirty key that is missing from values_ is how Save() recognises a deletion. A key that was
    // never present stays clean, so deleting it causes no disk work.
    if (values_.erase(key) != 0) dirty_.insert(key);
}

PrefsSaveResult PrefsStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
    // Pending changes are forgotten along with the values, so a later Save() can't act on keys
    // from before the wipe.
    dirty_.clear();
    // In memory there is nothing on disk to remove, so the default result is returned: ok, but not
    // written. The stopped flag is not consulted here.
    if (!db_) return {};
    std::string error;
    if (!Exec(db_, "DELETE FROM prefs", error)) {
        Log::Error("Prefs store: delete-all failed: " + error);
        return {false, false, error};
    }
    return {true, true, {}};
}

// ---- Saving -------------------------------------------------------------------------------

PrefsSaveResult PrefsStore::Save() {
    std::lock_guard lock(mutex_);
    if (savingStopped_ || dirty_.empty() || !db_) return {};
    std::string error;
    // Undoes the whole batch and leaves dirty_ untouched, so the next Save() tries every key
    // again. The rollback's own error is dropped to keep the first cause.
    auto fail = [&](std::string e) {
        std::string ignored;
        Exec(db_, "ROLLBACK", ignored);
        return PrefsSaveResult{false, false, std::move(e)};
    };
    // Takes the write lock at the start, so a competing writer shows up here rather than midway.
    // No transaction exists yet on failure, hence no rollback.
    if (!Exec(db_, "BEGIN IMMEDIATE", error)) return {false, false, error};
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1, &put,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &del, nullptr) != SQLITE_OK) {
        // The message is copied before the cleanup calls can replace it. Finalizing a null
        // statement does nothing, so it doesn't matter which of the two failed.
        std::string e = DbError(db_, "cannot prepare save");
        sqlite3_finalize(put);
        sqlite3_finalize(del);
        return fail(e);
    }
    bool ok = true;
    for (const auto& key : dirty_) {
        auto it = values_.find(key);
        // With dirty keys "a" and "b" but only "a" = 1 in values_, "a" is written as kind 0, value
        // 1, and "b" is deleted. Deleting a key that never reached the disk matches no row and
        // still succeeds.
        sqlite3_stmt* st = it == values_.end() ? del : put;
        // A statement that has been stepped must be reset before it accepts new bindings.
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (it != values_.end()) {
            const PrefValue& v = it->second;
            if (const int32_t* i = std::get_if<int32_t>(&v)) {
                sqlite3_bind_int(st, 2, kKindInt);
                sqlite3_bind_int64(st, 3, *i);
            } else if (const float* f = std::get_if<float>(&v)) {
                sqlite3_bind_int(st, 2, kKindFloat);
                // Widening a float to double is exact, so the cast back on load gives the same
                // value.
                sqlite3_bind_double(st, 3, static_cast<double>(*f));
            } else {
                const std::string& s = std::get<std::string>(v);
                sqlite3_bind_int(st, 2, kKindString);
                sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE) { ok = false; break; }
    }
    std::string stepError = ok ? std::string() : DbError(db_, "cannot write prefs");
    sqlite3_finalize(put);
    sqlite3_finalize(del);
    if (!ok) return fail(stepError);
    if (!Exec(db_, "COMMIT", error)) return fail(error);
    // Cleared only after the commit. The mutex has been held since the start, so no newer change
    // can be lost here.
    dirty_.clear();
    return {true, true, {}};
}

bool PrefsStore::IsDirty() const { std::lock_guard lock(mutex_); return !dirty_.empty(); }

// Changes still collect in memory while saving is stopped; after resuming, the next Save() writes
// them.
void PrefsStore::SetSavingStopped(bool stopped) { std::lock_guard lock(mutex_); savingStopped_ = stopped; }
bool PrefsStore::IsSavingStopped() const { std::lock_guard lock(mutex_); return savingStopped_; }

} // namespace engine

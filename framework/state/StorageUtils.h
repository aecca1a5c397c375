// StorageUtils.h: object files in the data folder (JSON through JsonUtils).
// An object named N lives in DataPath()/N'.json, where N' is N with "/", "\", ":", NUL and
// control characters replaced by "_", so every object file lies directly in the data folder.
// A save writes a temp file, fsyncs it and renames it over the old one: a crash mid-write
// leaves the old file whole. A file that is empty or fails to parse is reported and read as
// absent. Missing files are not errors. Without a data folder (no HOME, no XDG_DATA_HOME) there
// are no files: loads give none and saves fail; nothing is ever written to the working folder.
// A save's failure is thrown to the caller (who reports what it means) and also reported once
// per outage through StorageReport, so a full or read-only disk never goes unseen.
//
// The async forms complete on the main thread (inside a frame's scheduler drain): serialising
// happens on the calling thread or, when asked, on a worker that reads its own copy of the object;
// file reads and writes happen on a worker. Every step is timed in a named profiling section.
#pragma once

#include "engine/async/Task.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/JsonUtils.h"
#include "framework/base/ProfilingUtils.h"
#include "framework/state/StateReport.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace Zantic::Zanlib {

// ---- Object files -------------------------------------------------------------------------

class StorageUtils {
public:
    // Records the data folder (DataFolder::Root() unless set), makes sure it exists, removes
    // stale temp files and reports the data folder's and the prefs store's problems.
    static void InitOnMainThread();
    // Removes temp files of writes whose process is gone (killed mid-write); returns how many.
    static int RemoveStaleTempFiles();
    // The process id in a temp file's name (".<file>.tmp.<pid>.<n>"), or none for other names.
    static std::optional<long> TempFileOwner(const std::string& fileName);
    // The data folder; recorded on first read when nothing was.
    static std::filesystem::path DataPath();
    static void SetDataPath(const std::filesystem::path& path);

    // The file of an object name; throws std::invalid_argument for an empty or over-long name,
    // std::runtime_error when there is no data folder.
    static std::filesystem::path GetFilename(const std::string& name);

    // Replaces the object's file with the text (temp file, fsync, rename); throws on failure.
    static void SaveStringSync(const std::string& text, const std::string& name);
    // The whole file, or nullopt when there is none; throws when it exists but can't be read.
    static std::optional<std::string> LoadStringSync(const std::string& name);
    // LoadStringSync read on a worker; faults as LoadStringSync throws.
    static engine::Task<std::optional<std::string>> LoadStringAsync(std::string name);
    // SaveStringSync written on a worker; faults as SaveStringSync throws.
    static engine::Task<void> SaveStringAsync(std::string text, std::string name);

    // Serialises (holding accessLock when given), then writes after releasing it.
    template <typename T> static void SaveObjectSync(const T& obj, const std::string& name, bool prettify = false,
                                                     std::mutex* accessLock = nullptr) {
        std::string text;
        {
            std::unique_lock<std::mutex> lock;
            if (accessLock) lock = std::unique_lock<std::mutex>(*accessLock);
            text = JsonUtils::SerializeObject(obj, name, prettify ? Formatting::Indented : Formatting::None);
        }
        SaveStringSync(text, name);
    }
    // The object in the file; defaultValue when there is none or it is torn or unparsable.
    template <typename T> static T LoadObjectSync(const std::string& name, T defaultValue) {
        std::optional<std::string> text = LoadStringSync(name);
        if (!text) return defaultValue;
        try {
            return JsonUtils::DeserializeObject<T>(*text, name);
        } catch (const std::exception& e) {
            StateReport::Error("Object file '" + name + "' is unreadable and is treated as absent: " + e.what());
            return defaultValue;
        }
    }

    // Serialises on the calling thread (whatever useWorkerThread says), then writes on a worker;
    // completes when the file is written. A serialisation failure gives a faulted task.
    template <typename T>
    static engine::Task<void> SaveObject(const T& obj, const std::string& name, bool prettify = false,
                                         bool useWorkerThread = false) {
        (void)useWorkerThread;
        engine::Task<std::string> text = JsonUtils::SerializeObjectAsync(
            obj, name, prettify ? Formatting::Indented : Formatting::None, false);
        if (text.IsFaulted()) return engine::Task<void>::FromException(text.Exception());
        return SaveStringAsync(text.Result(), name);
    }
    // The object in the file, read on a worker and parsed on one when useWorkerThread.
    // defaultValue when there is no file or it is torn or unparsable; a read failure faults.
    template <typename T>
    static engine::Task<T> LoadObject(std::string name, T defaultValue, bool useWorkerThread = false) {
        // Tasks are made before co_await: g++ 12 may destroy temporaries of a co_await expression twice.
        engine::Task<std::optional<std::string>> reading = LoadStringAsync(name);
        std::optional<std::string> text = co_await reading;
        if (!text) co_return defaultValue;
        std::string failure;
        try {
            engine::Task<T> parsing = JsonUtils::DeserializeObjectAsync<T>(std::move(*text), name, useWorkerThread);
            co_return co_await parsing;
        } catch (const std::exception& e) {
            failure = e.what();
        }
        StateReport::Error("Object file '" + name + "' is unreadable and is treated as absent: " + failure);
        co_return defaultValue;
    }

    // Deletes the object's file when it exists.
    static void DeleteObjectSync(const std::string& name);
    // Deletes every file directly in the data folder (folders stay, so the prefs database does),
    // keeping the cached settings and the sticky values unless delConfig.
    static void DeleteAllPersistentDataPathFiles(bool delConfig);
};

} // namespace Zantic::Zanlib

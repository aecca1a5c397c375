// StorageUtils.cpp: atomic object-file writes, reads and deletes.
#include "framework/state/StorageUtils.h"

#include "engine/platform/DataFolder.h"
#include "engine/platform/PrefsStore.h"
#include "framework/base/ReportSink.h"
#include "framework/state/StorageReport.h"

#include <atomic>
#include <map>
#include <memory>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Zantic::Zanlib {

namespace {
std::mutex gPathMutex;
std::optional<fs::path> gDataPath;
std::atomic<uint64_t> gTempCounter{0};
constexpr size_t kMaxNameBytes = 200;

std::runtime_error Errno(const std::string& what) { return std::runtime_error(what + ": " + std::strerror(errno)); }

void WriteAll(int fd, const std::string& text, const fs::path& path) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Errno("cannot write " + path.string());
        done += static_cast<size_t>(n);
    }
}
} // namespace

// ---- Data path ----------------------------------------------------------------------------

void StorageUtils::InitOnMainThread() {
    fs::path p = DataPath();
    engine::FolderResult r = engine::DataFolder::Ensure(p);
    if (!r.ok) StorageReport::Failure(p.empty() ? std::string("data folder") : p.string(), "folder", r.error);
    if (r.exists) RemoveStaleTempFiles();
    // The prefs store opens before anything can report; its outcome is told here, once the
    // report sink is in place.
    if (auto open = engine::PrefsStore::Main().LastOpen()) {
        if (!open->movedAside.empty())
            ReportSink::Error("storage.prefs_reset", {{"file", open->file.string()},
                                                      {"moved_to", open->movedAside.string()},
                                                      {"err", open->damage}}, true);
        if (!open->persistent) StorageReport::Failure("prefs", "open", open->error);
    }
}

int StorageUtils::RemoveStaleTempFiles() {
    const fs::path dir = DataPath();
    if (dir.empty()) return 0;
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        std::optional<long> pid = TempFileOwner(name);
        if (!pid) continue;
        // Our own number belongs to an earlier process that had it (nothing of this run is being
        // written yet); any other number is stale once no process has it.
        const bool stale = *pid == static_cast<long>(::getpid()) ||
                           (::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH);
        if (!stale) continue;
        std::error_code e2;
        if (fs::remove(entry.path(), e2)) ++removed;
    }
    if (removed > 0) StateReport::Info("Removed " + std::to_string(removed) + " temp files left by killed writes");
    return removed;
}

std::optional<long> StorageUtils::TempFileOwner(const std::string& fileName) {
    // "." + file name + ".tmp." + pid + "." + counter
    if (fileName.size() < 2 || fileName[0] != '.') return std::nullopt;
    const size_t tmp = fileName.rfind(".tmp.");
    if (tmp == std::string::npos || tmp == 0) return std::nullopt;
    const size_t dot = fileName.find('.', tmp + 5);
    if (dot == std::string::npos || dot == tmp + 5 || dot + 1 >= fileName.size()) return std::nullopt;
    long pid = 0;
    const char* b = fileName.data() + tmp + 5;
    auto [p1, e1] = std::from_chars(b, fileName.data() + dot, pid);
    if (e1 != std::errc() || p1 != fileName.data() + dot || pid <= 0) return std::nullopt;
    uint64_t counter = 0;
    auto [p2, e2] = std::from_chars(fileName.data() + dot + 1, fileName.data() + fileName.size(), counter);
    if (e2 != std::errc() || p2 != fileName.data() + fileName.size()) return std::nullopt;
    return pid;
}

fs::path StorageUtils::DataPath() {
    std::lock_guard lock(gPathMutex);
    if (!gDataPath) gDataPath = engine::DataFolder::Root();
    return *gDataPath;
}

void StorageUtils::SetDataPath(const fs::path& path) {
    std::lock_guard lock(gPathMutex);
    gDataPath = path;
}

fs::path StorageUtils::GetFilename(const std::string& name) {
    if (name.empty()) throw std::invalid_argument("object name is empty");
    fs::path dir = DataPath();
    // Never a relative path: without a data folder nothing is written, least of all to the working folder.
    if (dir.empty()) throw std::runtime_error("no data folder (neither XDG_DATA_HOME nor HOME is set)");
    if (name.size() > kMaxNameBytes) throw std::invalid_argument("object name is too long: " + name.substr(0, 40) + "...");
    std::string safe = name;
    for (char& c : safe) {
        auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) c = '_';
    }
    return dir / (safe + ".json");
}

// ---- Strings ------------------------------------------------------------------------------

namespace {
// Writes of one object name happen one at a time and in call order: each save takes a ticket
// when it is called, and a write whose ticket is older than the one already on disk is skipped,
// so two quick async saves can never leave the earlier text as the file's content.
struct WriteOrder {
    std::mutex mutex;        // guards the two numbers
    uint64_t issued = 0;     // last ticket handed out
    uint64_t written = 0;    // ticket of the text now on disk
    std::mutex writeMutex;   // held while this name's file is written
};
std::mutex gOrdersMutex;
std::map<fs::path, std::shared_ptr<WriteOrder>> gOrders;

std::shared_ptr<WriteOrder> OrderOf(const fs::path& file) {
    std::lock_guard lock(gOrdersMutex);
    auto& slot = gOrders[file];
    if (!slot) slot = std::make_shared<WriteOrder>();
    return slot;
}

uint64_t TakeTicket(const std::string& name) {
    fs::path file;
    try {
        file = StorageUtils::GetFilename(name);
    } catch (const std::exception& e) {
        StorageReport::Failure(name, "save", e.what());
        throw;
    }
    auto order = OrderOf(file);
    std::lock_guard lock(order->mutex);
    return ++order->issued;
}

void WriteFileNow(const std::string& text, const fs::path& file);

void WriteObjectFile(const std::string& text, const std::string& name, uint64_t ticket) {
    fs::path file = StorageUtils::GetFilename(name);
    auto order = OrderOf(file);
    std::lock_guard writing(order->writeMutex);
    {
        std::lock_guard lock(order->mutex);
        if (ticket < order->written) return;
    }
    try {
        WriteFileNow(text, file);
    } catch (const std::exception& e) {
        // Reported here, where every save passes, whatever the caller does with the failure.
        StorageReport::Failure(name, "save", e.what());
        throw;
    }
    StorageReport::Success(name);
    std::lock_guard lock(order->mutex);
    order->written = ticket;
}

void WriteFileNow(const std::string& text, const fs::path& file) {
    fs::path dir = file.parent_path();
    engine::FolderResult fr = engine::DataFolder::Ensure(dir);
    if (!fr.ok) throw std::runtime_error(fr.error);
    fs::path tmp = dir / ("." + file.filename().string() + ".tmp." + std::to_string(::getpid()) + "." +
                          std::to_string(gTempCounter.fetch_add(1)));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw Errno("cannot create " + tmp.string());
    try {
        WriteAll(fd, text, tmp);
        if (::fsync(fd) != 0) throw Errno("cannot sync " + tmp.string());
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    ::close(fd);
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        auto e = Errno("cannot replace " + file.string());
        ::unlink(tmp.c_str());
        throw e;
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) { ::fsync(dfd); ::close(dfd); }
}

std::optional<std::string> ReadObjectFile(const std::string& name) {
    if (StorageUtils::DataPath().empty()) return std::nullopt; // no data folder: no files
    fs::path file = StorageUtils::GetFilename(name);
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw Errno("cannot open " + file.string());
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) { auto e = Errno("cannot read " + file.string()); ::close(fd); throw e; }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}
} // namespace

void StorageUtils::SaveStringSync(const std::string& text, const std::string& name) {
    auto section = ProfilingUtils::ProfileSection("StorageUtils.SaveStringSync.WriteFile." + name + ".Sync");
    WriteObjectFile(text, name, TakeTicket(name));
}

std::optional<std::string> StorageUtils::LoadStringSync(const std::string& name) {
    auto section = ProfilingUtils::ProfileSection("StorageUtils.LoadStringSync.ReadFile." + name + ".Sync");
    return ReadObjectFile(name);
}

// ---- Async strings ------------------------------------------------------------------------

engine::Task<std::optional<std::string>> StorageUtils::LoadStringAsync(std::string name) {
    // Opened and closed on the calling thread; the read itself runs on a worker.
    // Tasks are made before co_await: g++ 12 may destroy temporaries of a co_await expression twice.
    auto section = ProfilingUtils::ProfileSection("StorageUtils.LoadStringAsync.ReadFile." + name + ".Sync");
    auto read = [name] { return ReadObjectFile(name); };
    engine::Task<std::optional<std::string>> reading = AsyncUtils::RunOnThreadPool(std::move(read));
    co_return co_await reading;
}

engine::Task<void> StorageUtils::SaveStringAsync(std::string text, std::string name) {
    const uint64_t ticket = TakeTicket(name); // before the first suspension: the call's order
    auto write = [text = std::move(text), name, ticket] { WriteObjectFile(text, name, ticket); };
    engine::Task<void> writing = AsyncUtils::RunOnThreadPool(std::move(write));
    co_await writing;
}

// ---- Deletes ------------------------------------------------------------------------------

void StorageUtils::DeleteObjectSync(const std::string& name) {
    if (DataPath().empty()) return;
    std::error_code ec;
    fs::remove(GetFilename(name), ec);
}

void StorageUtils::DeleteAllPersistentDataPathFiles(bool delConfig) {
    if (DataPath().empty()) return;
    const fs::path keep1 = GetFilename("CachedConfigSettings");
    const fs::path keep2 = GetFilename("StickyConfigValues");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(DataPath(), ec)) {
        std::error_code e2;
        if (entry.is_directory(e2)) continue;
        if (!delConfig && (entry.path() == keep1 || entry.path() == keep2)) continue;
        fs::remove(entry.path(), e2);
        if (e2) StateReport::Error("Cannot delete " + entry.path().string() + ": " + e2.message());
    }
}

} // namespace Zantic::Zanlib

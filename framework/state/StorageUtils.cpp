// StorageUtils.cpp: atomic object-file writes, reads and deletes.
#include "framework/state/StorageUtils.h"

#include "engine/platform/DataFolder.h"

#include <atomic>
#include <map>
#include <memory>
#include <cerrno>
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
    if (!r.ok) StateReport::Error("Data folder unusable: " + r.error);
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
    if (name.size() > kMaxNameBytes) throw std::invalid_argument("object name is too long: " + name.substr(0, 40) + "...");
    std::string safe = name;
    for (char& c : safe) {
        auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) c = '_';
    }
    return DataPath() / (safe + ".json");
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
    auto order = OrderOf(StorageUtils::GetFilename(name));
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
    WriteFileNow(text, file);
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
    std::error_code ec;
    fs::remove(GetFilename(name), ec);
}

void StorageUtils::DeleteAllPersistentDataPathFiles(bool delConfig) {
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

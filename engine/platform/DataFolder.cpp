// DataFolder.cpp: data-folder resolution and creation.
#include "engine/platform/DataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace engine {

namespace {
// Guards gRoot. It is not recursive, so no method may call Init while holding it.
std::mutex gMutex;
// No value means nothing is recorded yet; an empty path means resolution ran and found no root,
// and Root() returns that without trying again.
std::optional<fs::path> gRoot;
} // namespace

// ---- Resolution ---------------------------------------------------------------------------

fs::path DataFolder::DefaultRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over and HOME is tried instead.
    if (xdg && *xdg && xdg[0] == '/') return fs::path(xdg) / "solvane";
    // A relative HOME would put the data under the working folder: treated as unset.
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return fs::path(home) / ".local" / "share" / "solvane";
    return {};
}

std::optional<std::string> DataFolder::DataDirArgument(int argc, const char* const* argv) {
    constexpr std::string_view kFlag = "--data-dir";
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i] ? argv[i] : "";
        // The next argument is taken whatever it looks like, even another flag; as the last
        // argument, the flag alone yields nothing.
        if (a == kFlag && i + 1 < argc && argv[i + 1]) return std::string(argv[i + 1]);
        // At least one character must follow the '=': "--data-dir=" has 11 characters, not more
        // than 11, so it is skipped, while "--data-dir=x" gives "x".
        if (a.size() > kFlag.size() + 1 && a.substr(0, kFlag.size()) == kFlag && a[kFlag.size()] == '=')
            return std::string(a.substr(kFlag.size() + 1));
    }
    return std::nullopt;
}

void DataFolder::Init(std::optional<fs::path> overrideRoot) {
    std::lock_guard lock(gMutex);
    if (overrideRoot && !overrideRoot->empty()) {
        std::error_code ec;
        // Fixed against the working folder now, so a later change of folder cannot move the root:
        // from /home/u, "d/../x" becomes /home/u/x. If this fails the raw path is kept, and Ensure
        // refuses it when relative.
        fs::path abs = fs::absolute(*overrideRoot, ec);
        gRoot = ec ? *overrideRoot : abs.lexically_normal();
    } else {
        gRoot = DefaultRoot();
    }
}

void DataFolder::InitFromArgs(int argc, const char* const* argv) {
    auto arg = DataDirArgument(argc, argv);
    Init(arg ? std::optional<fs::path>(*arg) : std::nullopt);
}

fs::path DataFolder::Root() {
    {
        // The inner scope releases the lock before Init takes it again; holding it across that
        // call would deadlock.
        std::lock_guard lock(gMutex);
        if (gRoot) return *gRoot;
    }
    Init();
    std::lock_guard lock(gMutex);
    return *gRoot;
}

fs::path DataFolder::PrefsFolder() {
    fs::path root = Root();
    // Appending to an empty root would give a relative "prefs" under the working folder.
    return root.empty() ? fs::path() : root / "prefs";
}

// ---- Creation -----------------------------------------------------------------------------

FolderResult DataFolder::Ensure(const fs::path& folder) {
    if (folder.empty()) return {false, false, "no data folder (neither XDG_DATA_HOME nor HOME is set)"};
    if (folder.is_relative()) return {false, false, "the data folder " + folder.string() + " is not an absolute path"};
    // Make each missing level ourselves so new folders get 0700 whatever the umask says.
    fs::path built;
    for (const auto& part : folder) {
        built /= part;
        struct stat st{};
        if (::stat(built.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return {false, false, built.string() + " exists and is not a folder"};
            continue;
        }
        // EEXIST is accepted because another process may make the folder between the stat and this
        // call.
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST)
            return {false, false, "cannot create " + built.string() + ": " + std::strerror(errno)};
    }
    // Creating a file in a folder needs both write and search permission. A failure here still
    // reports the folder as existing.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return {false, true, "cannot write to " + folder.string() + ": " + std::strerror(errno)};
    return {true, true, {}};
}

} // namespace engine

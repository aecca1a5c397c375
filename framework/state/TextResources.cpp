// TextResources.cpp: confined lookups in the resource folder.
#include "framework/state/TextResources.h"
#include "engine/platform/AssetsFolder.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace Zantic::Zanlib {

namespace {
// This one mutex guards the root, platform and mount slots. It is not recursive, so code that
// holds it must not call Root(), Platform() or another function here that locks it.
std::mutex& Mu() { static std::mutex m; return m; }
std::optional<std::filesystem::path>& RootSlot() { static std::optional<std::filesystem::path> r; return r; }
std::string& PlatformSlot() { static std::string p = "android"; return p; }
struct MountPoint {
    std::filesystem::path folder;  // where the names under the prefix live
    std::string extension;         // appended to the file name
};
std::map<std::string, MountPoint>& Mounts() { static std::map<std::string, MountPoint> m; return m; }
} // namespace

std::filesystem::path TextResources::Root() {
    std::lock_guard lock(Mu());
    if (RootSlot()) return *RootSlot();
    return engine::AssetsFolder::Path("resources");
}

void TextResources::SetRoot(const std::filesystem::path& root) {
    std::lock_guard lock(Mu());
    RootSlot() = root;
}

// The prefix goes in without a trailing slash, because Resolve looks for the "/" straight after
// it. Mounting a prefix again replaces its folder and extension.
void TextResources::Mount(const std::string& prefix, const std::filesystem::path& folder, const std::string& extension) {
    std::lock_guard lock(Mu());
    if (folder.empty()) Mounts().erase(prefix);
    else Mounts()[prefix] = {folder, extension};
}

std::string TextResources::Platform() {
    std::lock_guard lock(Mu());
    return PlatformSlot();
}

void TextResources::SetPlatform(const std::string& platform) {
    std::lock_guard lock(Mu());
    // Anything but exactly "ios" selects "android", the empty string and "iOS" included.
    PlatformSlot() = platform == "ios" ? "ios" : "android";
}

std::optional<std::filesystem::path> TextResources::Resolve(const std::string& name) {
    if (name.empty() || name.size() > 512 || name.front() == '/') return std::nullopt;
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return std::nullopt;
    std::filesystem::path rel(name);
    if (rel.is_absolute() || rel.has_root_name()) return std::nullopt;
    // Repeated slashes collapse during this walk, but a trailing one yields an empty last part, so
    // "json_levels/" is refused here.
    for (const auto& part : rel) {
        std::string s = part.string();
        if (s.empty() || s == "." || s == "..") return std::nullopt;
    }
    {
        // The block ends the lock before Root() below takes the same mutex; calling Root() inside
        // it would deadlock.
        std::lock_guard lock(Mu());
        // Mounts are tried in key order and the first match wins, so with "a" and "a/b" both
        // mounted, "a/b/c" is served from "a".
        for (const auto& [prefix, mount] : Mounts()) {
            // The length test comes first, so name[prefix.size()] is in range and the rest is not
            // empty. For "json_levels/level_001" the prefix has 11 characters, name[11] is "/" and
            // the rest is "level_001"; "json_levels2/x" fails on the "2".
            if (name.size() <= prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0 || name[prefix.size()] != '/')
                continue;
            return mount.folder / (name.substr(prefix.size() + 1) + mount.extension);
        }
    }
    return Root() / rel;
}

std::optional<std::string> TextResources::Load(const std::string& name) {
    auto path = Resolve(name);
    if (!path) return std::nullopt;
    std::error_code ec;
    // With the error code, a failed lookup reads as no file instead of throwing; a folder gives
    // nullopt too.
    if (!std::filesystem::is_regular_file(*path, ec)) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    // An empty file inserts nothing and still returns "", which callers can tell apart from
    // nullopt.
    ss << in.rdbuf();
    return ss.str();
}

} // namespace Zantic::Zanlib

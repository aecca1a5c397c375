/*
 * Searches a fixed series of folders for one holding "resources" and keeps the result for the
 * whole process. The first public call triggers the search through a function-local static; later
 * calls read the same record, so changing the environment afterwards does not rerun it.
 */
#include "engine/platform/AssetsFolder.h"

#include <cstdlib>
#include <system_error>

// Where an installed program finds its assets, relative to its own folder (set by the build).
#ifndef SOLVANE_INSTALLED_ASSETS
#define SOLVANE_INSTALLED_ASSETS "../share/solvane/assets"
#endif

namespace engine {

namespace {

struct Lookup {
    std::optional<std::filesystem::path> root;  // the first folder that holds the resources
    std::vector<std::string> looked;            // every place tried, in order
};

bool HoldsAssets(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_directory(dir / "resources", ec);
}

Lookup Resolve() {
    Lookup out;
    auto tryDir = [&](const std::filesystem::path& dir, const std::string& label) {
        out.looked.push_back(label);
        // The label is already recorded, so failed places are listed too.
        if (!out.root && HoldsAssets(dir)) out.root = dir;
        return out.root.has_value();
    };
    // A variable set to an empty string counts as unset.
    if (const char* a = std::getenv("SOLVANE_ASSETS"); a && *a) {
        tryDir(a, std::string("$SOLVANE_ASSETS (") + a + ")");
        return out;
    }
    if (tryDir("assets", "./assets")) return out;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return out;
    std::filesystem::path dir = exe.parent_path();
    // For /b/app/prog this tries /b/app/assets, /b/assets and /assets, then stops because "/" is
    // its own parent.
    for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
        if (tryDir(dir / "assets", (dir / "assets").string())) return out;
        if (dir == dir.parent_path()) break;
    }
    // From /usr/bin, the default setting normalises to /usr/share/solvane/assets.
    const std::filesystem::path installed = (exe.parent_path() / SOLVANE_INSTALLED_ASSETS).lexically_normal();
    tryDir(installed, installed.string());
    return out;
}

const Lookup& Resolved() {
    static const Lookup lookup = Resolve();
    return lookup;
}

} // namespace

const std::optional<std::filesystem::path>& AssetsFolder::Find() { return Resolved().root; }

const std::vector<std::string>& AssetsFolder::Candidates() { return Resolved().looked; }

std::filesystem::path AssetsFolder::Root() { return Find().value_or("assets"); }

} // namespace engine

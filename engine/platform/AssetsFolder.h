// AssetsFolder.h: where the shipped assets (templates, resources, sounds, identity) are read.
// In order: $SOLVANE_ASSETS; "assets" under the working folder when it exists; the "assets"
// folder found beside the program or up to three folders above it (a build tree puts the
// program in <build>/app/); else "assets" under the working folder (reads then fail and are
// reported by their callers). Resolved once per process.
#pragma once

#include <filesystem>

namespace engine {

class AssetsFolder {
public:
    // The assets root.
    static std::filesystem::path Root();
    // A path inside the assets root.
    static std::filesystem::path Path(const std::filesystem::path& relative) { return Root() / relative; }
};

} // namespace engine

// AssetsFolder.h: where the shipped assets (templates, resources, sounds, identity) are read.
//
// A folder counts only when it holds the shipped "resources" folder. Looked for in order:
//   $SOLVANE_ASSETS, when set (then nothing else: a wrong setting is not silently replaced);
//   "assets" under the working folder;
//   "assets" beside the program or up to three folders above it (a build tree puts the program
//   in <build>/app/ and links <build>/assets to the checkout's assets);
//   the installed assets, <prefix>/share/solvane/assets for the program in <prefix>/bin.
// Resolved once per process. A program that finds none says where it looked (Candidates) and
// stops; Root() then names "assets" under the working folder, so reads fail and are reported.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AssetsFolder {
public:
    // The assets root, or none when no candidate holds the shipped resources.
    static const std::optional<std::filesystem::path>& Find();
    // The places looked at, in order, as shown to the person running the program.
    static const std::vector<std::string>& Candidates();
    // The assets root ("assets" under the working folder when none was found).
    static std::filesystem::path Root();
    // A path inside the assets root.
    static std::filesystem::path Path(const std::filesystem::path& relative) { return Root() / relative; }
};

} // namespace engine

// DataFolder.h: where the program keeps what outlives a run.
// The root is `--data-dir D` when given at start-up, else $XDG_DATA_HOME/solvane, else
// ~/.local/share/solvane. Object files lie directly in the root; the prefs database lives in
// the subfolder "prefs", so wiping the root's files never deletes it. Folders are made 0700.
// With neither variable set (nor an absolute HOME) there is no root: Root() and PrefsFolder()
// are empty and nothing may be written, least of all into the working folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Outcome of making sure a folder exists and is writable.
struct [[nodiscard]] FolderResult {
    bool ok = false;           // the folder exists and a file can be created in it
    bool exists = false;       // the folder exists (or was made), writable or not
    std::string error;         // why not, when !ok
};

class DataFolder {
public:
    // The default root from the environment (XDG_DATA_HOME, else HOME); empty when neither is set.
    static std::filesystem::path DefaultRoot();
    // The value of `--data-dir D` or `--data-dir=D` in a command line, if present.
    static std::optional<std::string> DataDirArgument(int argc, const char* const* argv);

    // Records the root for this run: the override when given, else DefaultRoot().
    static void Init(std::optional<std::filesystem::path> overrideRoot = std::nullopt);
    // Init from a command line (reads --data-dir).
    static void InitFromArgs(int argc, const char* const* argv);

    // The recorded root; Init() with defaults on first use when nothing was recorded.
    static std::filesystem::path Root();
    // Root()/"prefs": the prefs database's folder; empty when there is no root.
    static std::filesystem::path PrefsFolder();

    // Creates the folder and its parents (new ones with mode 0700) and checks it can be written.
    static FolderResult Ensure(const std::filesystem::path& folder);
};

} // namespace engine

// solvane: the desktop game and its headless commands. Each command prints JSON on stdout and,
// for bad input, one line on stderr with exit code 2.
#include "app/CommandLine.h"
#include "app/DemoWindow.h"
#include "app/GameWindow.h"
#include "app/HeadlessCommand.h"
#include "app/ScreenshotCommand.h"
#include "app/TraceCommand.h"

#include "engine/core/Log.h"
#include "engine/platform/AssetsFolder.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// ---- Commands -------------------------------------------------------------------------------

// One command of the program: chosen by its first argument (`name`); a flag-named command (one
// starting with "--") is also found anywhere on the line.
struct Command {
    std::string_view name;                   // "trace", "--headless"
    int (*run)(const app::CommandLine& cmd);  // returns the exit code
};

constexpr Command kCommands[] = {
    {"trace", &app::RunTraceCommand},
    {"screenshot", &app::RunScreenshotCommand},
    {"--headless", &app::RunHeadless},
    {"--demo", &app::RunDemoWindow},
};

void PrintUsage(std::FILE* to) {
    std::fprintf(to,
                 "solvane %s\n"
                 "usage:\n"
                 "  solvane [--frames N] [--data-dir D] [--link URL] [--autoplay]  play the game in a window\n"
                 "  solvane LEVEL_FILE [--frames N]                show a level live in a window\n"
                 "  solvane trace LEVEL_FILE [--frames N]          print the beams and collectors as JSON\n"
                 "  solvane screenshot LEVEL_FILE OUT.png [--frames N]  render a level to PNG\n"
                 "  solvane --headless [--frames N] [--data-dir D] [--link URL] [--autoplay]  play without a window\n"
                 "      [--touch SCRIPT] [--sandbox] [--sandbox-add CODE,...]  scripted fingers; the sandbox\n"
                 "      [--sandbox-color N]                      the colour ring's answer (none: no choice)\n"
                 "      [--record-steps F:ACTION,...] [--share-out FILE] [--board-out FILE]  record panel, shares\n"
                 "  solvane --demo clickme [--frames N] [--data-dir D]  the template systems' demonstration in a window\n"
                 "  solvane --help | --version\n"
                 "every command also takes --verbose (every log line on stderr)\n",
                 SOLVANE_VERSION);
}

// The command the line names, or null.
int (*ChooseCommand(const app::CommandLine& cmd))(const app::CommandLine&) {
    const std::string first = cmd.Args().empty() ? std::string() : cmd.Args().front();
    for (const Command& c : kCommands)
        if (first == c.name || (c.name.starts_with("--") && cmd.Has(std::string(c.name)))) return c.run;
    if (app::NamesLevelFile(first)) return &app::RunLevelWindow;
    return nullptr;
}

// Every command reads the shipped assets; without them the run stops, saying where it looked.
bool HaveAssets() {
    if (engine::AssetsFolder::Find()) return true;
    std::string looked;
    for (const std::string& c : engine::AssetsFolder::Candidates()) looked += (looked.empty() ? "" : ", ") + c;
    app::BadInput("no assets found (looked in " + looked + "); set SOLVANE_ASSETS to the assets folder");
    return false;
}

} // namespace

int main(int argc, char** argv) {
    app::CommandLine cmd(argc, argv);
    engine::Log::SetVerbose(cmd.Has("--verbose"));
    if (cmd.Has("--help") || cmd.Has("-h")) {
        PrintUsage(stdout);
        return app::kExitOk;
    }
    if (cmd.Has("--version")) {
        std::printf("solvane %s\n", SOLVANE_VERSION);
        return app::kExitOk;
    }
    if (auto run = ChooseCommand(cmd)) return HaveAssets() ? run(cmd) : app::kExitBadInput;
    // No command, or only options: the game itself (its options are checked there).
    if (cmd.Args().empty() || cmd.Args().front().starts_with("-"))
        return HaveAssets() ? app::RunGameWindow(cmd) : app::kExitBadInput;
    return app::BadInput("unknown command '" + cmd.Args().front() + "' (see solvane --help)");
}

// solvane: the desktop game and its headless commands. Each command prints JSON on stdout and,
// for bad input, one line on stderr with exit code 2.
#include "app/CommandLine.h"
#include "app/GameWindow.h"
#include "app/HeadlessCommand.h"

#include "app/TraceCommand.h"
#include "app/ScreenshotCommand.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "trace") == 0) return RunTraceCommand(argc - 2, argv + 2);
    if (int rc = app::TryRunLevelCommands(argc, argv); rc >= 0) return rc;
    app::CommandLine cmd(argc, argv);
    if (cmd.Has("--version")) {
        std::printf("solvane %s\n", SOLVANE_VERSION);
        return app::kExitOk;
    }
    if (cmd.Has("--help")) {
        std::printf("solvane %s\n"
                    "usage:\n"
                    "  solvane [--frames N] [--data-dir D] [--link URL] [--autoplay]  play the game in a window\n"
                    "  solvane LEVEL_FILE [--frames N]                show a level live in a window\n"
                    "  solvane trace LEVEL_FILE [--frames N]          print the beams and collectors as JSON\n"
                    "  solvane screenshot LEVEL_FILE OUT.png [--frames N]  render a level to PNG\n"
                    "  solvane --headless [--frames N] [--data-dir D] [--link URL] [--autoplay]  play without a window\n"
                    "  solvane --version\n",
                    SOLVANE_VERSION);
        return app::kExitOk;
    }
    if (cmd.Has("--headless")) return app::RunHeadless(cmd);
    // No command: the game itself.
    return app::RunGameWindow(cmd);
}

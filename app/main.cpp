// solvane: the desktop game and its headless commands. Each command prints JSON on stdout and,
// for bad input, one line on stderr with exit code 2.
#include "app/CommandLine.h"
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
    if (cmd.Has("--headless")) return app::RunHeadless(cmd);

    // The game window is not built yet: say what this build is and stop.
    std::printf("solvane %s: engine and framework foundation; the game window is not built yet "
                "(try --headless --frames N)\n", SOLVANE_VERSION);
    return app::kExitOk;
}

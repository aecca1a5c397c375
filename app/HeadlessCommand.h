// HeadlessCommand.h: `solvane --headless [--frames N] [--data-dir D]`: runs the engine's frame loop
// without a window, keeps the prefs store on disk, and quits cleanly.
#pragma once

#include "app/CommandLine.h"

namespace app {

int RunHeadless(const CommandLine& cmd);

} // namespace app

// TraceCommand.h: `solvane trace LEVEL_FILE [--frames N]`: traces a level file headless and
// prints the beam segments and collector states as one JSON object on stdout. Bad input (a
// missing, unreadable or too large file, not JSON, an unknown item code, a colour id outside
// -2..7, a non-finite number, a bad --frames, an unknown option) prints one line on stderr and
// exits with code 2.
#pragma once

#include "app/CommandLine.h"

namespace app {

// What the command accepts.
const CommandSpec& TraceSpec();
// Runs the command; returns the exit code.
int RunTraceCommand(const CommandLine& cmd);

} // namespace app

// TraceCommand.h: `solvane trace LEVEL_FILE [--frames N]`: traces a level file headless and
// prints the beam segments and collector states as one JSON object on stdout. Bad input (a
// missing or unreadable file, not JSON, an unknown item code, a colour id outside -2..7, a
// non-finite number, a bad --frames) prints one line on stderr and exits with code 2.
#pragma once

// Runs the command on the arguments after "trace"; returns the exit code.
int RunTraceCommand(int argc, char** argv);

// ScreenshotCommand.h: the level commands of `solvane`.
//
//   solvane screenshot LEVEL_FILE OUT.png [--frames N]   renders the level after N frames (default
//                                                        1) offscreen at 540x960 and prints
//                                                        {"file","width","height","frames","segments"}
//   solvane LEVEL_FILE [--frames N]                      opens a window and shows the level live
//                                                        (closes after N frames when given)
// Bad input: one line on stderr and exit code 2.
#pragma once

namespace app {

// Runs a level command when argv names one; otherwise returns -1 and does nothing.
int TryRunLevelCommands(int argc, char** argv);

// `solvane screenshot ...` with the arguments after "screenshot".
int RunScreenshotCommand(int argc, char** argv);
// `solvane LEVEL_FILE ...` with the arguments from the level file on.
int RunLevelWindow(int argc, char** argv);

} // namespace app

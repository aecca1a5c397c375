// ScreenshotCommand.h: the level commands of `solvane`.
//
//   solvane screenshot LEVEL_FILE OUT.png [--frames N]   renders the level after N frames (default
//                                                        1) offscreen at 540x960 into a PNG (the
//                                                        name must end in .png) and prints
//                                                        {"file","width","height","frames","segments"}
//   solvane LEVEL_FILE [--frames N]                      opens a window and shows the level live
//                                                        (closes after N frames when given), then
//                                                        prints the same report for the level file
// Bad input: one line on stderr and exit code 2.
#pragma once

#include "app/CommandLine.h"

#include <string>

namespace app {

// What the commands accept.
const CommandSpec& ScreenshotSpec();
const CommandSpec& WindowSpec();
// True when an argument names a level file for the window command (ends in .json).
bool NamesLevelFile(const std::string& arg);

// `solvane screenshot ...`: the command's name is the first argument.
int RunScreenshotCommand(const CommandLine& cmd);
// `solvane LEVEL_FILE ...`: the level file is the first argument.
int RunLevelWindow(const CommandLine& cmd);

} // namespace app

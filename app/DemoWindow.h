// DemoWindow.h: `solvane --demo NAME`: a demonstration scene of the template systems in a
// 540x960 window, played with the mouse. The one demonstration is "clickme" (the click-me game
// with coins, lives, stars and skins: game/casual/ClickMeScene.h); its values are kept in the
// data folder's prefs store for the next run. Options: --frames N (quit after N frames),
// --data-dir D. Prints {"demo", "frames", "coins", "lives"} when it closes; Esc quits.
#pragma once

#include "app/CommandLine.h"

namespace app {

// What the demonstration accepts.
const CommandSpec& DemoSpec();
// Runs the demonstration; returns the exit code.
int RunDemoWindow(const CommandLine& cmd);

} // namespace app

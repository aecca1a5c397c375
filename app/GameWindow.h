// GameWindow.h: `solvane` without a command: the game in a 540x960 window.
//
// The game's screens (game/screens: intro, HUD, win and lose...) run it; keys are shortcuts
// for their buttons. One frame loop: window events (keys to the game and the screens, typed
// text to the UI; a press that begins over a UI element is the UI's, every other one becomes
// the board's fingers: the mouse drags, dials and turns pieces, README; F12 saves the frame in
// the data folder's "screenshots") -> the engine's frame -> render (board, beams, lens, the
// UI's canvases: the privacy notice a new install sees first, the screens, alerts, popups) -> present,
// paced at about 60 frames per second. The simulated ad networks' ads (SimAdCard: a full-screen
// card, a banner strip) draw over the game and take the input while a card shows. The admin
// console (its hidden gesture opens it) draws over the frame and, while open, takes the input. Esc or closing the window quits in order (the final flush, prefs
// saved).
// Options: --frames N (quit after N frames), --data-dir D, --link URL, --autoplay. Prints
// {"frames", "level_set", "level", "levels_won"} when it closes.
#pragma once

#include "app/CommandLine.h"

namespace app {

// What the game's start accepts.
const CommandSpec& GameSpec();
// Runs the game; returns the exit code.
int RunGameWindow(const CommandLine& cmd);

} // namespace app

// HeadlessCommand.h: `solvane --headless [--frames N] [--data-dir D] [--link URL]`: starts through the
// bootstrap, runs N frames (default: until quit) and quits through ZBase::Quit with its final flush;
// --link opens the app with a deep link; SIGINT or SIGTERM quits in order. Runs the engine's frame loop
// without a window, keeps the prefs store on disk, and quits cleanly. It plays the game's flow (the
// active level of the level map); --autoplay stands in for the player (each level solved by its
// stored solution, each screen's main action taken); --touch SCRIPT plays scripted fingers on the
// board (engine/input/ScriptedInput.h gives the form), one script frame per frame;
// --record-steps F:ACTION,... presses the record panel's buttons (record, stop, play, share) or the
// HUD's share button (share-board) at the given frames; --share-out FILE appends every link handed
// to the share sheet; --board-out FILE writes the level file of the board the run ends on.
// Prints {"frames", "first_frame_s", "beacons_queued", "level_set", "level", "levels_won"}.
#pragma once

#include "app/CommandLine.h"

namespace app {

// What the command accepts.
const CommandSpec& HeadlessSpec();
// Runs the command; returns the exit code.
int RunHeadless(const CommandLine& cmd);

} // namespace app

// GameView.h: what the light pieces read of the game controller, and the star system's reports.
//
// The game controller (a later module) fills these as a level loads, starts and ends; the
// headless commands set them as a loaded, interactive level would (`SetPlayingLevel`). Plain
// statics, main thread only.
#pragma once

#include "framework/base/ContractMarkers.h"

#include <functional>

namespace Solvane {

struct GameView {
    static inline bool IsInteractive = false;         // the board takes input and orbs count themselves
    static inline bool LevelStarted = false;          // the player has touched a piece in this level
    static inline bool WinLoseScreenVisible = false;  // the win or lose screen is up
    static inline std::function<void()> StarCollected;  // star system: a star lit
    static inline std::function<void()> StarLost;       // star system: a star went dark

    // A loaded level the player is playing: interactive, started, no end screen.
    static void SetPlayingLevel() {
        ZAN_MAIN_THREAD_ONLY;
        IsInteractive = true;
        LevelStarted = true;
        WinLoseScreenVisible = false;
    }
    // Back to no level (tests, level close).
    static void Reset() {
        ZAN_MAIN_THREAD_ONLY;
        IsInteractive = LevelStarted = WinLoseScreenVisible = false;
        StarCollected = nullptr;
        StarLost = nullptr;
    }
};

} // namespace Solvane

// GameCheck.h: the proof that a level is solvable, on the real game.
//
// Builds the game scene the program runs (controller, level loader, stars, frame markers) on a
// manual clock at 60 frames per second, with its stored data in a fresh temporary folder, for a
// player who has seen the gesture demonstrations (so none moves a piece during a check). Each
// check opens a level file as the game opens a board (or a level of the shipped maps by name, as
// the game loads it: the way level scenes are played), lets it settle, requires that it is not
// won, applies the solution text as the game applies a stored solution, and requires that the
// game's own win test fires within a bound; it also counts the stars the solution lights.
// One instance at a time (it owns the engine). Main thread.
#pragma once

#include "engine/async/Task.h"

#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace Solvane {
class State;
}

namespace levels {

// What one check found.
struct CheckResult {
    bool ok = false;       // loaded, not won at the start, won by the solution
    std::string problem;   // why not ("" when ok)
    int stars = 0;         // star pieces on the board
    int starsLit = 0;      // of those, lit when the level was won
    int framesToWin = 0;   // frames from the solution to the win
};

class GameCheck {
public:
    // Frames a level settles before the "not won at its start" test: two seconds, twice what a
    // full beam needs to fill an orb.
    static constexpr int kSettleFrames = 120;
    // The level the stored gesture demonstrations ran on: one no board is played as.
    static constexpr int kSeenDemonstrationsLevel = 1'000'000;
    // Most frames a solution may take to win.
    static constexpr int kWinFrames = 300;

    GameCheck();
    ~GameCheck();
    GameCheck(const GameCheck&) = delete;
    GameCheck& operator=(const GameCheck&) = delete;

    // Checks one level file (either form) against a solution text.
    CheckResult Check(const std::string& levelFile, const std::string& solution);
    // Checks a level of the shipped maps by name ("json:<file>" or a level scene's name).
    CheckResult CheckNamed(const std::string& levelName, const std::string& solution);

private:
    // The check of a level being opened by `open`.
    CheckResult Prove(engine::Task<bool> open, const std::string& solution);
    void Step(int frames);
    bool PumpUntil(bool (*done)(), int limit);

    std::filesystem::path dir_;
    std::unique_ptr<Solvane::State> state_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace levels

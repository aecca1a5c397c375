// LevelGenerator.h: seeded search for candidate levels, built forward along the real beams.
//
// A recipe says what a level holds: its light sources and, per source, the chain of pieces its
// beam must pass on the way to its orb (movable glass to be put in place, fixed portals and black
// holes), plus stars and obstacles. The generator places each source, then walks its beam: each
// chain piece goes on a grid pose (positions on a quarter-unit grid, turns in 15-degree steps)
// where the traced beam meets it and changes course; the orb goes on the last beam, the stars on
// the solution's segments, the obstacles where they leave the solution whole. The movable pieces
// then get start poses away from their solution from which no orb fills.
//
// A candidate is refused when: a piece is not needed (parking it away still fills every orb), a
// slight nudge of a solution pose (0.05 units, 1 degree) loses an orb, the start fills an orb,
// or anything leaves the board. Every trace is the game's tracer on the game's board
// (`BoardSim`); the tool proves the result on the real game afterwards (`GameCheck`).
#pragma once

#include "game/level/LevelSerializer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace levels {

// The area piece centres stay in (world units; the design area is 6.75 x 12).
inline constexpr float kBoardHalfWidth = 2.75f;
inline constexpr float kBoardHalfHeight = 4.75f;
// Growth rate an orb needs from the solution (it then fills within a few seconds).
inline constexpr float kMinOrbRate = 0.3f;

// One source's route to its orb.
struct Route {
    int color = 0;                   // the source's colour id (0..7, -1 white)
    std::vector<std::string> chain;  // item codes in beam order: movable glass, "portal", "black_hole"
    int orbColor = -3;               // the orb's rule (-3: the beam's colour)
};

struct Recipe {
    std::vector<Route> routes;  // one per source
    int stars = 3;              // stars on the solution's beams
    int walls = 0;              // wall boxes off the solution
    int pins = 0;               // pins off the solution
    int extraSemiColor = -1;    // semi-mirrors reflect this colour when >= 0, else their beam's
};

// A level found by the search.
struct Candidate {
    Solvane::LevelData level;  // the board at its start
    std::string solution;      // the stored-solution text that solves it
    int movable = 0;           // pieces the player moves
};

// Searches with `seed` (up to `attempts` constructions). None when nothing passed.
std::optional<Candidate> Generate(const Recipe& recipe, uint32_t seed, int attempts = 200);

// The solution text of poses by uid ("k=uid:p=x_y_0:r=0_0_z|...").
struct SolvedPose {
    std::string uid;
    float x = 0, y = 0, rot = 0;
};
std::string SolutionText(const std::vector<SolvedPose>& poses);

// The board as a comparable text: pieces by code, colour, rounded pose and scale, sorted (the
// uids and the order do not count). Two levels are the same board when these are equal.
std::string NormalisedBoard(const Solvane::LevelData& level);

// The server-form level file of a board.
std::string LevelFileText(const Solvane::LevelData& level);

} // namespace levels

// FreePlace.h: where the sandbox puts a new piece.
//
// The new piece stays where its template puts it when it is alone on the board. Otherwise 20
// candidates are drawn on a grid, each as x then y from the integer draw (upper bound excluded):
// x in [-20, 19], y in [-30, 29], z 0. A candidate p costs |p| + max(0, 10 - d) * 20, with d the
// least x-y distance from p to any piece on the board (the new one included): places near the
// centre win, places within 10 grid steps of a piece pay 20 per step short. The cheapest wins;
// of equal costs the one drawn first.
//
// The grid step (`unit`) turns grid steps into world units: our boards are drawn at about a
// sixth of the grid's size, so the game places at kSandboxGridUnit; 1 gives the grid itself.
#pragma once

#include "engine/math/Vector.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Solvane {

// An integer in [minInclusive, maxExclusive) (the shared generator, or a script in tests).
using IntDraw = std::function<int(int minInclusive, int maxExclusive)>;

// World units per grid step of the game's boards (the design area is 6.75 x 12 units).
inline constexpr float kSandboxGridUnit = 0.17f;
// Candidates drawn per placement.
inline constexpr int kFreePlaceCandidates = 20;

// The cost of a grid candidate against the pieces' positions (grid steps, x and y read).
float FreePlaceCost(engine::Vec3 candidate, const std::vector<engine::Vec3>& pieces);

// A repeatable draw: a generator of its own from `seed` (scripted runs place pieces alike).
IntDraw SeededDraw(uint32_t seed);

// Where a new piece goes, in world units, given every piece's world position (the new one
// included); none when the board holds only the new piece (it stays where it is).
std::optional<engine::Vec3> ChooseFreePlace(const std::vector<engine::Vec3>& pieces, const IntDraw& draw,
                                            float unit = kSandboxGridUnit);

} // namespace Solvane

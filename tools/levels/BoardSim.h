// BoardSim.h: one board built by the game's own reader, traced by the game's own tracer, for
// the level author's tool to try poses on quickly.
//
// The board is read from level data exactly as the game reads a level file (the catalogue's
// templates, colours, portal pairs) and dressed as the game dresses it (orbs, stars). A trial
// moves pieces, marks the light dirty and runs one frame; the outcome says which orbs a beam
// fills and at what rate, and which stars are lit. Filling an orb takes frames; the tool's
// `GameCheck` runs those on the real game. One board at a time (it owns the engine).
#pragma once

#include "game/board/Lines2.h"
#include "game/level/LevelSerializer.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
class SceneObject;
}

namespace Solvane {
class LightCollector;
class Star;
}

namespace levels {

// A piece's pose in the level plane.
struct Pose {
    float x = 0;    // world x
    float y = 0;    // world y
    float rot = 0;  // degrees about z, counter-clockwise
};

// What one traced frame did.
struct TraceOutcome {
    std::vector<float> orbRates;          // per orb (board order): growth rate the beams give it
    std::vector<bool> starsLit;           // per star (board order)
    std::vector<Solvane::LineObj> lines;  // the frame's segments
    // Every orb fills at least at `minRate` (and there is an orb).
    bool AllOrbsFill(float minRate) const;
    // Orbs filling at `minRate` or more.
    int OrbsFilling(float minRate) const;
    // Every star is lit.
    bool AllStarsLit() const;
};

class BoardSim {
public:
    // Builds the board of `data` (its item uids name the pieces). Throws LevelFileError.
    explicit BoardSim(const Solvane::LevelData& data);
    ~BoardSim();
    BoardSim(const BoardSim&) = delete;
    BoardSim& operator=(const BoardSim&) = delete;

    // Number of pieces, in item order.
    size_t Count() const { return pieces_.size(); }
    // The piece of item i.
    engine::SceneObject& Piece(size_t i) const { return *pieces_[i]; }
    // Whether the player may move and turn piece i (its template says so).
    bool Movable(size_t i) const { return movable_[i]; }
    // Places piece i (z kept).
    void SetPose(size_t i, Pose pose);
    Pose GetPose(size_t i) const;
    // Traces one frame with the current poses.
    TraceOutcome Trace();

private:
    std::unique_ptr<engine::Engine> engine_;
    std::vector<engine::SceneObject*> pieces_;
    std::vector<bool> movable_;
    std::vector<Solvane::LightCollector*> orbs_;
    std::vector<Solvane::Star*> stars_;
};

} // namespace levels

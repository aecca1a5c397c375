// ParticleEffect.h: the state of a particle effect as the pieces drive it (play, stop, clear,
// prewarm, emission rate, start colour). No particles are simulated: the look of a playing
// effect is left to the piece that owns it, which reads these values when it draws.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace Solvane {

class ParticleEffect : public engine::Component {
public:
    engine::Color startColor = engine::Color::White();  // colour of new particles
    float rateOverTime = 10;                            // particles per second
    bool prewarm = false;                               // starts as if a full cycle had run

    // Starts emitting (again from the start when already playing).
    void Play() { playing_ = true; ++plays_; }
    // Stops emitting; live particles fade on their own.
    void Stop() { playing_ = false; }
    // Removes the live particles.
    void Clear() { ++clears_; }
    bool IsPlaying() const { return playing_; }
    // Times Play and Clear were called.
    int PlayCount() const { return plays_; }
    int ClearCount() const { return clears_; }

private:
    bool playing_ = false;
    int plays_ = 0;
    int clears_ = 0;
};

} // namespace Solvane

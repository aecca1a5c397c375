// SolvaneShakeEffects.h: a screen shake whenever any orb fills. At start it subscribes to
// `Orb::OrbFull` (never removed, as the game scene lives for the run); the handler plays the
// `AnyOrbFull` feedback when `vis_screen_shake` is on. The feedback moves the camera offset
// it owns with a short shake tween, fading out and ending at rest; the level view adds
// `CameraOffset()` to its camera. A new shake stops the running one first and draws a fresh
// pattern (unless `seed` fixes it).
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"

#include <cstdint>

namespace Solvane {

// A screen-shake feedback: strength and length, and how often it played.
struct ShakeFeedback {
    float strength = 0.15f;  // world units
    float duration = 0.3f;   // seconds
    int vibrato = 18;        // direction changes per second
    uint32_t seed = 0;       // 0: a fresh pattern every time
    int plays = 0;           // times played
    uint32_t lastSeed = 0;   // the pattern of the last play

    void Play();
    // A shake is running.
    bool IsShaking() const;

private:
    engine::Tween running_;  // the shake in progress
};

class SolvaneShakeEffects : public engine::Component {
public:
    ShakeFeedback AnyOrbFull;  // played on every orb completion

    // The camera displacement of the running shake.
    static engine::Vec3 CameraOffset();

protected:
    void Start() override;
};

} // namespace Solvane

// SolvaneShakeEffects.h: a screen shake whenever any orb fills. At start it subscribes to
// `Orb::OrbFull` (never removed, as the game scene lives for the run); the handler plays the
// `AnyOrbFull` feedback when `vis_screen_shake` is on. The feedback moves the camera offset
// it owns with a short shake tween; the renderer adds `CameraOffset()` to the view.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace Solvane {

// A screen-shake feedback: strength and length, and how often it played.
struct ShakeFeedback {
    float strength = 0.15f;  // world units
    float duration = 0.3f;   // seconds
    int plays = 0;           // times played

    void Play();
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

// Bomb.h: a piece that heats while its light collector fills and explodes when it is full,
// which loses the level.
//
//   collector event   what the bomb does
//   OnIncreasing      fuse burns (FuseEffect1), smoke stops, "bomb_hot" loops
//   OnDecreasing      fuse out, smoke rises, "bomb_hot" stops
//   OnEmpty           both effects stop; the glow is black again
//   OnComplete        the explosion: OnExplode (the look's shake and blast), "bomb_hot" stops,
//                     the board's host hears BombExploded (the game loses the level), light is
//                     marked dirty and the bomb's object is removed
//
// While the collector is Increasing or Decreasing the glow (`HeatColor`, the first material's
// "_BaseColor") runs from opaque black to `MaxColor` (the collector's colour at brightness 0.75)
// by the fill ratio. The colour material (the third) shows the collector's own colour for the
// any-colour rule (-2), else `MaxColor`. The look reads both; the bomb draws nothing itself.
// Main thread.
#pragma once

#include "game/board/Colors.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/particles/ParticleSystem.h"

namespace Solvane {

class LightCollector;

class Bomb : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> FuseEffect1;  // burns while the bomb heats
    engine::Ref<engine::ParticleSystem> SmokeEffect;  // rises while it cools
    // Raised in the explosion, before the bomb's object is removed (the look's shake and blast).
    engine::Event<> OnExplode;

    // Recolours the bomb: the collector's rule, then MaxColor.
    void ApplyColorId(ColorID colorId);
    // The collector's colour at brightness 0.75.
    engine::Color MaxColor() const { return maxColor_; }
    // The glow of the first material: black when cold, up to MaxColor when about to explode.
    engine::Color HeatColor() const { return heat_; }
    // The colour of the third material.
    engine::Color ColorMaterialColor() const;
    // The collector on the same object, or null.
    LightCollector* Collector() const { return lc_; }
    // The explosion has happened (the object is on its way out).
    bool Exploded() const { return exploded_; }

protected:
    void Awake() override;      // takes its collector: filling heats it, emptying cools it, full explodes it
    void Start() override;      // its colour from the collector
    void Update() override;     // its glow follows the collector's fill while heating or cooling
    void OnDestroy() override;  // lets go of the collector and silences a burning fuse

private:
    void Heating();
    void Cooling();
    void Cold();
    void Explode();

    LightCollector* lc_ = nullptr;
    engine::Color maxColor_{0.75f, 0, 0, 1};  // colour at brightness 0.75
    engine::Color heat_{0, 0, 0, 1};          // current glow
    bool exploded_ = false;
    engine::EventId subs_[4] = {0, 0, 0, 0};  // increasing, decreasing, empty, complete
};

} // namespace Solvane

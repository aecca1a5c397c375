// Baloon.h: a balloon: it drifts while dark, trembles while its light collector fills and pops
// when it is full. (The type keeps the name scenes and telemetry know it by.)
//
//   collector event   what the balloon does
//   OnIncreasing      lit look (onColorS, onColorL), drift stops
//   OnDecreasing      unlit look (offColorS, offColorL), drift again
//   OnComplete        the pop: OnPopped (the look's shake and pop effect), "baloon_pop" while the
//                     board is interactive, the board's host hears BalloonPopped, light is marked
//                     dirty, the static OnPop is raised, the object is removed
//
// The look's colour (`ShownColor`) is the collector's colour with its saturation set to S and then
// its brightness to L (saturation 0 for the all-colours rule -1, the colour unchanged for the
// any-colour rule -2). While the collector is Increasing, `GFX` sits at a random offset within
// +-VibrateRange of its place each frame; otherwise it is back in place and the look is the lit
// one while a beam of exactly its colour arrives. Balloons never end a level (orbs do). Random
// draws (colours, trembling) come from `Random()`, which tests seed. Main thread.
#pragma once

#include "game/board/Colors.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <random>

namespace Solvane {

class LightCollector;

class Baloon : public engine::Component {
public:
    // Raised by every balloon that pops, anywhere (the balloon level counts them).
    static inline engine::Event<Baloon&> OnPop;

    bool RandomColor = false;                 // takes a random palette colour at start
    float offColorL = 0.75f;                  // brightness of the unlit look
    float offColorS = 0.75f;                  // saturation of the unlit look
    float onColorL = 1;                       // brightness of the lit look
    float onColorS = 1;                       // saturation of the lit look
    engine::Ref<engine::SceneObject> GFX;     // the graphics that drift and tremble
    float VibrateRange = 0.1f;                // trembling amplitude, world units
    // Raised in the pop, before the object is removed (the look's shake and pop effect).
    engine::Event<> OnPopped;
    // Raised when the drift starts (true) or stops (false); the look runs it.
    engine::Event<bool> OnAutoMove;

    // Recolours the balloon (its collector's rule) and shows the new colour.
    void ApplyColorId(ColorID colorId);
    // Drift again from GFX's own place.
    void StartAutoMove();
    // Stop drifting; GFX back in its place.
    void StopAutoMove();
    // Shows the colour for saturation S and brightness L (nothing when they are the ones shown).
    void UpdateColor(float S, float L);
    // The colour the look shows ("_BaseColor" of the colour renderer).
    engine::Color ShownColor() const { return shown_; }
    // The balloon drifts (the look's drift runs).
    bool AutoMoving() const { return autoMove_; }
    // GFX is trembling this frame.
    bool Vibrating() const { return vibrating_; }
    // The collector on the same object, or null.
    LightCollector* Collector() const { return lc_; }
    // The generator of the random colours and trembling.
    static std::mt19937& Random();

protected:
    void Awake() override;      // takes its collector; filling tints it, emptying sets it drifting, full pops it
    void Start() override;      // its colour: the collector's, or a random one of the palette
    void Update() override;     // trembles while filling, else shows whether its colour hits it
    void OnDestroy() override;  // lets go of the collector's notices

private:
    void Pop();
    void GfxHome();

    LightCollector* lc_ = nullptr;
    engine::Vec3 gfxLocalPos_;                // GFX's local position at creation
    float currS_ = -1, currL_ = -1;           // the look last applied (none yet)
    engine::Color shown_{1, 1, 1, 1};
    bool vibrating_ = false;
    bool autoMove_ = true;                    // drifting from the start
    bool popped_ = false;
    engine::EventId subs_[3] = {0, 0, 0};     // increasing, decreasing, complete
};

} // namespace Solvane

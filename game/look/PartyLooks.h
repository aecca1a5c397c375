// PartyLooks.h: how bombs, balloons and disco balls look (their rules are in game/board).
//
//   BombLook       a dark shell, its heat glow (the bomb's HeatColor: the first material), its
//                  colour ring (ColorMaterialColor: the third), a fuse; the fuse and smoke effects
//                  when the template brings none; at the explosion the screen shake (with
//                  `vis_screen_shake`) and the blast, which outlives the bomb
//   BaloonLook     the balloon body on its GFX (ShownColor), a knot and a string; the drift
//                  (SimpleEffects on GFX) runs while the balloon drifts and stops, completed, when
//                  it does not; at the pop the screen shake and the shreds (scale 5)
//   DiscoBallLook  a mirrored ball on its DiscoBallVFX that breathes by the ball's ScaleDuration
//                  (SimpleEffects, from the clock), its glitter effect when the template brings none
//
// Each is added by DressBoard to the pieces that carry the rule and builds its meshes at creation.
// Main thread.
#pragma once

#include "game/look/SolvaneShakeEffects.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Solvane {

class Baloon;
class Bomb;
class DiscoBall;
class MeshRenderer;
class SimpleEffects;

class BombLook : public engine::Component {
public:
    ShakeFeedback shakeFeedback;  // played when the bomb explodes

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Exploded();

    Bomb* bomb_ = nullptr;
    MeshRenderer* heat_ = nullptr;   // the first material: the glow
    MeshRenderer* shell_ = nullptr;  // the second: the shell
    MeshRenderer* color_ = nullptr;  // the third: the colour
    engine::EventId sub_ = 0;
};

class BaloonLook : public engine::Component {
public:
    ShakeFeedback popFeedbacks;  // played when the balloon pops

    // The renderer showing the balloon's colour (ColorMR).
    MeshRenderer* ColorMR() const { return body_; }
    // The drift on GFX.
    SimpleEffects* Drift() const { return drift_; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void AutoMove(bool on);
    void Popped();

    Baloon* balloon_ = nullptr;
    MeshRenderer* body_ = nullptr;
    SimpleEffects* drift_ = nullptr;
    engine::EventId moveSub_ = 0, popSub_ = 0;
};

class DiscoBallLook : public engine::Component {
public:
    // The breath on DiscoBallVFX (the ball's `sef`).
    SimpleEffects* Breath() const { return sef_; }

protected:
    void Awake() override;
    void Update() override;

private:
    DiscoBall* ball_ = nullptr;
    SimpleEffects* sef_ = nullptr;
};

} // namespace Solvane

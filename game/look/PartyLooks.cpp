/*
 * Builds the meshes of bombs, balloons and disco balls from simple shapes and keeps them in step
 * with the rule component on the same object. Awake finds the rule, adds the mesh children,
 * supplies effects or motions where none exist and, for bombs and balloons, subscribes to the
 * rule's events. Update then copies the rule's current colours, or the disco ball's breathing
 * time, into the look every frame. When a bomb explodes or a balloon pops, the handler spawns a
 * one-shot effect under the piece's parent, so that it can go on without the piece.
 */
#include "game/look/PartyLooks.h"

#include "game/board/Baloon.h"
#include "game/board/Bomb.h"
#include "game/board/Config.h"
#include "game/board/DiscoBall.h"
#include "game/board/LightCollector.h"
#include "game/look/EffectPresets.h"
#include "game/look/MeshRenderer.h"
#include "game/look/PartyEffects.h"
#include "game/look/SceneEffects.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "engine/tween/TweenManager.h"

#include <cmath>
#include <numbers>

namespace Solvane {

namespace {

// A circle of radius r squashed to an upright ellipse (a balloon's body).
engine::Mesh Ellipse(float rx, float ry, int segments) {
    std::vector<engine::Vec2> outline;
    for (int i = 0; i < segments; ++i) {
        // The angle stops one step short of a full turn, so the first point is not repeated: 40
        // segments give steps of 9 degrees from 0 to 351.
        const float a = 2 * std::numbers::pi_v<float> * float(i) / float(segments);
        outline.push_back({rx * std::cos(a), ry * std::sin(a)});
    }
    return engine::Mesh::ConvexPolygon(outline);
}

// The object a look draws on: the rule's graphics object, else the piece itself.
engine::SceneObject& GraphicsOf(engine::Ref<engine::SceneObject>& gfx, engine::SceneObject& piece) {
    return gfx ? *gfx.Get() : piece;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// BombLook
// ---------------------------------------------------------------------------------------------

void BombLook::Awake() {
    // May be null. The meshes are built all the same, but the effects and the subscription below
    // need the rule.
    bomb_ = GetComponent<Bomb>();
    engine::SceneObject& o = Owner();
    // Shell first in the draw order; the glow and the colour ring over it.
    shell_ = &AddMeshChild(o, "BombShell", engine::Mesh::Disc(0.5f, 40), 2, {0.1f, 0.1f, 0.12f, 1});
    // Black only until the first Update, which copies the bomb's heat colour into it.
    heat_ = &AddMeshChild(o, "BombHeat", engine::Mesh::Disc(0.34f, 40), 3, {0, 0, 0, 1});
    color_ = &AddMeshChild(o, "BombColor", engine::Mesh::Ring(0.4f, 0.5f, 40), 3);
    // At 0.9 the ring spans radii 0.36 to 0.45, which keeps it inside the shell's edge at 0.5 and
    // clear of the glow, which ends at 0.34.
    color_->Owner().GetTransform().SetLocalScale({0.9f, 0.9f, 1});
    // A cap where the fuse leaves the shell, the fuse, and a highlight: a bomb, not an orb.
    MeshRenderer& cap = AddMeshChild(o, "BombCap", engine::Mesh::Quad({0.26f, 0.16f}), 1, {0.45f, 0.46f, 0.5f, 1});
    cap.Owner().GetTransform().SetLocalPosition({0.2f, 0.47f, 0});
    cap.Owner().GetTransform().SetLocalRotation(engine::Quat::AngleAxis(-30, {0, 0, 1}));
    MeshRenderer& fuse = AddMeshChild(o, "BombFuse", engine::Mesh::Quad({0.06f, 0.34f}), 1, {0.85f, 0.7f, 0.45f, 1});
    fuse.Owner().GetTransform().SetLocalPosition({0.3f, 0.62f, 0});
    fuse.Owner().GetTransform().SetLocalRotation(engine::Quat::AngleAxis(-30, {0, 0, 1}));
    MeshRenderer& shine = AddMeshChild(o, "BombShine", engine::Mesh::Disc(0.08f, 16), 4, {1, 1, 1, 0.5f});
    shine.Owner().GetTransform().SetLocalPosition({-0.2f, 0.2f, 0});
    if (!bomb_) return;
    auto effect = [&](engine::Ref<engine::ParticleSystem>& ref, const char* name, void (*preset)(ParticleEffect&)) {
        // An effect the bomb already has is kept with its own settings and place.
        if (ref) return;
        ParticleEffect& fx = EffectPresets::MakeEffect(o, name, preset);
        // The tip of the fuse: from its centre (0.3, 0.62), half its length of 0.34 along a line
        // tilted 30 degrees to the right ends near (0.385, 0.767). Moving or turning the fuse
        // means moving this point too.
        fx.Owner().GetTransform().SetLocalPosition({0.38f, 0.76f, 0});
        // Effects spray along local +z: turned to spray up the board.
        fx.Owner().GetTransform().SetLocalRotation(engine::Quat::AngleAxis(-90, {1, 0, 0}));
        ref = engine::Ref<engine::ParticleSystem>(&fx);
    };
    effect(bomb_->FuseEffect1, "FuseEffect1", &PartyEffects::Fuse);
    effect(bomb_->SmokeEffect, "SmokeEffect", &PartyEffects::Smoke);
    // The handler captures this look, so OnDestroy has to unsubscribe it before the look goes
    // away.
    sub_ = bomb_->OnExplode.Subscribe([this] { Exploded(); });
}

void BombLook::OnDestroy() {
    if (bomb_ && sub_) bomb_->OnExplode.Unsubscribe(sub_);
    sub_ = 0;
}

void BombLook::Update() {
    if (!bomb_) return;
    // The colour is kept in two places, the material's own field and its "_BaseColor" property,
    // and both are written so that they agree.
    heat_->material.color = bomb_->HeatColor();
    heat_->material.SetColor("_BaseColor", bomb_->HeatColor());
    color_->material.color = bomb_->ColorMaterialColor();
    color_->material.SetColor("_BaseColor", bomb_->ColorMaterialColor());
}

void BombLook::Exploded() {
    // The setting governs the shake alone; the blast is spawned either way.
    if (GameConf().vis_screen_shake) shakeFeedback.Play();
    // Only green and blue of this colour are used, as a tint on a fixed orange: pure green gives
    // (1, 0.8, 0.15) and pure red (1, 0.5, 0.15), so the blast stays warm whatever the bomb's
    // colour.
    const engine::Color c = bomb_ ? bomb_->MaxColor() : engine::Color{1, 0.5f, 0.1f, 1};
    // The blast lives beside the bomb, which is removed in this frame.
    OneShotEffect::Spawn(Owner().Parent(), "Explosion", Owner().GetTransform().Position(), &PartyEffects::Explosion,
                         {1, 0.5f + 0.3f * c.g, 0.15f + 0.3f * c.b, 1});
}

// ---------------------------------------------------------------------------------------------
// BaloonLook
// ---------------------------------------------------------------------------------------------

void BaloonLook::Awake() {
    balloon_ = GetComponent<Baloon>();
    // Without the rule nothing is built and `body_` stays null, which Update checks for.
    if (!balloon_) return;
    // All parts hang on the graphics object, so they drift together while the piece keeps its
    // place.
    engine::SceneObject& gfx = GraphicsOf(balloon_->GFX, Owner());
    MeshRenderer& string = AddMeshChild(gfx, "BalloonString",
                                        engine::Mesh::Line({0, -0.5f}, {0.05f, -0.95f}, 0.03f, {0.8f, 0.8f, 0.85f, 0.9f},
                                                           {0.8f, 0.8f, 0.85f, 0.2f}),
                                        1);
    (void)string;
    body_ = &AddMeshChild(gfx, "BalloonBody", Ellipse(0.36f, 0.46f, 40), 2, balloon_->ShownColor());
    AddMeshChild(gfx, "BalloonKnot", engine::Mesh::Triangle({-0.06f, -0.53f, 0}, {0.06f, -0.53f, 0}, {0, -0.44f, 0}), 2,
                 {1, 1, 1, 1});
    MeshRenderer& shine = AddMeshChild(gfx, "BalloonShine", Ellipse(0.07f, 0.12f, 16), 3, {1, 1, 1, 0.45f});
    shine.Owner().GetTransform().SetLocalPosition({-0.15f, 0.18f, 0});
    // A slow bob up and down about its place; the rule stops it while the balloon fills.
    if (&gfx != &Owner()) {
        // The drift moves the transform it sits on, so it is used only when the graphics are an
        // object apart from the piece.
        drift_ = gfx.GetComponent<SimpleEffects>();
        if (!drift_) {
            drift_ = &gfx.AddComponent<SimpleEffects>();
            // These values are for a drift added here; one that is already present keeps its own.
            // Double-sided, the shift of 0.08 makes a path of 0.16 that takes 1.6 seconds each
            // way.
            drift_->PostShift = {0, 0.08f, 0};
            drift_->PostShiftDuration = 1.6f;
            drift_->PosShiftDoubleSided = true;
        }
        // The balloon may already be still at this point, and the event subscribed below reports
        // later changes only.
        drift_->SetEnabled(balloon_->AutoMoving());
    }
    moveSub_ = balloon_->OnAutoMove.Subscribe([this](bool on) { AutoMove(on); });
    popSub_ = balloon_->OnPopped.Subscribe([this] { Popped(); });
}

void BaloonLook::OnDestroy() {
    if (!balloon_) return;
    balloon_->OnAutoMove.Unsubscribe(moveSub_);
    balloon_->OnPopped.Unsubscribe(popSub_);
    balloon_ = nullptr;
}

void BaloonLook::AutoMove(bool on) {
    if (!drift_) return;
    if (on) {
        drift_->SetEnabled(true);
        drift_->StartAutoPosShift();
        return;
    }
    // Disabling the component is not enough by itself: the drift is a tween, and it is found by
    // its target, which is the SimpleEffects component.
    drift_->SetEnabled(false);
    // Completed, so the drift ends where it would have; the rule then puts GFX back.
    engine::TweenManager::Instance().Kill(drift_, true);
}

void BaloonLook::Update() {
    if (!balloon_ || !body_) return;
    body_->material.color = balloon_->ShownColor();
    body_->material.SetColor("_BaseColor", balloon_->ShownColor());
}

void BaloonLook::Popped() {
    if (GameConf().vis_screen_shake) popFeedbacks.Play();
    const engine::Color c = balloon_ ? balloon_->ShownColor() : engine::Color::White();
    // The shreds take the colour the balloon shows at this moment; Spawn copies it into the
    // effect, so nothing refers back to the balloon afterwards.
    OneShotEffect::Spawn(Owner().Parent(), "PopEffect", Owner().GetTransform().Position(), &PartyEffects::Pop, c, 5);
}

// ---------------------------------------------------------------------------------------------
// DiscoBallLook
// ---------------------------------------------------------------------------------------------

void DiscoBallLook::Awake() {
    ball_ = GetComponent<DiscoBall>();
    if (!ball_) return;
    engine::SceneObject& vfx = GraphicsOf(ball_->DiscoBallVFX, Owner());
    AddMeshChild(vfx, "DiscoBody", engine::Mesh::Disc(0.48f, 40), 2, {0.55f, 0.57f, 0.65f, 1});
    // Mirror facets in rings, each a small bright square.
    for (int ring = 1; ring <= 2; ++ring) {
        // Ring 1 has 6 facets at radius 0.16 and ring 2 has 12 at 0.32, so the spacing along both
        // circles is the same. The half steps added to the angle make both rings start at 30
        // degrees.
        const float r = 0.16f * float(ring);
        const int n = 6 * ring;
        for (int i = 0; i < n; ++i) {
            const float a = 2 * std::numbers::pi_v<float> * (float(i) + 0.5f * float(ring)) / float(n);
            // Odd facets get a red of 1 and even ones 0.85, so neighbours differ slightly in tint.
            MeshRenderer& f = AddMeshChild(vfx, "DiscoFacet", engine::Mesh::Quad({0.1f, 0.1f}), 3,
                                           {0.85f + 0.15f * float(i % 2), 0.88f, 0.95f, 1});
            f.Owner().GetTransform().SetLocalPosition({r * std::cos(a), r * std::sin(a), 0});
        }
    }
    AddMeshChild(vfx, "DiscoRim", engine::Mesh::Ring(0.45f, 0.5f, 40), 3, {0.9f, 0.9f, 1, 1});
    if (&vfx != &Owner()) {
        sef_ = vfx.GetComponent<SimpleEffects>();
        if (!sef_) {
            sef_ = &vfx.AddComponent<SimpleEffects>();
            // The breath has to follow a duration that Update rewrites every frame. The
            // clock-driven breath reads it each time, whereas a tween would keep the one it was
            // started with.
            sef_->ScaleOnUpdate = true;
            sef_->ScaleRange = 0.12f;
        }
    }
    if (!ball_->OnEffect) {
        // Made on the piece and not on the graphics object, so the breathing scale does not reach
        // the glitter when the two are separate.
        ParticleEffect& fx = EffectPresets::MakeEffect(Owner(), "OnEffect", &PartyEffects::Disco);
        ball_->OnEffect = engine::Ref<engine::ParticleSystem>(&fx);
    }
}

void DiscoBallLook::Update() {
    // A duration of 0 halts the breath, since SimpleEffects then skips its scaling and leaves the
    // last scale in place.
    if (ball_ && sef_) sef_->ScaleDuration = ball_->ScaleDuration();
}

} // namespace Solvane

/*
 * Turns a running light sum into a lit or unlit star. Awake settles the renderer, the materials
 * and the effect that the later steps work with. In a frame with a retrace, Update clears the sum,
 * the tracer refills it through AddLight, and LateUpdate compares the result with the last
 * reported state. The comparison waits for the late pass so that it sees the finished sum, not the
 * zero Update left.
 */
#include "game/look/Star.h"

#include "game/board/GameView.h"
#include "game/look/EffectPresets.h"
#include "game/look/MeshRenderer.h"
#include "game/look/ParticleEffect.h"

#include "framework/device/AudioSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace Solvane {

void Star::Awake() {
    // The graphics come with the piece; a piece without them gets a plain star shape.
    for (MeshRenderer* m : Owner().GetComponentsInChildren<MeshRenderer>(true))
        if (&m->Owner() != &Owner()) {
            mr_ = m;
            break;
        }
    if (!mr_) {
        engine::SceneObject& gfx = engine::SceneObject::Create("GFX", &Owner());
        (void)gfx.SetParent(&Owner(), false);  // a new child: never refused
        mr_ = &gfx.AddComponent<MeshRenderer>();
        mr_->mesh = PieceMeshes::StarShape(0.32f);
        if (!GFX) GFX = engine::Ref<engine::SceneObject>(&gfx);
    }
    // OnMat decides for both materials: if it lacks a base colour, both get default colours; if it
    // has one, OffMat is left alone too.
    if (!OnMat.HasProperty("_BaseColor")) {
        OnMat.color = {1, 0.86f, 0.25f, 1};
        OnMat.SetColor("_BaseColor", OnMat.color);
        OffMat.color = {0.35f, 0.35f, 0.42f, 0.9f};
        OffMat.SetColor("_BaseColor", OffMat.color);
    }
    mr_->material = OffMat;
    if (!StarOnEffect) {
        StarOnEffect = engine::Ref<ParticleEffect>(&EffectPresets::MakeEffect(Owner(), "StarOnEffect", &EffectPresets::StarOn));
        StarOnEffect->startColor = OnMat.GetColor("_BaseColor", OnMat.color);
    }
}

void Star::Start() {
    // Our star graphics lie flat in the level plane, so the model turn a 3-D star needs is not
    // applied: the star's 2-D collider sits on this object and takes its rotation.
    engine::Transform& t = Owner().GetTransform();
    engine::Vec3 p = t.LocalPosition();
    t.SetLocalPosition({p.x, p.y, 0.5f});
}

void Star::Update() {
    if (LightSource::IsDirty() || LightSource::force_dirty) accLight_ = 0;
}

void Star::LateUpdate() {
    bool lit = State();
    // Acts on changes only, so a star that stays lit is reported once. With Threshold 0.1, two
    // beams of 0.06 sum to 0.12 and light it; losing one leaves 0.06 and unlights it.
    if (lit == prevState_ || alwaysOn_) return;
    prevState_ = lit;
    if (mr_) mr_->material = lit ? OnMat : OffMat;
    if (lit) {
        if (GameView::StarCollected) GameView::StarCollected();
    } else if (GameView::StarLost) {
        GameView::StarLost();
    }
    if (!GameView::LevelStarted) return;
    if (lit) {
        if (auto* audio = Zantic::Zanlib::AudioSystem::instance.Get()) audio->Play("star_on");
        Pulse();
        if (StarOnEffect) StarOnEffect->Play();
    } else if (StarOnEffect) {
        StarOnEffect->Stop();
        StarOnEffect->Clear();
    }
}

void Star::Pulse() {
    ++pulses_;
    engine::SceneObject* gfx = GFX.Get();
    if (!gfx) return;
    engine::Ref<engine::SceneObject> ref(gfx);
    gfx->GetTransform().SetLocalScale({1, 1, 1});
    // Two yoyo loops make one trip out and one back, so the scale ends at 1 again. The callback
    // goes through a Ref because the graphics can be destroyed while the tween runs.
    engine::Tweens::Float(1, AnimScale, AnimDuration, [ref](float s) {
        if (engine::SceneObject* o = ref.Get()) o->GetTransform().SetLocalScale({s, s, s});
    })
        .SetEase(engine::Ease::OutQuad)
        .SetLoops(2, engine::LoopType::Yoyo);
}

void Star::SetAlwaysOn() {
    if (!mr_) return;
    mr_->material = OnMat;
    alwaysOn_ = true;
}

} // namespace Solvane

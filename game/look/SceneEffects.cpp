// SceneEffects.cpp: the decorative motions, bumps, gradients, circle layout and quality switches.
#include "game/look/SceneEffects.h"

#include "game/look/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include <cmath>
#include <numbers>
#include <random>

namespace Solvane {

using engine::Quat;
using engine::Tweens;
using engine::Vec3;

namespace {

// Getters and setters of a transform's local pose, for the tweens.
auto LocalPositionOf(engine::Transform& t) {
    // Both lambdas hold a reference to the transform, so a tween using them must not outlive the
    // object; the components here kill their tweens in OnDestroy for that reason.
    return std::make_pair([&t] { return t.LocalPosition(); }, [&t](Vec3 v) { t.SetLocalPosition(v); });
}

// A fresh pattern per bump, so two bumps never shake alike.
uint32_t FreshSeed() {
    // Seeded once and shared by all bumps, so each call moves on in the same sequence.
    static std::mt19937 rng{std::random_device{}()};
    // Setting the lowest bit makes the seed odd, so it is never zero.
    return uint32_t(rng() | 1u);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// SimpleEffects
// ---------------------------------------------------------------------------------------------

void SimpleEffects::Start() {
    engine::Transform& t = Owner().GetTransform();
    startTime_ = float(engine::Time::UnscaledTime());
    if (FadeInDuration > 0) {
        if (MeshRenderer* mr = Owner().GetComponentInChildren<MeshRenderer>(true)) {
            mr->material.SetFloat("_Blend", 1);
            // Hidden at once, so that the mesh does not show at full strength before the fade's
            // first step.
            mr->material.SetFloat("_FinalAlpha", 0);
            MeshRenderer* target = mr;
            // The setting only switches the fade on: it always takes two seconds.
            Tweens::Float(0, 1, 2.0f, [target](float a) {
                target->material.SetFloat("_FinalAlpha", a);
                target->material.color.a = a;
            }).SetTarget(this);
        }
    }
    // The tween and the clock-driven breath in Update both write the local scale, so just one of
    // them may run.
    if (ScaleDuration > 0 && ScaleRange > 0 && !ScaleOnUpdate) {
        // Here the range multiplies the scale: a scale of 2 with a range of 1.1 swings between 2
        // and 2.2. The breath in Update adds the range to 1 instead, so a value suited to one mode
        // does not suit the other.
        const Vec3 to = t.LocalScale() * ScaleRange;
        Tweens::To([&t] { return t.LocalScale(); }, [&t](Vec3 v) { t.SetLocalScale(v); }, to,
                   ScaleDuration * engine::Time::TimeScale())
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetEase(ScaleEase)
            .SetTarget(this);
    }
    if (SemiRotateAngle > 0 && SemiRotateDuration > 0) StartSemiRotation(SemiRotateAngle, SemiRotateDuration);
    StartAutoPosShift();
}

void SimpleEffects::StartSemiRotation(float angle, float duration) {
    // A second start would turn the object by `angle` once more and set two tweens on one
    // rotation.
    if (semiRotateTween.IsActive()) return;
    engine::Transform& t = Owner().GetTransform();
    // The tween starts from the pose it finds, so the object is first turned to one end of the
    // swing: with 15 degrees it begins at +15 and not in the middle.
    t.SetLocalRotation(t.LocalRotation() * Quat::AngleAxis(angle, {0, 0, 1}));
    semiRotateTween = Tweens::RotateZ([&t] { return t.LocalRotation(); }, [&t](Quat q) { t.SetLocalRotation(q); },
                                      -angle, duration)
                          .SetLoops(-1, engine::LoopType::Yoyo)
                          .SetEase(engine::Ease::InOutSine)
                          .SetTarget(this);
}

void SimpleEffects::StopSemiRotation() {
    if (!semiRotateTween.IsActive()) return;
    // Killed without completing, so the rotation stays as it is. A later start adds its angle to
    // that pose.
    semiRotateTween.Kill();
    semiRotateTween = {};
}

void SimpleEffects::StartAutoPosShift() {
    if (PostShiftDuration <= 0) return;
    engine::Transform& t = Owner().GetTransform();
    auto [get, set] = LocalPositionOf(t);
    if (PosShiftLoop) {
        if (PosShiftDoubleSided) t.SetPosition(t.Position() - PostShift);
        // The double-sided drift has just been set back by one shift, so it needs two to reach the
        // other side. Under a parent without rotation or scale, a shift of 0.08 runs from 0.08
        // below the place to 0.08 above it.
        const Vec3 to = t.LocalPosition() + PostShift * (PosShiftDoubleSided ? 2.0f : 1.0f);
        Tweens::To(get, set, to, PostShiftDuration)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetEase(engine::Ease::InOutSine)
            .SetTarget(this);
        return;
    }
    // An entrance: from the shifted place to its own.
    const Vec3 home = t.LocalPosition();
    // Moved before the delay begins, so the object waits at the shifted place and not at home.
    t.SetLocalPosition(home + PostShift);
    Tweens::To(get, set, home, PostShiftDuration).SetEase(engine::Ease::InOutSine).SetDelay(Delay).SetTarget(this);
}

void SimpleEffects::Update() {
    engine::Transform& t = Owner().GetTransform();
    // Multiplied on the right, so the turn is about the axis in the object's own space, after the
    // rotation it already has.
    if (RotateSpeed != 0)
        t.SetLocalRotation(t.LocalRotation() * Quat::AngleAxis(RotateSpeed * engine::Time::DeltaTime(), RotateDir));
    if (ScaleDuration > 0 && ScaleOnUpdate) {
        // A breath from the clock: up for one duration, down for the next.
        const float since = float(engine::Time::UnscaledTime()) - startTime_;
        // Runs from 0 to 2 over two durations, and the next line folds the second half back. With
        // a duration of 2, second 5 gives 0.5 on the way up, and second 7 gives 1.5, folded to 0.5
        // on the way down.
        float u = 2 * std::fmod(since, 2 * ScaleDuration) / (2 * ScaleDuration);
        const float x = u > 1 ? 2 - u : u;
        const float a = engine::EvaluateEase(ScaleEase, x);
        // An absolute, uniform scale: a range of 0.12 breathes between 1 and 1.12, and any other
        // local scale the object had is overwritten.
        const float s = 1 + a * ScaleRange;
        t.SetLocalScale({s, s, s});
    }
}

void SimpleEffects::OnDestroy() { engine::TweenManager::Instance().Kill(this); }

// ---------------------------------------------------------------------------------------------
// Bumps
// ---------------------------------------------------------------------------------------------

void Bumpable::Start() {
    // Each bump ends at this pose, so Start must have run before the first Bump, and an object
    // moved for good afterwards returns here when bumped.
    originalPos_ = Owner().GetTransform().LocalPosition();
    originalRotation_ = Owner().GetTransform().LocalRotation();
}

engine::Task<void> Bumpable::Bump() {
    // Completing the old shake, not just stopping it, puts the pose back, so the new one starts
    // from rest and quick bumps do not add up.
    engine::TweenManager::Instance().Kill(this, true);
    engine::Transform& t = Owner().GetTransform();
    const Quat rot0 = originalRotation_;
    const Vec3 pos0 = originalPos_;
    // The rotation shakes about z and is put back exactly when it ends; the position shakes in
    // the plane (strength in the object's units: pixels on an interface element).
    auto rotation = Tweens::Shake([&t] { return t.LocalEulerAngles(); }, [&t](Vec3 e) { t.SetLocalEulerAngles(e); },
                                  Vec3{0, 0, BumpStrength}, BumpDuration, 1, FreshSeed())
                        .SetTarget(this)
                        .OnComplete([&t, rot0] { t.SetLocalRotation(rot0); });
    auto [get, set] = LocalPositionOf(t);
    auto position = Tweens::Shake(get, set, Vec3{BumpStrength, BumpStrength, 0}, BumpDuration, 1, FreshSeed())
                        .SetTarget(this)
                        .OnComplete([&t, pos0] { t.SetLocalPosition(pos0); });
    // The two shakes last equally long, but both are awaited so that the task resolves only after
    // both poses have been restored.
    co_await rotation;
    co_await position;
}

void Bumpable::OnDestroy() { engine::TweenManager::Instance().Kill(this); }

void Bumpable2::Bump() {
    // Must come before the pose is read below. This bump returns to the pose it finds, not to one
    // stored at start, so a pose read in the middle of a shake would become the new resting place.
    engine::TweenManager::Instance().Kill(this, true);
    engine::Transform& t = Owner().GetTransform();
    const Vec3 euler0 = t.LocalEulerAngles();
    const Vec3 pos0 = t.LocalPosition();
    if (rot_duration > 0)
        Tweens::Shake([&t] { return t.LocalEulerAngles(); }, [&t](Vec3 e) { t.SetLocalEulerAngles(e); }, rot_strength,
                      rot_duration, rot_vibrato, FreshSeed())
            .SetTarget(this)
            .OnComplete([&t, euler0] { t.SetLocalEulerAngles(euler0); });
    // With the default strength of zero no position tween is made, so the position is not written
    // at all and other code may move the object during the bump.
    if (pos_duration > 0 && (pos_strength.x != 0 || pos_strength.y != 0 || pos_strength.z != 0)) {
        auto [get, set] = LocalPositionOf(t);
        Tweens::Shake(get, set, pos_strength, pos_duration, pos_vibrato, FreshSeed())
            .SetTarget(this)
            .OnComplete([&t, pos0] { t.SetLocalPosition(pos0); });
    }
}

void Bumpable2::OnDestroy() { engine::TweenManager::Instance().Kill(this); }

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------

void GradientQuad::Start() {
    // A quad assigned beforehand is kept.
    if (!mf) mf = Owner().GetComponent<MeshRenderer>();
    Apply();
}

void GradientQuad::UpdateColor(engine::Color top, engine::Color bottom) {
    // Lets a caller pass its colours every frame at no cost while they stay the same. It compares
    // with the stored fields, so a field written directly does not show until something else
    // recolours the mesh.
    if (top == colorTop && bottom == colorBottom) return;
    colorTop = top;
    colorBottom = bottom;
    Apply();
}

void GradientQuad::SetTransition(float value) {
    // The value stays set, so later calls of UpdateColor go on blending from the "From" colours.
    Transition = value;
    Apply();
}

void GradientQuad::Apply() {
    // Without a quad of at least four vertices the colours are only stored; Start applies them
    // once the quad is found.
    if (!mf || mf->mesh.vertices.size() < 4) return;
    engine::Color top = colorTop, bottom = colorBottom;
    // Tests whether a value is present, not whether it is nonzero: 0 shows the "From" colours and
    // 1 the target colours.
    if (Transition) {
        top = engine::Lerp(FromTop, colorTop, *Transition);
        bottom = engine::Lerp(FromBottom, colorBottom, *Transition);
    }
    auto& v = mf->mesh.vertices;
    v[0].color = bottom;
    v[1].color = bottom;
    v[2].color = top;
    v[3].color = top;
}

engine::Color GradientAnimEffect::Evaluate(const std::vector<engine::ColorKey>& grad, float t) {
    if (grad.empty()) return engine::Color::White();
    if (t <= grad.front().t) return grad.front().color;
    for (size_t i = 0; i + 1 < grad.size(); ++i) {
        const engine::ColorKey& a = grad[i];
        const engine::ColorKey& b = grad[i + 1];
        // With sorted keys, t is above a.t here because earlier keys were passed: t = 0.3 between
        // keys at 0.2 and 0.6 blends by 0.25. Two keys at the same t make a hard step, the earlier
        // colour holding up to and at t and the later one starting just after. The check also
        // rules out a division by zero.
        if (t <= b.t) return b.t > a.t ? engine::Lerp(a.color, b.color, (t - a.t) / (b.t - a.t)) : b.color;
    }
    return grad.back().color;
}

void GradientAnimEffect::Start() {
    if (!image) image = Owner().GetComponent<engine::ui::Image>();
    if (!text) text = Owner().GetComponent<engine::ui::Text>();
}

void GradientAnimEffect::Update() {
    // Kept in double so that the fraction stays fine when the clock has run for a long time.
    const double cycles = engine::Time::UnscaledTime() * double(Speed);
    // Taking the floor keeps the fraction in range for a negative Speed as well: -0.25 cycles
    // becomes 0.75, so the gradient runs backwards.
    const engine::Color c = Evaluate(Grad, float(cycles - std::floor(cycles)));
    if (image) image->color = c;
    if (text) text->color = c;
}

void Wire::OnEnable() {
    if (!mr) mr = Owner().GetComponentInChildren<MeshRenderer>(true);
    if (!mr) return;
    // An id outside the valid colours gives white and is not looked up.
    const engine::Color c = IsValidColorId(ColorId) ? Colors::GetByID(ColorId) : engine::Color::White();
    mr->material.SetColor("_BaseColor", c);
    mr->material.color = c;
}

// ---------------------------------------------------------------------------------------------
// Layout and quality
// ---------------------------------------------------------------------------------------------

void ChildrenInCircle::Arrange() {
    const std::vector<engine::SceneObject*> children = Owner().Children();
    const size_t n = children.size();
    if (n == 0) return;
    const Vec3 at = Owner().GetTransform().Position();
    for (size_t i = 0; i < n; ++i) {
        // With sine for x and cosine for y, child 0 sits at the top when Offset is 0 and the rest
        // follow clockwise: four children land at top, right, bottom and left.
        const float theta = (float(i) * 360.0f / float(n) + Offset) * std::numbers::pi_v<float> / 180.0f;
        children[i]->GetTransform().SetPosition(at + Vec3{Radius * std::sin(theta), Radius * std::cos(theta), at.z});
    }
}

bool SwitchQuality::SetRenderPipeline(int level) { return engine::RenderPipeline::SetQuality(level); }

void SwitchQuality::SetPostProcessingState(bool enabled) { engine::RenderPipeline::SetPostProcessing(enabled); }

void SwitchQuality::ApplyBloom(bool bloom) {
    // Both levels used below lie within 1 to 4, which is why the result of the switch is ignored.
    SetPostProcessingState(bloom);
    (void)SetRenderPipeline(bloom ? 3 : 2);
}

} // namespace Solvane

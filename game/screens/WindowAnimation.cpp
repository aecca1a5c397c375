/*
 * Animates windows, their parts and labels by placing them at a start value at once and then
 * tweening towards the resting one. For a window, the resting alpha, scale and height are captured
 * before the first entrance changes them, and later entrances and exits are computed from those
 * records rather than from wherever the last motion stopped. Entrance and exit share one busy flag
 * and one tween list. The tweens hold Refs and test them on each access, so an object destroyed in
 * mid-motion is skipped.
 */
#include "game/screens/WindowAnimation.h"

#include "engine/async/Scheduler.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/TweenExtensions.h"

#include <cmath>

namespace Solvane {

using engine::Ref;
using engine::SceneObject;
using Zantic::Zanlib::TweenExtensions;

namespace {

// Converts seconds to whole milliseconds, so 0.25 gives 250. Negative, infinite and NaN durations
// give 0.
int64_t Millis(float seconds) { return std::isfinite(seconds) && seconds > 0 ? int64_t(seconds * 1000) : 0; }

engine::Tween AlphaTween(Ref<engine::ui::CanvasGroup> g, float from, float to, float d, engine::Ease e) {
    if (g) g->alpha = from;
    return engine::Tweens::To([g] { return g ? g->alpha : 0.0f; }, [g](float a) { if (g) g->alpha = a; }, to, d).SetEase(e);
}

// An empty `from` leaves the current alpha as the starting point, which lets an exit continue
// without a jump.
engine::Tween ImageAlphaTween(Ref<engine::ui::Image> img, std::optional<float> from, float to, float d, engine::Ease e) {
    if (img && from) img->color.a = *from;
    return engine::Tweens::To([img] { return img ? img->color.a : 0.0f; }, [img](float a) { if (img) img->color.a = a; }, to, d)
        .SetEase(e);
}

engine::Tween ScaleYTween(Ref<SceneObject> o, std::optional<float> from, float to, float d, engine::Ease e) {
    if (o && from) {
        engine::Vec3 s = o->GetTransform().LocalScale();
        s.y = *from;
        o->GetTransform().SetLocalScale(s);
    }
    // The setter reads the scale again at each step and replaces only y, so changes made to x or z
    // meanwhile survive.
    return engine::Tweens::To([o] { return o ? o->GetTransform().LocalScale().y : 0.0f; },
                              [o](float y) {
                                  if (!o) return;
                                  engine::Vec3 s = o->GetTransform().LocalScale();
                                  s.y = y;
                                  o->GetTransform().SetLocalScale(s);
                              },
                              to, d)
        .SetEase(e);
}

engine::Tween WorldYTween(Ref<SceneObject> o, std::optional<float> from, float to, float d, engine::Ease e) {
    // One setter serves both the immediate jump to `from` and the tween's steps; x and z are kept
    // as they are.
    auto set = [o](float y) {
        if (!o) return;
        engine::Vec3 p = TweenExtensions::WorldPositionOf(*o);
        p.y = y;
        TweenExtensions::SetWorldPositionOf(*o, p);
    };
    if (from) set(*from);
    return engine::Tweens::To([o] { return o ? TweenExtensions::WorldPositionOf(*o).y : 0.0f; }, set, to, d).SetEase(e);
}

} // namespace

// ---------------------------------------------------------------- WindowAnimation

void WindowAnimation::Awake() {
    // Must be read before an entrance sets the background's alpha to 0, or the fade would end at
    // 0. Without a background the value is 1.
    backAlpha = Background ? Background->color.a : 1.0f;
    if (Target) targetOrigScale = Target->GetTransform().LocalScale();
}

void WindowAnimation::OnEnable() {
    if (!Target) Target = Ref<SceneObject>(&Owner());
    // Not settled for a target set after creation: its scale at the first activation is its rest.
    if (!targetOrigScale) targetOrigScale = Target->GetTransform().LocalScale();
    // Recorded once only, because an exit with vertical motion leaves the target below its rest;
    // reading it again at the next activation would move the window further down each time.
    if (!yPos) yPos = TweenExtensions::WorldPositionOf(*Target).y;
    (void)AnimateIn();
}

engine::Task<void> WindowAnimation::AnimateIn() {
    if (!Enabled() || animating) co_return;
    animating = true;
    Ref<WindowAnimation> self(this);
    tweens_.clear();
    const float d = InDuration;
    if (Background) tweens_.push_back(ImageAlphaTween(Background, 0.0f, backAlpha, d, FadeEaseIn));
    Ref<SceneObject> target = Target;
    if (target)
        if (auto* g = target->GetComponent<engine::ui::CanvasGroup>())
            tweens_.push_back(AlphaTween(Ref<engine::ui::CanvasGroup>(g), 0, 1, d, FadeEaseIn));
    // With a rest scale of 1 and an amount of 1.3, the target starts at 1.3 and shrinks to 1.
    if (target && VerticalStretch && targetOrigScale)
        tweens_.push_back(ScaleYTween(target, StrechAmount * targetOrigScale->y, targetOrigScale->y, d, StrechEaseIn));
    // With a resting y of 500 and an amount of 400, the target starts at 900 and drops to 500.
    if (target && VerticalMotion && yPos) tweens_.push_back(WorldYTween(target, *yPos + MotionAmount, *yPos, d, MotionEaseIn));
    co_await engine::DelayRealtime(Millis(d));
    // The component can be destroyed during the wait, so the flag is reached through the Ref.
    if (self) self->animating = false;
}

engine::Task<void> WindowAnimation::AnimateOut() {
    if (!Enabled() || animating) co_return;
    animating = true;
    Ref<WindowAnimation> self(this);
    tweens_.clear();
    const float d = OutDuration;
    if (Background) tweens_.push_back(ImageAlphaTween(Background, std::nullopt, 0, d, FadeEaseOut));
    // Close can be called before an activation has filled in Target, hence the fallback to the own
    // object.
    Ref<SceneObject> target = Target ? Target : Ref<SceneObject>(&Owner());
    if (auto* g = target->GetComponent<engine::ui::CanvasGroup>()) {
        Ref<engine::ui::CanvasGroup> gr(g);
        tweens_.push_back(AlphaTween(gr, g->alpha, 0, d, FadeEaseOut));
    }
    if (VerticalStretch && targetOrigScale)
        tweens_.push_back(ScaleYTween(target, std::nullopt, StrechAmount * targetOrigScale->y, d, StrechEaseOut));
    // Continues from the current height to below the rest: with a resting y of 500 and an amount
    // of 400 it ends at 100.
    if (VerticalMotion && yPos) tweens_.push_back(WorldYTween(target, std::nullopt, *yPos - MotionAmount, d, MotionEaseOut));
    co_await engine::DelayRealtime(Millis(d));
    if (self) self->animating = false;
}

// A disabled component, or one already animating, makes AnimateOut return without waiting, and the
// window is still deactivated.
engine::Task<void> WindowAnimation::Close() {
    Ref<WindowAnimation> self(this);
    co_await AnimateOut();
    if (self) self->Owner().SetActive(false);
}

// ---------------------------------------------------------------- WindowPartsAnim

void WindowPartsAnim::OnEnable() {
    // Ends the previous run first, so that two sequences never drive the same parts.
    s.Kill(false);
    s = engine::Tweens::NewSequence();
    s.SetUpdate(true);
    // Keeps the rests already recorded. They are matched to parts by index, so reordering Parts
    // after an activation would give parts each other's positions.
    rests_.resize(Parts.size());
    for (size_t i = 0; i < Parts.size(); ++i) {
        const WindowPart& part = Parts[i];
        engine::ui::RectTransform* target = part.Target.Get();
        if (!target) continue;
        const float dur = part.Dur >= 0 ? part.Dur : DefaultDuration;
        const engine::Ease ease = part.Ease != engine::Ease::Unset ? part.Ease : DefaultEase;
        Ref<engine::ui::RectTransform> t(target);
        engine::Sequence sub = engine::Tweens::NewSequence();
        sub.AppendInterval(std::max(0.0f, part.Pre));
        if (part.Type == WindowAnimType::ScaleIn) {
            SceneObject* o = &target->Owner();
            Ref<SceneObject> obj(o);
            // Zeroed now rather than when its tween begins, so a part waiting for its turn stays
            // invisible. It grows to a scale of 1 on all axes, whatever scale it had before.
            o->GetTransform().SetLocalScale({0, 0, 0});
            sub.Append(engine::Tweens::To([obj] { return obj ? obj->GetTransform().LocalScale() : engine::Vec3{}; },
                                          [obj](engine::Vec3 v) { if (obj) obj->GetTransform().SetLocalScale(v); },
                                          engine::Vec3{1, 1, 1}, dur)
                           .SetEase(ease));
        } else if (part.Type != WindowAnimType::FadeIn) {
            // Points to the side the part comes from, with FromRight as the default. FromTop with
            // an Amount of 200 and a rest of (0, 50) starts at (0, 250).
            engine::Vec2 dir{1, 0};
            if (part.Type == WindowAnimType::FromLeft) dir = {-1, 0};
            if (part.Type == WindowAnimType::FromTop) dir = {0, 1};
            if (part.Type == WindowAnimType::FromBottom) dir = {0, -1};
            if (!rests_[i]) rests_[i] = target->anchoredPosition;
            const engine::Vec2 rest = *rests_[i];
            target->anchoredPosition = rest + dir * part.Amount;
            sub.Append(engine::Tweens::To([t] { return t ? t->anchoredPosition : engine::Vec2{}; },
                                          [t](engine::Vec2 p) { if (t) t->anchoredPosition = p; }, rest, dur)
                           .SetEase(ease));
        }
        sub.AppendInterval(std::max(0.0f, part.Post));
        // Appended parts wait for the whole of the one before, Post included: after Pre 0.1, Dur
        // 0.5 and Post 0.2 the next begins at 0.8 seconds. Joined parts share one start, so Pre
        // alone staggers them.
        if (Parallel) s.Join(sub);
        else s.Append(sub);
    }
}

// ---------------------------------------------------------------- TextEffects

void TextEffects::Start() {
    auto* text = Owner().GetComponent<engine::ui::Text>();
    // Written as a negated test so that a NaN duration also counts as no fade; the label then
    // keeps its own alpha.
    if (!text || !(FadeInDuration > 0)) return;
    // Hides the label for the length of the delay too. The fade ends at full opacity, not at the
    // alpha the label had before.
    text->color.a = 0;
    Ref<engine::ui::Text> t(text);
    engine::Tweens::To([t] { return t ? t->color.a : 0.0f; }, [t](float a) { if (t) t->color.a = a; }, 1.0f, FadeInDuration)
        .SetDelay(std::max(0.0f, Delay))
        .SetEase(engine::Ease::InOutSine);
}

} // namespace Solvane

/*
 * Drives fades, fly-overs and punches through tweens whose getters and setters check a Ref to the
 * object, so one destroyed midway is no longer touched. The component overload of SetActiveFade
 * hands on to the scene-object one, which looks up the canvas group and hands on to the group
 * overload, where the sequence is built. After an await the result is read from a Ref, so a
 * destroyed object yields null instead of a dangling pointer. Effects has its own fade, which
 * gives nothing to wait for.
 */
#include "framework/ui/TweenExtensions.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Zantic::Zanlib {

using engine::Ref;
using engine::SceneObject;
using engine::ui::CanvasGroup;

namespace {

// An alpha tween of the group that stops touching it once it is gone.
engine::Tween AlphaTo(Ref<CanvasGroup> g, float end, float duration) {
    return engine::Tweens::To([g] { return g ? g->alpha : 0.0f; },
                              [g](float a) { if (g) g->alpha = a; }, end, std::max(0.0f, duration))
        .SetTarget(g.Get());
}

} // namespace

// A UI object takes x and y from its rect but z from its transform.
engine::Vec3 TweenExtensions::WorldPositionOf(const SceneObject& object) {
    if (const auto* r = engine::ui::RectOf(object)) return engine::Vec3(r->WorldPosition(), object.GetTransform().Position().z);
    return object.GetTransform().Position();
}

// Only x and y reach a UI object; z is dropped, so a fly-over's destination z matters just for
// objects without a rect.
void TweenExtensions::SetWorldPositionOf(SceneObject& object, engine::Vec3 position) {
    if (auto* r = engine::ui::RectOf(object)) {
        r->SetWorldPosition(position.XY());
        return;
    }
    object.GetTransform().SetPosition(position);
}

// ---------------------------------------------------------------- fades

engine::Task<CanvasGroup*> TweenExtensions::SetActiveFade(CanvasGroup* group, bool newActiveState, float duration,
                                                          float delay) {
    if (!group) co_return nullptr;
    Ref<CanvasGroup> g(group);
    // Held for the hiding callback, which runs after the fade, when the owner may already be gone.
    Ref<SceneObject> owner(&group->Owner());
    // Declared outside the block so that the await needs only this task, after the sequence handle
    // is released.
    engine::Task<void> done;
    {
        // The sequence handle must not live across the await: the sequence owns this frame's
        // resumption, so a frame holding the sequence would keep both alive when the tween
        // manager drops it unfinished at exit.
        engine::Sequence seq = engine::Tweens::NewSequence();
        // Activation comes before the delay, so a shown object is active but invisible while it
        // waits. With delay 0.5 and duration 1 it starts to appear at 0.5 s and is opaque at 1.5
        // s.
        if (newActiveState) {
            owner->SetActive(true);
            group->alpha = 0;
            seq.AppendInterval(std::max(0.0f, delay)).Append(AlphaTo(g, 1, duration));
        } else {
            group->alpha = 1;
            seq.AppendInterval(std::max(0.0f, delay)).Append(AlphaTo(g, 0, duration)).AppendCallback([owner] {
                if (owner) owner->SetActive(false);
            });
        }
        seq.SetUpdate(true).SetTarget(group);
        done = seq.AwaitCompletion();
    }
    co_await done;
    co_return g.Get();
}

engine::Task<SceneObject*> TweenExtensions::SetActiveFade(SceneObject* object, bool active, float duration) {
    if (!object) co_return nullptr;
    Ref<SceneObject> o(object);
    if (auto* g = object->GetComponent<CanvasGroup>()) co_await SetActiveFade(g, active, duration, 0);
    co_return o.Get();
}

engine::Task<engine::Component*> TweenExtensions::SetActiveFade(engine::Component* component, bool active, float duration) {
    if (!component) co_return nullptr;
    Ref<engine::Component> c(component);
    co_await SetActiveFade(&component->Owner(), active, duration);
    co_return c.Get();
}

engine::Task<SceneObject*> TweenExtensions::FadeIn(SceneObject* object, float duration) {
    return SetActiveFade(object, true, duration);
}

// Goes straight to the group overload because the scene-object one fixes the delay at 0 and would
// lose it.
engine::Task<engine::Component*> TweenExtensions::FadeIn(engine::Component* component, float duration, float delay) {
    if (!component) co_return nullptr;
    Ref<engine::Component> c(component);
    if (auto* g = component->Owner().GetComponent<CanvasGroup>()) co_await SetActiveFade(g, true, duration, delay);
    co_return c.Get();
}

engine::Task<SceneObject*> TweenExtensions::FadeOut(SceneObject* object, float duration) {
    return SetActiveFade(object, false, duration);
}

engine::Task<engine::Component*> TweenExtensions::FadeOut(engine::Component* component, float duration) {
    return SetActiveFade(component, false, duration);
}

void Effects::SetActiveFade(SceneObject* canvas, bool active, float duration) {
    if (!canvas) return;
    auto* group = canvas->GetComponent<CanvasGroup>();
    // Activation comes before the group check, so an object without a group still switches on or
    // off here, at once.
    if (active) canvas->SetActive(true);
    if (!group) {
        if (!active) canvas->SetActive(false);
        return;
    }
    Ref<CanvasGroup> g(group);
    Ref<SceneObject> o(canvas);
    group->alpha = active ? 0.0f : 1.0f;
    engine::Tween t = AlphaTo(g, active ? 1.0f : 0.0f, duration);
    if (!active) t.OnComplete([o] { if (o) o->SetActive(false); });
}

// ---------------------------------------------------------------- motion

engine::Sequence TweenExtensions::FlyOverTween(SceneObject* object, engine::Vec3 destinationPos, float maxScale,
                                               float duration, bool destroyOnEnd) {
    if (!object) return {};
    Ref<SceneObject> o(object);
    // The starting scale is both the base of the peak and the value returned to. With scale 1,
    // maxScale 2 and duration 3 it grows to 2 by 1.5 s and is back at 1 by 3 s.
    const engine::Vec3 s = object->GetTransform().LocalScale();
    auto getScale = [o] { return o ? o->GetTransform().LocalScale() : engine::Vec3{}; };
    auto setScale = [o](engine::Vec3 v) { if (o) o->GetTransform().SetLocalScale(v); };
    auto getPos = [o] { return o ? WorldPositionOf(*o) : engine::Vec3{}; };
    auto setPos = [o](engine::Vec3 v) { if (o) SetWorldPositionOf(*o, v); };
    const float half = std::max(0.0f, duration) * 0.5f;
    engine::Sequence seq = engine::Tweens::NewSequence();
    // The two scale tweens follow each other, while Insert at 0 runs the move beside them over the
    // full duration; appended, it would start only after the scaling.
    seq.Append(engine::Tweens::To(getScale, setScale, s * maxScale, half).SetEase(engine::Ease::InQuint))
        .Append(engine::Tweens::To(getScale, setScale, s, half).SetEase(engine::Ease::OutQuint))
        .Insert(0, engine::Tweens::To(getPos, setPos, destinationPos, std::max(0.0f, duration)).SetEase(engine::Ease::InQuint));
    if (destroyOnEnd) seq.OnComplete([o] { if (o) engine::Destroy(o.Get()); });
    seq.SetTarget(object);
    return seq;
}

engine::Task<SceneObject*> TweenExtensions::FlyOver(SceneObject* object, engine::Vec3 destinationPos, float maxScale,
                                                    float duration, bool destroyOnEnd) {
    if (!object) co_return nullptr;
    Ref<SceneObject> o(object);
    co_await GetAwaiter(FlyOverTween(object, destinationPos, maxScale, duration, destroyOnEnd));
    co_return o.Get();
}

void TweenExtensions::PunchScale(SceneObject* object, float punchScale, float duration) {
    if (!object) return;
    Ref<SceneObject> o(object);
    // The punch is relative to the present scale: at scale 2 a punchScale of 0.1 gives a punch of
    // 0.2.
    const engine::Vec3 s = object->GetTransform().LocalScale();
    engine::Tweens::Punch([o] { return o ? o->GetTransform().LocalScale() : engine::Vec3{}; },
                          [o](engine::Vec3 v) { if (o) o->GetTransform().SetLocalScale(v); }, s * punchScale,
                          std::max(0.0f, duration), 10, 1)
        .SetTarget(object);
}

engine::Task<void> TweenExtensions::GetAwaiter(const engine::Tween& tween) { return tween.AwaitCompletion(); }

} // namespace Zantic::Zanlib

/*
 * Builds the screens' tweens from pairs of small getter and setter functions, one pair for each
 * animated value. The public functions hand their pair to Guarded, which adds the check that the
 * component still lives, and Targeted then sets the target and the unscaled update. The pairs are
 * plain function pointers, so their lambdas cannot capture anything.
 */
#include "game/screens/ScreenTweens.h"

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Solvane::ScreenTweens {

using engine::Tweens;

namespace {

engine::Tween Targeted(engine::Tween t, const void* target) {
    t.SetTarget(target).SetUpdate(true);
    return t;
}

// A float of a component, read and written only while the component lives: a tween that
// outlives its screen (a scene unloaded mid-sequence) then changes nothing.
template <typename C>
engine::Tween Guarded(C& target, float (*get)(C&), void (*set)(C&, float), float to, float duration) {
    // Both closures share this Ref. Once the component is gone the getter yields 0, which reaches
    // nothing because the setter tests the same Ref.
    engine::Ref<C> ref(&target);
    return Targeted(Tweens::To([ref, get] { return ref ? get(*ref.Get()) : 0.0f; },
                               [ref, set](float v) {
                                   if (ref) set(*ref.Get(), v);
                               },
                               to, duration),
                    &target);
}

} // namespace

engine::Tween Alpha(engine::ui::Graphic& graphic, float to, float duration) {
    // The template argument is spelled out because a lambda converts to a function pointer only
    // when the parameter type is already known.
    return Guarded<engine::ui::Graphic>(
        graphic, [](engine::ui::Graphic& g) { return g.color.a; }, [](engine::ui::Graphic& g, float a) { g.color.a = a; }, to,
        duration);
}

engine::Tween Alpha(engine::ui::CanvasGroup& group, float to, float duration) {
    return Guarded<engine::ui::CanvasGroup>(
        group, [](engine::ui::CanvasGroup& g) { return g.alpha; }, [](engine::ui::CanvasGroup& g, float a) { g.alpha = a; }, to,
        duration);
}

engine::Tween Fill(engine::ui::Image& image, float to, float duration) {
    return Guarded<engine::ui::Image>(
        image, [](engine::ui::Image& i) { return i.fillAmount; }, [](engine::ui::Image& i, float f) { i.fillAmount = f; }, to,
        duration);
}

engine::Tween Scale(engine::ui::RectTransform& rect, float to, float duration) {
    // Only x is read, but x and y are both written: a node at (2, 1) starts from 2 on both axes. z
    // keeps its value.
    return Guarded<engine::ui::RectTransform>(
        rect, [](engine::ui::RectTransform& r) { return r.Owner().GetTransform().LocalScale().x; },
        [](engine::ui::RectTransform& r, float s) {
            engine::Transform& t = r.Owner().GetTransform();
            t.SetLocalScale({s, s, t.LocalScale().z});
        },
        to, duration);
}

engine::Tween ScaleX(engine::ui::RectTransform& rect, float to, float duration) {
    return Guarded<engine::ui::RectTransform>(
        rect, [](engine::ui::RectTransform& r) { return r.Owner().GetTransform().LocalScale().x; },
        [](engine::ui::RectTransform& r, float s) {
            engine::Transform& t = r.Owner().GetTransform();
            // Reading the scale at each write keeps changes made to y and z while the tween runs.
            engine::Vec3 v = t.LocalScale();
            t.SetLocalScale({s, v.y, v.z});
        },
        to, duration);
}

engine::Tween MoveX(engine::ui::RectTransform& rect, float to, float duration) {
    return Guarded<engine::ui::RectTransform>(
        rect, [](engine::ui::RectTransform& r) { return r.anchoredPosition.x; },
        [](engine::ui::RectTransform& r, float x) { r.anchoredPosition.x = x; }, to, duration);
}

} // namespace Solvane::ScreenTweens

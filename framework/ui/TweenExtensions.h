// TweenExtensions.h: awaitable fades of canvas groups, fly-overs, punches and awaiting a tween.
//
// Fades run on unscaled time. Showing activates the group's object, sets its alpha to 0 at once
// and, after `delay`, tweens it to 1; hiding sets it to 1 at once, tweens it to 0 after `delay`
// and then deactivates the object. The wrappers given no object yield none at once; one whose
// object has no canvas group changes nothing and yields the object. Every await here completes
// when its tween completes and also when it is killed (the object destroyed, a kill-all), so no
// caller waits for ever. UI objects move in screen space (their RectTransform), others in the
// world. Main thread.
#pragma once

#include "engine/async/Task.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"

namespace engine {
class Component;
class SceneObject;
}
namespace engine::ui {
class CanvasGroup;
}

namespace Zantic::Zanlib {

struct TweenExtensions {
    static engine::Task<engine::ui::CanvasGroup*> SetActiveFade(engine::ui::CanvasGroup* group, bool newActiveState,
                                                                 float duration, float delay = 0);
    static engine::Task<engine::SceneObject*> SetActiveFade(engine::SceneObject* object, bool active, float duration);
    static engine::Task<engine::Component*> SetActiveFade(engine::Component* component, bool active, float duration);
    static engine::Task<engine::SceneObject*> FadeIn(engine::SceneObject* object, float duration);
    static engine::Task<engine::Component*> FadeIn(engine::Component* component, float duration, float delay = 0);
    static engine::Task<engine::SceneObject*> FadeOut(engine::SceneObject* object, float duration);
    static engine::Task<engine::Component*> FadeOut(engine::Component* component, float duration);

    // Scales up to maxScale and back (in-quint, then out-quint) while moving to the world point
    // `destinationPos` (in-quint); started and returned, empty without an object.
    static engine::Sequence FlyOverTween(engine::SceneObject* object, engine::Vec3 destinationPos, float maxScale = 2,
                                         float duration = 3, bool destroyOnEnd = false);
    static engine::Task<engine::SceneObject*> FlyOver(engine::SceneObject* object, engine::Vec3 destinationPos,
                                                      float maxScale = 2, float duration = 3, bool destroyOnEnd = false);
    // Punches the scale by its local scale times punchScale (vibrato 10, elasticity 1).
    static void PunchScale(engine::SceneObject* object, float punchScale = 0.1f, float duration = 0.5f);
    // Completes when the tween completes or is killed; other callbacks on it are kept.
    static engine::Task<void> GetAwaiter(const engine::Tween& tween);

    // An object's place in its space: screen pixels (y up) for a UI object, the world otherwise.
    static engine::Vec3 WorldPositionOf(const engine::SceneObject& object);
    static void SetWorldPositionOf(engine::SceneObject& object, engine::Vec3 position);
};

// The older, not awaitable fade of a canvas's group.
struct Effects {
    static void SetActiveFade(engine::SceneObject* canvas, bool active, float duration);
};

} // namespace Zantic::Zanlib

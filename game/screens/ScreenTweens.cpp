#include "game/screens/ScreenTweens.h"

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
} // namespace

engine::Tween Alpha(engine::ui::Graphic& graphic, float to, float duration) {
    engine::ui::Graphic* g = &graphic;
    return Targeted(Tweens::To([g] { return g->color.a; }, [g](float a) { g->color.a = a; }, to, duration), g);
}

engine::Tween Alpha(engine::ui::CanvasGroup& group, float to, float duration) {
    engine::ui::CanvasGroup* g = &group;
    return Targeted(Tweens::To([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, to, duration), g);
}

engine::Tween Fill(engine::ui::Image& image, float to, float duration) {
    engine::ui::Image* i = &image;
    return Targeted(Tweens::To([i] { return i->fillAmount; }, [i](float f) { i->fillAmount = f; }, to, duration), i);
}

engine::Tween Scale(engine::ui::RectTransform& rect, float to, float duration) {
    engine::Transform* t = &rect.Owner().GetTransform();
    return Targeted(Tweens::To([t] { return t->LocalScale().x; },
                               [t](float s) { t->SetLocalScale({s, s, t->LocalScale().z}); }, to, duration),
                    &rect);
}

engine::Tween ScaleX(engine::ui::RectTransform& rect, float to, float duration) {
    engine::Transform* t = &rect.Owner().GetTransform();
    return Targeted(Tweens::To([t] { return t->LocalScale().x; },
                               [t](float s) {
                                   engine::Vec3 v = t->LocalScale();
                                   t->SetLocalScale({s, v.y, v.z});
                               },
                               to, duration),
                    &rect);
}

engine::Tween MoveX(engine::ui::RectTransform& rect, float to, float duration) {
    engine::ui::RectTransform* r = &rect;
    return Targeted(Tweens::To([r] { return r->anchoredPosition.x; }, [r](float x) { r->anchoredPosition.x = x; }, to,
                               duration),
                    r);
}

} // namespace Solvane::ScreenTweens

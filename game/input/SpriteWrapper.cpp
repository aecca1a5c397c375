/*
 * Fades one picture by tweening its material alpha, one tween at a time.
 */
#include "game/input/SpriteWrapper.h"

#include "game/look/MeshRenderer.h"

#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

namespace Solvane {

SpriteWrapper::SpriteWrapper(MeshRenderer* item) : SpriteItem(item) {}

float SpriteWrapper::Alpha() const {
    MeshRenderer* r = SpriteItem.Get();
    return r ? r->material.color.a : 0.0f;
}

void SpriteWrapper::SetVisibility(bool shown, float alpha, float duration) {
    tween.Kill();
    MeshRenderer* r = SpriteItem.Get();
    if (!r) return;
    const int64_t frame = engine::Time::FrameCount();
    if (r->material.color.a < 0.00001f) lastFrameItemWasHidden = frame;
    // A hide in the frame where the picture was found below 0.00001 needs no fade, even if a show
    // came first in that frame.
    if (!shown && lastFrameItemWasHidden == frame) {
        r->material.color.a = 0;
        return;
    }
    // The callbacks copy the reference and not `this`, so a running fade does not depend on the
    // wrapper's address.
    engine::Ref<MeshRenderer> item = SpriteItem;
    tween = engine::Tweens::To(
        [item] { MeshRenderer* m = item.Get(); return m ? m->material.color.a : 0.0f; },
        [item](float a) {
            if (MeshRenderer* m = item.Get()) m->material.color.a = a;
        },
        shown ? alpha : 0.0f, duration);
}

} // namespace Solvane

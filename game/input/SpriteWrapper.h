// SpriteWrapper.h: one gizmo or hint picture of a ruler and its fade.
//
// SetVisibility fades the picture's alpha (its colour kept) to the ruler's shown alpha or to 0
// over the ruler's fade time, from wherever it stands: a picture hidden and shown again while
// it fades goes back from its current alpha. A picture that is already invisible in the frame
// it is hidden again is set to alpha 0 at once. The picture is a mesh renderer whose material
// tint carries the alpha. Main thread.
#pragma once

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

#include <cstdint>

namespace Solvane {

class MeshRenderer;

class SpriteWrapper {
public:
    SpriteWrapper() = default;
    explicit SpriteWrapper(MeshRenderer* item);

    engine::Ref<MeshRenderer> SpriteItem;  // the picture (none: nothing to fade)
    int64_t lastFrameItemWasHidden = -1;   // the frame it was last found invisible
    engine::Tween tween;                   // the running fade, or none

    // Fades to `alpha` when shown, else to 0, over `duration` seconds.
    void SetVisibility(bool shown, float alpha, float duration);
    // The picture's alpha now (0 without a picture).
    float Alpha() const;
    // Stops the fade where it stands.
    void Kill() { tween.Kill(); }
};

} // namespace Solvane

// WorldElement.h: the common base of the pieces that live in a level's world (light sources,
// glass, draggable pieces): a visibility flag kept by the renderer's visibility notices, and
// small helpers. No per-frame work of its own.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace Solvane {

class WorldElement : public engine::Component {
public:
    // True while a camera renders the element (kept by the renderer's visibility notices).
    bool IsVisible = false;

    // The renderer's notices.
    void OnBecameVisible() { IsVisible = true; }
    void OnBecameInvisible() { IsVisible = false; }

    // `val` times a uniform factor in [1 - rate, 1 + rate]; `val` itself for rate 0.
    static float Jitter(float val, float rate);

    // The T on this element's object, or null.
    template <typename T> T* TryGetComp() const { return Owner().GetComponent<T>(); }
    // The T on the given object, or null (also for a null object).
    template <typename T> static T* TryGetComp(const engine::SceneObject* obj) {
        return obj ? obj->GetComponent<T>() : nullptr;
    }
};

// True when a projected screen point lies in the closed pixel range [0, width] x [0, height];
// the depth is not tested (the camera projection comes with the renderer).
constexpr bool IsOnScreen(float x, float y, float width, float height) {
    return x >= 0 && y >= 0 && x <= width && y <= height;
}

} // namespace Solvane

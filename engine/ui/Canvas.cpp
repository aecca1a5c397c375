/*
 * Answers questions about a UI object by walking up its chain of parents: which canvas is the
 * root, which sorting order applies, and what the enclosing groups allow. Nothing is cached, so
 * each call reflects the current hierarchy and fields. Scaling is resolved at the root canvas,
 * whose scaler turns the screen size into a factor.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UIScreen.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

bool Canvas::IsRootCanvas() const {
    for (SceneObject* o = Owner().Parent(); o; o = o->Parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::RootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (SceneObject* o = Owner().Parent(); o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

// A scaler on a nested canvas has no effect, since only the root's is looked up.
float Canvas::ScaleFactor() const {
    const Canvas* root = RootCanvas();
    const CanvasScaler* scaler = root->Owner().GetComponent<CanvasScaler>();
    return scaler && scaler->Enabled() ? scaler->ComputeScale(UIScreen::Size()) : 1.0f;
}

int Canvas::EffectiveSortingOrder() const {
    if (overrideSorting || IsRootCanvas()) return sortingOrder;
    // Asks the nearest canvas above, which may itself defer upwards, so an override in between
    // stops the climb before the root.
    for (SceneObject* o = Owner().Parent(); o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>()) return c->EffectiveSortingOrder();
    return sortingOrder;
}

float CanvasScaler::ComputeScale(Vec2 screen) const {
    constexpr float kMin = 1e-4f;  // a factor of 0 would make the canvas infinitely large
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return std::isfinite(scaleFactor) ? std::max(kMin, scaleFactor) : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Mixing logarithms balances doubling against halving: at 1600x300 against 800x600 they are 1
    // and -1, so a match of 0.5 gives a factor of 1, where averaging 2 and 0.5 would give 1.25.
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    return std::max(kMin, std::exp2(logW + (logH - logW) * match));
}

namespace {

template <typename Fn> void ForEachGroup(const SceneObject& object, Fn fn) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        const CanvasGroup* g = o->GetComponent<CanvasGroup>();
        // A disabled group is skipped whole, including its ignoreParentGroups. An enabled one is
        // applied before that flag ends the walk.
        if (!g || !g->Enabled()) continue;
        fn(*g);
        if (g->ignoreParentGroups) return;
    }
}

} // namespace

float GroupAlpha(const SceneObject& object) {
    float a = 1;
    ForEachGroup(object, [&](const CanvasGroup& g) { a *= std::clamp(g.alpha, 0.0f, 1.0f); });
    return a;
}

bool GroupsInteractable(const SceneObject& object) {
    bool ok = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
    return ok;
}

bool GroupsBlockRaycasts(const SceneObject& object) {
    bool ok = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
    return ok;
}

} // namespace engine::ui

/*
 * Turns anchors, pivot and offsets into rectangles and into transforms to screen pixels. Resolve
 * climbs the parents to a root canvas or the screen, then ResolveIn works back down, each level
 * using the result above it. Nothing is cached, so a changed field shows in the next call, at the
 * cost of walking the chain again. The setters go the other way and solve for the field that gives
 * the wanted place.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIScreen.h"

namespace engine::ui {

namespace {

// The screen itself, for a node that has no canvas above it.
ResolvedRect ScreenRect() {
    ResolvedRect r;
    r.local = {{0, 0}, UIScreen::Size()};
    return r;
}

// A root canvas covers the screen; its own space is in canvas units around the screen's centre.
ResolvedRect RootCanvasRect(const Canvas& canvas) {
    const float s = canvas.ScaleFactor();
    const Vec2 screen = UIScreen::Size();
    const Vec2 size = screen / s;
    ResolvedRect r;
    r.local = {size * -0.5f, size};
    // At scale 2 a 1920x1080 screen gives a 960x540 canvas whose corner (-480, -270) lands on
    // pixel (0, 0).
    r.toWorld = {{s, 0}, {0, s}, screen * 0.5f};
    r.localPosition = screen * 0.5f;
    return r;
}

} // namespace

std::array<Vec2, 4> ResolvedRect::WorldCorners() const {
    const Vec2 lo = local.min, hi = local.Max();
    return {toWorld.Apply(lo), toWorld.Apply({lo.x, hi.y}), toWorld.Apply(hi), toWorld.Apply({hi.x, lo.y})};
}

RectTransform* RectOf(const SceneObject& object) { return object.GetComponent<RectTransform>(); }

RectTransform& EnsureRect(SceneObject& object) {
    if (RectTransform* r = RectOf(object)) return *r;
    return object.AddComponent<RectTransform>();
}

RectTransform* RectTransform::ParentRect() const {
    for (SceneObject* o = Owner().Parent(); o; o = o->Parent())
        if (RectTransform* r = RectOf(*o)) return r;
    return nullptr;
}

Canvas* RectTransform::GetCanvas() const { return Owner().GetComponentInParent<Canvas>(); }

ResolvedRect RectTransform::Resolve() const {
    if (const Canvas* c = Owner().GetComponent<Canvas>(); c && c->IsRootCanvas()) return RootCanvasRect(*c);
    const RectTransform* parent = ParentRect();
    return ResolveIn(parent ? parent->Resolve() : ScreenRect());
}

ResolvedRect RectTransform::ResolveIn(const ResolvedRect& parent) const {
    // Repeated from Resolve because callers may pass a parent directly; a root canvas ignores it.
    if (const Canvas* c = Owner().GetComponent<Canvas>(); c && c->IsRootCanvas()) return RootCanvasRect(*c);
    const Vec2 pmin = parent.local.min, psz = parent.local.size;
    const Vec2 aMin = pmin + Vec2{anchorMin.x * psz.x, anchorMin.y * psz.y};
    const Vec2 aMax = pmin + Vec2{anchorMax.x * psz.x, anchorMax.y * psz.y};
    const Vec2 span = aMax - aMin;
    Vec2 size = span + sizeDelta;
    // A negative sizeDelta may exceed the span: 50 - 80 gives 0, not -30.
    size = {std::max(0.0f, size.x), std::max(0.0f, size.y)};
    // In a parent 200 wide starting at -100, anchors at 0.5 meet at 0; with pivot 0.5 and no
    // offset the pivot sits at 0.
    const Vec2 pos = aMin + Vec2{span.x * pivot.x, span.y * pivot.y} + anchoredPosition;
    ResolvedRect r;
    r.local = {Vec2{-pivot.x * size.x, -pivot.y * size.y}, size};
    r.localPosition = pos;
    const Transform& t = GetTransform();
    const Vec3 scale = t.LocalScale();
    r.toWorld = parent.toWorld * Affine2::TRS(pos, t.LocalEulerAngles().z, scale.XY());
    return r;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const RectTransform* parent = ParentRect();
    const Vec2 psz = parent ? parent->Size() : UIScreen::Size();
    // Solves ResolveIn's size formula for sizeDelta: for 300 in a parent 400 wide with anchors
    // 0.25 to 0.75, it is 300 - 200 = 100.
    if (axis == Axis::Horizontal)
        sizeDelta.x = size - psz.x * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = size - psz.y * (anchorMax.y - anchorMin.y);
}

// The pivot moves one for one with anchoredPosition, so adding the difference is enough and the
// anchor point need not be known.
void RectTransform::SetLocalPosition(Vec2 position) { anchoredPosition += position - LocalPosition(); }

void RectTransform::SetWorldPosition(Vec2 screenPoint) {
    const RectTransform* parent = ParentRect();
    const Affine2 parentToWorld = parent ? parent->Resolve().toWorld : Affine2{};
    SetLocalPosition(parentToWorld.Inverse().Apply(screenPoint));
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
}

} // namespace engine::ui

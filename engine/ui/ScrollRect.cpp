/*
 * Moves a content rectangle behind a viewport in answer to drags, the wheel, leftover speed or a
 * set position. Measurements are made in the viewport's space, while the result is written to the
 * content's anchoredPosition, in its parent's space. Moves end in MoveBy, which applies the clamp.
 * LateUpdate measures speed while a drag is on and spends it after the release, so it relies on
 * lastPosition_ being kept up from frame to frame.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <cmath>

namespace engine::ui {

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return RectOf(Owner());
}

bool ScrollRect::Bounds(UIRect& contentRect, UIRect& viewRect) const {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (!c || !v) return false;
    const ResolvedRect vr = v->Resolve();
    const ResolvedRect cr = c->Resolve();
    const Affine2 toView = vr.toWorld.Inverse();
    // Goes through the screen, so the two nodes may differ in scale or turn; turned content is
    // measured by the box around its corners.
    auto corners = cr.WorldCorners();
    for (Vec2& p : corners) p = toView.Apply(p);
    contentRect = UIRect::Bounds(corners);
    viewRect = vr.local;
    return true;
}

Vec2 ScrollRect::ClampOffset() const {
    Vec2 off{};
    if (movementType == MovementType::Unrestricted) return off;
    UIRect c, v;
    if (!Bounds(c, v)) return off;
    if (vertical) {
        if (c.size.y <= v.size.y) off.y = v.Max().y - c.Max().y;  // short content sits at the top
        else if (c.min.y > v.min.y) off.y = v.min.y - c.min.y;
        else if (c.Max().y < v.Max().y) off.y = v.Max().y - c.Max().y;
    }
    if (horizontal) {
        if (c.size.x <= v.size.x) off.x = v.min.x - c.min.x;      // and at the left
        else if (c.min.x > v.min.x) off.x = v.min.x - c.min.x;
        else if (c.Max().x < v.Max().x) off.x = v.Max().x - c.Max().x;
    }
    return off;
}

namespace {

// A vector of the viewport's space in the content's parent space.
Vec2 ViewToContentParent(const RectTransform& view, const RectTransform& content, Vec2 v) {
    // anchoredPosition counts in the parent's units, which may be scaled or turned differently
    // from the viewport's, so the vector passes through screen pixels.
    const Vec2 world = view.Resolve().toWorld.ApplyVector(v);
    const RectTransform* parent = content.ParentRect();
    const Affine2 parentToWorld = parent ? parent->Resolve().toWorld : Affine2{};
    return parentToWorld.Inverse().ApplyVector(world);
}

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

} // namespace

void ScrollRect::MoveBy(Vec2 delta) {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (!c || !v || !Finite(delta)) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    const Vec2 before = c->anchoredPosition;
    c->anchoredPosition += ViewToContentParent(*v, *c, delta);
    // Runs after the move has been written, because ClampOffset resolves the content's present
    // place. A zero delta therefore still pulls the content back inside.
    c->anchoredPosition += ViewToContentParent(*v, *c, ClampOffset());
    // A push against an edge that the clamp fully undoes raises no event.
    if (!(c->anchoredPosition == before)) onValueChanged.Invoke({HorizontalNormalizedPosition(), VerticalNormalizedPosition()});
}

Vec2 ScrollRect::PointerInView(Vec2 screen) const {
    RectTransform* v = View();
    return v ? v->Resolve().toWorld.Inverse().Apply(screen) : screen;
}

float ScrollRect::VerticalNormalizedPosition() const {
    UIRect c, v;
    if (!Bounds(c, v)) return 0;
    const float hidden = c.size.y - v.size.y;
    // Content that fits reports the top here and the left (0) in the horizontal version, matching
    // where ClampOffset puts it. This also keeps the division below away from zero.
    if (hidden <= 0) return 1;
    return std::clamp((v.min.y - c.min.y) / hidden, 0.0f, 1.0f);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    UIRect c, v;
    if (!Bounds(c, v) || !std::isfinite(value)) return;
    const float hidden = c.size.y - v.size.y;
    if (hidden <= 0) return;
    // Inverse of the getter: with 200 units hidden and the view's bottom at -50, a value of 0.25
    // puts the content's bottom at -100.
    const float targetMin = v.min.y - std::clamp(value, 0.0f, 1.0f) * hidden;
    const bool was = vertical;
    // MoveBy and ClampOffset skip a disabled axis, so it is switched on for this one move and then
    // restored.
    vertical = true;
    MoveBy({0, targetMin - c.min.y});
    vertical = was;
}

float ScrollRect::HorizontalNormalizedPosition() const {
    UIRect c, v;
    if (!Bounds(c, v)) return 0;
    const float hidden = c.size.x - v.size.x;
    if (hidden <= 0) return 0;
    return std::clamp((v.min.x - c.min.x) / hidden, 0.0f, 1.0f);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    UIRect c, v;
    if (!Bounds(c, v) || !std::isfinite(value)) return;
    const float hidden = c.size.x - v.size.x;
    if (hidden <= 0) return;
    const float targetMin = v.min.x - std::clamp(value, 0.0f, 1.0f) * hidden;
    const bool was = horizontal;
    horizontal = true;
    MoveBy({targetMin - c.min.x, 0});
    horizontal = was;
}

void ScrollRect::OnPointerDown(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !content) return;
    dragging_ = true;
    dragStartPointer_ = PointerInView(e.pressPosition);  // the move up to the drag threshold counts too
    dragStartContent_ = content->anchoredPosition;
    velocity_ = {};
    UIRect c, v;
    if (Bounds(c, v)) lastPosition_ = c.min;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerButton::Left) return;
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (!c || !v) return;
    Vec2 delta = PointerInView(e.position) - dragStartPointer_;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    // Worked out from the drag's start rather than from the last event, so rounding does not add
    // up and the content stays under the pointer.
    c->anchoredPosition = dragStartContent_ + ViewToContentParent(*v, *c, delta);
    MoveBy({});  // clamps and reports
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button == PointerButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    Vec2 d = e.scrollDelta;
    // In a view with one axis, the stronger wheel direction drives it: (3, 1) in a vertical list
    // scrolls by 3.
    if (vertical && !horizontal && std::abs(d.x) > std::abs(d.y)) d.y = d.x;
    if (horizontal && !vertical && std::abs(d.y) > std::abs(d.x)) d.x = d.y;
    velocity_ = {};
    // Space is y up, so a positive wheel y moves the content down and uncovers what lies above.
    MoveBy({d.x * scrollSensitivity, -d.y * scrollSensitivity});
}

void ScrollRect::LateUpdate() {
    UIRect c, v;
    if (!Bounds(c, v)) return;
    const float dt = Time::UnscaledDeltaTime();
    if (dt <= 0) return;
    if (dragging_) {
        // Speed follows the drag, smoothed over a few frames.
        const Vec2 now = (c.min - lastPosition_) / dt;
        // The weight grows with the frame time: a 0.02 s frame takes a fifth of the new speed, and
        // from 0.1 s on the new speed replaces the old.
        velocity_ = Lerp(velocity_, now, std::min(1.0f, dt * 10));
    } else if (inertia && velocity_.LengthSq() > 0) {
        const Vec2 before = c.min;
        MoveBy(velocity_ * dt);
        UIRect c2, v2;
        if (Bounds(c2, v2)) {
            // An edge stops the axis it stopped.
            if (std::abs((c2.min - before).x) < std::abs(velocity_.x * dt) * 0.5f) velocity_.x = 0;
            if (std::abs((c2.min - before).y) < std::abs(velocity_.y * dt) * 0.5f) velocity_.y = 0;
            c = c2;
        }
        // Raising the rate to dt makes the slowdown independent of the frame rate: at 0.135, about
        // 0.37 of the speed is left after half a second.
        velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
        if (velocity_.Length() < 1) velocity_ = {};
    } else if (!inertia) {
        velocity_ = {};
    }
    // After an inertia step c holds the moved rectangle, so the next measurement starts from where
    // the content really is.
    lastPosition_ = c.min;
}

} // namespace engine::ui

// ScrollRect.h: a view that scrolls its content by dragging and the wheel, clamped to the content.
//
// The content (a child of the viewport) moves inside the viewport; with Clamped movement (the
// only kind besides Unrestricted; Elastic is treated as Clamped) it never leaves a gap: content
// taller than the viewport stays between its top and bottom edges, shorter content sits at the
// top. A drag moves it with the pointer, a release keeps its speed (inertia) and slows by
// decelerationRate per second, a wheel notch moves it scrollSensitivity canvas units (a notch
// away from the user shows what is above). verticalNormalizedPosition is 1 at the top, 0 at the
// bottom. Put a RectMask2D on the viewport to clip the content.
#pragma once

#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public Component, public IPointerDownHandler, public IBeginDragHandler, public IDragHandler,
                   public IEndDragHandler, public IScrollHandler {
public:
    Ref<RectTransform> content;                     // what scrolls
    Ref<RectTransform> viewport;                    // the window onto it; its own rectangle when unset
    bool horizontal = false;                        // scrolls sideways
    bool vertical = true;                           // scrolls up and down
    MovementType movementType = MovementType::Clamped;
    bool inertia = true;                            // keeps moving after a release
    float decelerationRate = 0.135f;                // speed kept after one second
    float scrollSensitivity = 1;                    // canvas units per wheel notch

    Event<Vec2> onValueChanged;                     // normalised position after each move

    // 0 bottom .. 1 top (1 when the content fits); setting it moves the content.
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    // Current speed, canvas units per second.
    Vec2 Velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }

    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

protected:
    void LateUpdate() override;

private:
    RectTransform* View() const;
    // The content's and the viewport's rectangles in the viewport's space.
    bool Bounds(UIRect& contentRect, UIRect& viewRect) const;
    // Offset that brings the content back inside (zero when Unrestricted).
    Vec2 ClampOffset() const;
    // Moves the content by `delta` canvas units (only the enabled axes), then clamps.
    void MoveBy(Vec2 delta);
    Vec2 PointerInView(Vec2 screen) const;

    bool dragging_ = false;       // a drag is on
    Vec2 dragStartPointer_;       // pointer at the drag's start, viewport space
    Vec2 dragStartContent_;       // content's anchored position then
    Vec2 lastPosition_;           // content position at the previous frame (for the speed)
    Vec2 velocity_;               // canvas units per second
};

} // namespace engine::ui

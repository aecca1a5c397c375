// FastScroll.h: a vertical scroll view with a fling that slows down frame by frame.
//
// Positions are canvas units: a pointer position (or a wheel delta) in pixels is divided by the
// screen's pixel size and multiplied by the canvas rectangle's size; wheel deltas are further
// multiplied by scrollSensitivity. D = max(0, content height - viewport height).
//   down   stops the fling, forgets the points and records this one
//   drag   records the point; the last move (newest y minus the one before) joins `offsets`,
//          which keeps the newest offsetsAveraged (4); the content moves by the newest offset
//   wheel  the converted delta's y joins `offsets` the same way and the content moves by it
//   up     as a drag, then the fling starts at (sum of offsets) / 4 whatever their count, and
//          both lists are cleared
//   move   the content's y becomes clamp(y + o, 0, D) (written only when it changes);
//          onValueChanged is raised every time
//   late pass  a changed viewport or content rectangle re-clamps; a fling keeps
//          sign(v) * floor(|v| * (1 - decelration)) and moves by it, so it loses 13.5 % a frame in
//          whole units and stops once |v| * 0.865 < 1 (-10 -> -8 -> -6 -> -5 ...; 1.1 -> 0)
// verticalNormalizedPosition reads 0 for D = 0, else 1 - y / D; writing clamps to 0..1 and puts
// y at max(0, (1 - value) * D), raising onValueChanged when the position changed.
// The list's tiles keep their buttons: the fling follows the drag events, which buttons leave
// to the list. Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "engine/ui/PointerEvents.h"

#include <vector>

namespace engine::ui {
class RectTransform;
}

namespace Solvane {

class FastScroll : public engine::Component, public engine::ui::IPointerDownHandler, public engine::ui::IBeginDragHandler,
                   public engine::ui::IDragHandler, public engine::ui::IEndDragHandler, public engine::ui::IScrollHandler {
public:
    engine::Ref<engine::ui::RectTransform> canvasRect;  // the canvas (its size in canvas units)
    engine::Ref<engine::ui::RectTransform> viewport;    // the visible window
    engine::Ref<engine::ui::RectTransform> content;     // what moves
    std::vector<engine::Vec2> dragCoordinates;          // the points of this drag
    std::vector<float> offsets;                         // the last moves
    int offsetsAveraged = 4;
    float offset = 0;                                   // the pending move
    float velocity = 0;                                 // canvas units per frame
    bool changesMade = false;
    float decelration = 0.135f;
    float scrollSensitivity = 30;                       // canvas units per wheel notch
    engine::Event<> onValueChanged;

    // ---- The steps, in screen pixels (the pointer handlers call them) ----
    void Down(engine::Vec2 pixel);
    void DragTo(engine::Vec2 pixel);
    void Up(engine::Vec2 pixel);
    void Wheel(engine::Vec2 notches);
    // The late pass.
    void LateStep();
    // Moves the content by `o` canvas units, clamped.
    void MoveContent(float o);

    // ---- Position ----
    float ScrollRange() const;  // D
    float ContentY() const;
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);

    // ---- Handlers ----
    void OnPointerDown(engine::ui::PointerEventData& e) override { Down(e.position); }
    void OnBeginDrag(engine::ui::PointerEventData& e) override { Down(e.pressPosition); DragTo(e.position); }
    void OnDrag(engine::ui::PointerEventData& e) override { DragTo(e.position); }
    void OnEndDrag(engine::ui::PointerEventData& e) override { Up(e.position); }
    void OnScroll(engine::ui::PointerEventData& e) override { Wheel(e.scrollDelta); }

protected:
    void LateUpdate() override { LateStep(); }

private:
    engine::Vec2 ToCanvas(engine::Vec2 pixel) const;
    void Record(engine::Vec2 pixel);
    void PushOffset(float o);

    engine::Vec2 viewportOld_{-1, -1};  // the rectangles' sizes last seen
    engine::Vec2 contentOld_{-1, -1};
};

} // namespace Solvane

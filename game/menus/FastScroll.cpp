/*
 * Turns pointer and wheel movement into vertical movement of a content rectangle and lets it glide
 * on after a release. Successive pointer positions become offsets: the newest one moves the
 * content at once, and on release their sum sets the velocity. LateStep then spends that velocity
 * frame by frame. Both paths end in MoveContent, which keeps the content inside the scroll range.
 */
#include "game/menus/FastScroll.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UIScreen.h"

#include <algorithm>
#include <cmath>

namespace Solvane {

// Only scales and adds no origin shift, so it also suits deltas such as wheel notches. Without a
// canvas rectangle both sizes are equal and the value passes through unchanged.
engine::Vec2 FastScroll::ToCanvas(engine::Vec2 pixel) const {
    engine::Vec2 canvas = engine::ui::UIScreen::Size();
    if (auto* c = canvasRect.Get()) canvas = c->Size();
    const engine::Vec2 screen = engine::ui::UIScreen::Size();
    return {pixel.x / screen.x * canvas.x, pixel.y / screen.y * canvas.y};
}

void FastScroll::Record(engine::Vec2 pixel) {
    dragCoordinates.push_back(ToCanvas(pixel));
    if (dragCoordinates.size() >= 2) {
        const size_t n = dragCoordinates.size();
        PushOffset(dragCoordinates[n - 1].y - dragCoordinates[n - 2].y);
    }
}

void FastScroll::PushOffset(float o) {
    offsets.push_back(o);
    if (int(offsets.size()) > offsetsAveraged) offsets.erase(offsets.begin());
}

void FastScroll::Down(engine::Vec2 pixel) {
    velocity = 0;
    dragCoordinates.clear();
    offsets.clear();
    dragCoordinates.push_back(ToCanvas(pixel));
}

void FastScroll::DragTo(engine::Vec2 pixel) {
    Record(pixel);
    if (!offsets.empty()) MoveContent(offsets.back());
}

void FastScroll::Wheel(engine::Vec2 notches) {
    const engine::Vec2 delta = ToCanvas(notches) * scrollSensitivity;
    PushOffset(delta.y);
    MoveContent(offsets.back());
}

void FastScroll::Up(engine::Vec2 pixel) {
    Record(pixel);
    if (!offsets.empty()) MoveContent(offsets.back());
    float sum = 0;
    for (float o : offsets) sum += o;
    // Offsets of 12 and 8 alone give 20 / 4 = 5 with the default count, so a very short flick
    // starts gently.
    velocity = sum / float(offsetsAveraged > 0 ? offsetsAveraged : 4);
    dragCoordinates.clear();
    offsets.clear();
}

float FastScroll::ScrollRange() const {
    const float contentH = content ? content->Size().y : 0;
    const float viewH = viewport ? viewport->Size().y : 0;
    // Never negative, because std::clamp in MoveContent needs its lower bound not to exceed the
    // upper one.
    return std::max(0.0f, contentH - viewH);
}

float FastScroll::ContentY() const { return content ? content->anchoredPosition.y : 0; }

void FastScroll::MoveContent(float o) {
    if (engine::ui::RectTransform* c = content.Get()) {
        const float y = std::clamp(c->anchoredPosition.y + o, 0.0f, ScrollRange());
        if (y != c->anchoredPosition.y) c->anchoredPosition.y = y;
    }
    onValueChanged.Invoke();
}

void FastScroll::LateStep() {
    const engine::Vec2 viewNow = viewport ? viewport->Size() : engine::Vec2{};
    const engine::Vec2 contentNow = content ? content->Size() : engine::Vec2{};
    if (viewNow != viewportOld_ || contentNow != contentOld_) {
        viewportOld_ = viewNow;
        contentOld_ = contentNow;
        changesMade = true;
    }
    if (velocity != 0) {
        // The floor works on the magnitude: flooring the signed value would turn -0.865 back into
        // -1, and a negative fling would never end.
        velocity = std::copysign(std::floor(std::fabs(velocity) * (1 - decelration)), velocity);
        if (std::fabs(velocity) == 0) velocity = 0;  // no negative zero
        offset = velocity;
        changesMade = true;
    }
    if (changesMade) {
        MoveContent(offset);
        offset = 0;
        changesMade = false;
    }
}

float FastScroll::verticalNormalizedPosition() const {
    const float d = ScrollRange();
    if (d <= 0) return 0;
    return 1 - ContentY() / d;
}

void FastScroll::SetVerticalNormalizedPosition(float value) {
    const float before = verticalNormalizedPosition();
    const float v = std::clamp(value, 0.0f, 1.0f);
    // With a range of 300, 0.25 puts y at 225, which reads back as 1 - 225 / 300 = 0.25.
    if (engine::ui::RectTransform* c = content.Get()) c->anchoredPosition.y = std::max(0.0f, (1 - v) * ScrollRange());
    if (verticalNormalizedPosition() != before) onValueChanged.Invoke();
}

} // namespace Solvane

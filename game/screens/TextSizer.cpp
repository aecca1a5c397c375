/*
 * Turns the label's preferred size into a size for its own rectangle, written back through the
 * current anchors. Refresh() caches both rectangles and must run again when another label is
 * assigned. Fit() takes its limits from the virtual MinX() to MaxY(), so a subclass can supply
 * others, and records the inputs it used so that an unchanged frame returns early.
 */
#include "game/screens/TextSizer.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Solvane {

namespace {
// -1 becomes infinity, but 0 stays 0 and leaves no room at all.
float Unbounded(float v) { return v < 0 || std::isinf(v) ? std::numeric_limits<float>::infinity() : v; }
} // namespace

float TextSizer::Max(int axis) const {
    const bool controlled = (ControlAxes & (axis == 0 ? Horizontal : Vertical)) != 0;
    if (controlled) return Unbounded(axis == 0 ? MaxSize.x : MaxSize.y);
    const engine::ui::RectTransform* self = selfRectTransform_.Get();
    const float size = self ? (axis == 0 ? self->Size().x : self->Size().y) : 0;
    return size - (axis == 0 ? Padding.x : Padding.y);
}

float TextSizer::MinX() const { return (ControlAxes & Horizontal) ? MinSize.x : Max(0); }
float TextSizer::MinY() const { return (ControlAxes & Vertical) ? MinSize.y : Max(1); }
float TextSizer::MaxX() const { return Max(0); }
float TextSizer::MaxY() const { return Max(1); }

void TextSizer::Refresh() {
    forceRefresh_ = true;
    isTextNull_ = !Text;
    if (Text) textRectTransform_ = engine::ui::RectOf(Text->Owner());
    selfRectTransform_ = &engine::ui::EnsureRect(Owner());
}

bool TextSizer::Fit() {
    if (isTextNull_ || !Text || !selfRectTransform_) return false;
    engine::ui::RectTransform& self = *selfRectTransform_;
    const engine::Vec2 size = self.Size();
    if (Text->text == lastText_ && size == lastSize_ && !forceRefresh_ && ControlAxes == lastControlAxes_) return false;
    ++measurements_;
    const engine::Vec2 preferred = Text->PreferredSize({MaxX(), MaxY()});
    // The upper bound is raised to the minimum because std::clamp needs ordered bounds, so a
    // minimum above the maximum wins. With limits 0 and 1000 and Padding.x 20, a preferred width
    // of 1200 gives 1020.
    const float w = std::clamp(preferred.x, MinX(), std::max(MinX(), MaxX())) + Padding.x;
    const float h = std::clamp(preferred.y, MinY(), std::max(MinY(), MaxY())) + Padding.y;
    engine::ui::RectTransform* text = textRectTransform_.Get();
    if (ControlAxes & Horizontal) {
        self.SetSizeWithCurrentAnchors(engine::ui::Axis::Horizontal, w);
        if (ResizeTextObject && text) text->SetSizeWithCurrentAnchors(engine::ui::Axis::Horizontal, w);
    }
    if (ControlAxes & Vertical) {
        self.SetSizeWithCurrentAnchors(engine::ui::Axis::Vertical, h);
        if (ResizeTextObject && text) text->SetSizeWithCurrentAnchors(engine::ui::Axis::Vertical, h);
    }
    lastText_ = Text->text;
    // Read back after resizing, so the change made here does not count as a new size next frame.
    lastSize_ = self.Size();
    lastControlAxes_ = ControlAxes;
    forceRefresh_ = false;
    return true;
}

} // namespace Solvane

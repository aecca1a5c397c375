// TextSizer.h: keeps a rectangle fitted to the text it holds.
//
// Each frame, once Refresh() has run, it measures the text's preferred size laid out within its
// maximum (a controlled axis uses MinSize/MaxSize, an uncontrolled one its current size minus
// Padding), clamps it, adds Padding and sets the controlled axes of its own rectangle (and of the
// text's with ResizeTextObject). It measures only when the text, its size, the axes or the force
// flag changed since the last fit. A negative MaxSize component means unbounded (infinity has
// no JSON form); the default height is unbounded. Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

#include <limits>
#include <string>

namespace engine::ui {
class RectTransform;
class Text;
}

namespace Solvane {

class TextSizer : public engine::Component {
public:
    enum Mode { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

    engine::Ref<engine::ui::Text> Text;  // the label measured; may be empty
    bool ResizeTextObject = true;        // the label's rectangle gets the same size
    engine::Vec2 Padding{};              // added around the text
    engine::Vec2 MaxSize{1000, -1};      // -1 (any negative): unbounded; the height is by default
    engine::Vec2 MinSize{};
    int ControlAxes = Both;              // a Mode bit set

    virtual float MinX() const;
    virtual float MinY() const;
    virtual float MaxX() const;
    virtual float MaxY() const;
    // Forces a fit at the next frame and caches the rectangles; nothing happens before it.
    virtual void Refresh();
    // Fits once now (what the per-frame step does); whether it measured.
    bool Fit();
    int Measurements() const { return measurements_; }

protected:
    void Update() override { (void)Fit(); }

private:
    float Max(int axis) const;
    std::string lastText_;
    int lastControlAxes_ = -1;
    engine::Vec2 lastSize_{-1, -1};
    bool forceRefresh_ = false;
    bool isTextNull_ = true;
    engine::Ref<engine::ui::RectTransform> textRectTransform_, selfRectTransform_;
    int measurements_ = 0;  // fits that measured the text
};

} // namespace Solvane

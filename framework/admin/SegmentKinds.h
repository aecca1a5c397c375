// SegmentKinds.h: the two ready-made segments: a button, and a framed group with a title band
// and "-" / "+" buttons that halve or double its units (its share against its siblings changes
// from the next pass; nothing is rebuilt).
#pragma once

#include "framework/admin/UISegment.h"
#include "engine/math/Color.h"

#include <functional>
#include <memory>
#include <string>

namespace Zantic::Zanlib {

using TextGetter = std::function<std::string()>;

// ---- ButtonSegment ------------------------------------------------------------------------

// A button over the segment's rectangle, in ButtonStyle when enabled, else DisabledButtonStyle;
// it is drawn (and can be pressed, without effect) also while disabled. 1 unit, vertical,
// inherited paddings, no construct callback, no children.
class ButtonSegment : public UISegment {
public:
    static std::shared_ptr<ButtonSegment> Make(TextGetter textGetter, std::function<void()> clickAction,
                                               std::function<bool()> activePredicate = {},
                                               std::function<bool()> enabledPredicate = {});
    static std::shared_ptr<ButtonSegment> Make(std::string text, std::function<void()> clickAction,
                                               std::function<bool()> activePredicate = {},
                                               std::function<bool()> enabledPredicate = {});

private:
    ButtonSegment(TextGetter textGetter, std::function<void()> clickAction, std::function<bool()> activePredicate,
                  std::function<bool()> enabledPredicate);
};

// ---- GroupSegment -------------------------------------------------------------------------

// Frame, filled title band with the title (evaluated in each pass) in HeaderStyle, then "-" and
// "+" at the band's right end. Vertical; inherited item padding; own frame padding (left and
// right border + inner, top title + inner, bottom border + inner): (20, 20, 30, 20).
class GroupSegment : public UISegment {
public:
    int TitleHeight = 20;                                  // height of the title band
    int BorderThinkness = 10;                              // frame width
    int InnerPadding = 10;                                 // margin inside the frame
    engine::Color BorderColor{0.8f, 0.8f, 0.8f, 1};       // frame and band colour

    static std::shared_ptr<GroupSegment> Make(TextGetter titleGetter, std::optional<std::string> id = std::nullopt,
                                              float units = 1, std::function<bool()> activePredicate = {},
                                              ConstructCallback construct = {}, std::vector<SegmentPtr> children = {});
    static std::shared_ptr<GroupSegment> Make(std::string title, std::optional<std::string> id = std::nullopt,
                                              float units = 1, std::function<bool()> activePredicate = {},
                                              ConstructCallback construct = {}, std::vector<SegmentPtr> children = {});

private:
    GroupSegment(TextGetter titleGetter, const SegmentOptions& options);
    void Draw(engine::IImmediateGui& gui, const Rect& rect);

    TextGetter titleGetter_;  // title, read in every pass
};

} // namespace Zantic::Zanlib

// SegmentKinds.cpp: ButtonSegment and GroupSegment.
#include "framework/admin/SegmentKinds.h"

#include "framework/admin/AdminUIStyle.h"

namespace Zantic::Zanlib {

// ---- ButtonSegment ------------------------------------------------------------------------

ButtonSegment::ButtonSegment(TextGetter textGetter, std::function<void()> clickAction,
                             std::function<bool()> activePredicate, std::function<bool()> enabledPredicate)
    : UISegment(SegmentOptions{.activePredicate = std::move(activePredicate)}, "ButtonSegment") {
    // The callables are moved into the lambda, which does not capture this, so the drawing needs
    // nothing from the segment object. Only activePredicate goes to the base class, where it
    // decides whether the segment takes up space; enabledPredicate affects just the style and the
    // click.
    DrawElem = [textGetter = std::move(textGetter), clickAction = std::move(clickAction),
                enabledPredicate = std::move(enabledPredicate)](engine::IImmediateGui& gui, const Rect& rect) {
        // Asked again in every drawn pass; an empty predicate counts as enabled.
        const bool enabled = !enabledPredicate || enabledPredicate();
        const std::string text = textGetter ? textGetter() : std::string();
        const bool clicked =
            gui.Button(rect, text, enabled ? AdminUIStyle::ButtonStyle() : AdminUIStyle::DisabledButtonStyle());
        // The button reports clicks in the disabled style too, so enabled is tested again here.
        // The action runs last, once the button is drawn.
        if (clicked && enabled && clickAction) clickAction();
    };
}

std::shared_ptr<ButtonSegment> ButtonSegment::Make(TextGetter textGetter, std::function<void()> clickAction,
                                                   std::function<bool()> activePredicate,
                                                   std::function<bool()> enabledPredicate) {
    // The constructor is private, which std::make_shared cannot reach, hence the explicit new.
    return std::shared_ptr<ButtonSegment>(new ButtonSegment(std::move(textGetter), std::move(clickAction),
                                                            std::move(activePredicate), std::move(enabledPredicate)));
}

std::shared_ptr<ButtonSegment> ButtonSegment::Make(std::string text, std::function<void()> clickAction,
                                                   std::function<bool()> activePredicate,
                                                   std::function<bool()> enabledPredicate) {
    // Wraps the fixed text in a getter, so both overloads share one drawing path.
    return Make([text = std::move(text)] { return text; }, std::move(clickAction), std::move(activePredicate),
                std::move(enabledPredicate));
}

// ---- GroupSegment -------------------------------------------------------------------------

GroupSegment::GroupSegment(TextGetter titleGetter, const SegmentOptions& options)
    : UISegment(options, "GroupSegment"), titleGetter_(std::move(titleGetter)) {
    // Applied after the base constructor, so it replaces any framePadding in the options. With the
    // defaults 20, 10 and 10 this gives left 20, right 20, top 30 and bottom 20. It is computed
    // once, while Draw reads the fields in each pass, so changing TitleHeight or a border field
    // later also needs a SetFramePadding call to move the children.
    SetFramePadding(Padding{BorderThinkness + InnerPadding, BorderThinkness + InnerPadding, TitleHeight + InnerPadding,
                            BorderThinkness + InnerPadding});
    // Replaces any drawElem from the options. The raw this is valid because the lambda is stored
    // in the segment itself; a copy of DrawElem must not outlive the segment.
    DrawElem = [this](engine::IImmediateGui& gui, const Rect& rect) { Draw(gui, rect); };
}

std::shared_ptr<GroupSegment> GroupSegment::Make(TextGetter titleGetter, std::optional<std::string> id, float units,
                                                 std::function<bool()> activePredicate, ConstructCallback construct,
                                                 std::vector<SegmentPtr> children) {
    SegmentOptions o;
    o.units = units;
    o.id = std::move(id);
    o.activePredicate = std::move(activePredicate);
    o.construct = std::move(construct);
    std::shared_ptr<GroupSegment> g(new GroupSegment(std::move(titleGetter), o));
    // Has to follow the shared_ptr: children get their Parent through weak_from_this, which is
    // still empty inside the constructor.
    g->AdoptInitialChildren(children);
    return g;
}

std::shared_ptr<GroupSegment> GroupSegment::Make(std::string title, std::optional<std::string> id, float units,
                                                 std::function<bool()> activePredicate, ConstructCallback construct,
                                                 std::vector<SegmentPtr> children) {
    return Make([title = std::move(title)] { return title; }, std::move(id), units, std::move(activePredicate),
                std::move(construct), std::move(children));
}

void GroupSegment::Draw(engine::IImmediateGui& gui, const Rect& r) {
    const float th = float(TitleHeight);
    // Drawing order matters: the band goes over the top edge of the frame, the title over the
    // band, and the two buttons last, at its right end.
    GUIUtils::DrawBox(gui, r, BorderThinkness, BorderColor);
    const Rect band{r.x, r.y, r.width, th};
    GUIUtils::DrawBox(gui, band, 0, std::nullopt, BorderColor);
    gui.Label(band, titleGetter_ ? titleGetter_() : std::string(), AdminUIStyle::HeaderStyle());
    // Both buttons are squares of side th. In a group 200 wide with th 20, "-" starts at x + 160
    // and "+" at x + 180. Only Units changes; GetRect reads it afresh, so no relayout call is
    // needed.
    if (gui.Button({r.x + r.width - 2 * th, r.y, th, th}, "-", AdminUIStyle::ButtonStyle())) Units /= 2;
    if (gui.Button({r.x + r.width - th, r.y, th, th}, "+", AdminUIStyle::ButtonStyle())) Units *= 2;
}

} // namespace Zantic::Zanlib

// UISegmentExtensions.h: the console's widgets, each a small subtree of segments appended to a
// parent. The edited value lives in state captured by the widget's draw callbacks, starts from
// the initial value and follows the user's edits only: a value changed elsewhere shows when the
// panel holding the widget rebuilds it.
//
// Every labelled widget is one row appended to the parent and returned: horizontal, 1 unit, item
// padding 0, frame padding ZeroPadding (the caller may change its Units). Inside the row:
//   text, number, date-time   label (1, when named), field (1)
//   bool                      label (1, always; empty without a name), toggle (1)
//   list selection            label (5, when named), "<" (1), current item (3), ">" (1)
//
// Number fields keep only digits, "." and "-" and read the text in the C locale; a text that does
// not read (or a number outside the field's range) turns the field red and delivers nothing, so
// the last good value stays in force. A change is delivered only for a new value.
#pragma once

#include "framework/admin/AdminValue.h"
#include "framework/admin/UISegment.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

// The range a number field accepts; outside it the field is invalid.
struct NumberRange {
    double min = -1.7976931348623157e308;  // lowest accepted
    double max = 1.7976931348623157e308;   // highest accepted
};

class UISegmentExtensions {
public:
    // A 1-unit button (vertical, inherited paddings) in ButtonStyle; calls `action` on a click.
    static SegmentPtr AppendButton(UISegment& parent, const std::string& text, std::function<void()> action);

    // A text field; onChange gets the new text.
    static SegmentPtr AppendTextInput(UISegment& parent, const std::optional<std::string>& name,
                                      const std::string& initialValue, std::function<void(const std::string&)> onChange);

    // A number field; onChange gets the new number.
    static SegmentPtr AppendDoubleInput(UISegment& parent, const std::optional<std::string>& name, double initialValue,
                                        std::function<void(double)> onChange, NumberRange range = {});

    // A date-and-time field ("yyyy-MM-dd HH:mm:ss"); onChange gets the new value. A text without
    // "Z" keeps the kind of the value shown.
    static SegmentPtr AppendDateTimeInput(UISegment& parent, const std::optional<std::string>& name,
                                          DateTime initialValue, std::function<void(DateTime)> onChange);

    // A "True" / "False" toggle; onChange gets the new value.
    static SegmentPtr AppendBoolInput(UISegment& parent, const std::optional<std::string>& name, bool initialValue,
                                      std::function<void(bool)> onChange);

    // "<", the current item, ">" over `items`, starting at the first item whose text equals the
    // initial item's (none: index -1, empty item). No wrap; onSelectionChanged gets (item, index).
    static SegmentPtr AppendListSelect(UISegment& parent, const std::optional<std::string>& name,
                                       std::vector<AdminValue> items, const std::optional<AdminValue>& initialSelectedItem,
                                       std::function<void(const AdminValue&, int)> onSelectionChanged);

    // The widget for a value of `type`; onChange gets an object of that type. Integers come from
    // the number truncated towards zero (numbers outside the integer's range are refused by the
    // field); floats from the number rounded to float. Throws ExceptionWithData "Invalid input
    // type" {name, type} for an unsupported type, and std::invalid_argument for an initial value
    // not of exactly that type (none only for String and Enum); both before appending anything.
    static SegmentPtr AppendInput(UISegment& parent, const AdminType& type, const std::optional<std::string>& name,
                                  const AdminValue& initialValue, std::function<void(const AdminValue&)> onChange);

    // The number filter: the text without every character other than a digit, "." or "-".
    static std::string FilterNumberText(const std::string& text);
};

} // namespace Zantic::Zanlib

// UISegmentExtensions.cpp: the widgets and the choice of widget by type.
#include "framework/admin/UISegmentExtensions.h"

#include "framework/admin/AdminUIStyle.h"
#include "framework/base/ExceptionWithData.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace Zantic::Zanlib {

namespace {

using engine::IImmediateGui;

// ---- Building blocks ----------------------------------------------------------------------

// The row every labelled widget is: horizontal, 1 unit, no gap, no margin.
SegmentPtr AppendRow(UISegment& parent) {
    // Gap and margin are set explicitly because the defaults would inherit the parent's. With both
    // at zero the cells divide the full row by their units alone.
    SegmentOptions o;
    o.units = 1;
    o.innerAxis = Axis::Horizontal;
    o.itemPadding = 0;
    o.framePadding = AdminUIStyle::ZeroPadding;
    return parent.AppendChild(UISegment::Make(std::move(o)));
}

// A plain segment of `units` that draws with `draw`.
SegmentPtr AppendCell(UISegment& row, float units, DrawCallback draw) {
    // Cells stand from left to right in the order they are appended, so callers must append the
    // label before the control.
    SegmentOptions o;
    o.units = units;
    o.drawElem = std::move(draw);
    return row.AppendChild(UISegment::Make(std::move(o)));
}

void AppendLabel(UISegment& row, std::string text, float units) {
    // The text is moved into the lambda and does not change afterwards; a label is drawn from this
    // copy in each pass.
    AppendCell(row, units, [text = std::move(text)](IImmediateGui& gui, const Rect& r) {
        gui.Label(r, text, AdminUIStyle::LabelStyle());
    });
}

// Neither an exponent nor a plus sign passes, so "1e5" is reduced to "15". The position is not
// checked either: "1-2" passes and is left to the parser.
bool IsNumberChar(char32_t c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }

std::string NameText(const std::optional<std::string>& name) { return name.value_or(""); }

} // namespace

// ---- Filter -------------------------------------------------------------------------------

std::string UISegmentExtensions::FilterNumberText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Works byte by byte: in UTF-8 the bytes of a multi-byte character are all 0x80 or above, so
    // none of them can pass for a digit. "-12a.5" becomes "-12.5".
    for (char c : text)
        if (IsNumberChar(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}

// ---- Button and text ----------------------------------------------------------------------

SegmentPtr UISegmentExtensions::AppendButton(UISegment& parent, const std::string& text, std::function<void()> action) {
    SegmentOptions o;
    o.units = 1;
    o.drawElem = [text, action = std::move(action)](IImmediateGui& gui, const Rect& r) {
        // The button call comes first in the condition, so it is drawn even when there is no
        // action.
        if (gui.Button(r, text, AdminUIStyle::ButtonStyle()) && action) action();
    };
    return parent.AppendChild(UISegment::Make(std::move(o)));
}

SegmentPtr UISegmentExtensions::AppendTextInput(UISegment& parent, const std::optional<std::string>& name,
                                                const std::string& initialValue,
                                                std::function<void(const std::string&)> onChange) {
    SegmentPtr row = AppendRow(parent);
    if (name) AppendLabel(*row, *name, 1);
    // The value is held through a shared pointer because the draw callback is copied from the
    // options into the segment; all copies must edit the same text. It also lets the non-mutable
    // lambda change it.
    auto value = std::make_shared<std::string>(initialValue);
    AppendCell(*row, 1, [value, onChange = std::move(onChange)](IImmediateGui& gui, const Rect& r) {
        std::string typed = gui.TextField(r, *value, AdminUIStyle::TextFieldStyle());
        // The field is drawn in each pass, so only a difference from the stored text counts as a
        // change. The stored text is updated before the callback runs, so the same edit is not
        // reported again in the next pass.
        if (typed != *value) {
            *value = typed;
            if (onChange) onChange(*value);
        }
    });
    return row;
}

// ---- Numbers and dates --------------------------------------------------------------------

SegmentPtr UISegmentExtensions::AppendDoubleInput(UISegment& parent, const std::optional<std::string>& name,
                                                  double initialValue, std::function<void(double)> onChange,
                                                  NumberRange range) {
    struct State {
        std::string stringValue;  // the text shown (filtered)
        bool isValid = true;      // the text read as a number in range
        double value = 0;         // the last good number
    };
    SegmentPtr row = AppendRow(parent);
    if (name) AppendLabel(*row, *name, 1);
    // The input starts as valid without a check of initialValue against the range; the first drawn
    // pass parses the text and settles it.
    auto st = std::make_shared<State>(State{FixedNumberText(initialValue), true, initialValue});
    AppendCell(*row, 1, [st, range, onChange = std::move(onChange)](IImmediateGui& gui, const Rect& r) {
        // The style comes from the previous pass, since the field has to be drawn before its new
        // text can be judged. A wrong entry therefore shows as invalid one pass later.
        const auto& style = st->isValid ? AdminUIStyle::TextFieldStyle() : AdminUIStyle::InvalidTextFieldStyle();
        // The filter is given to the field and applied again to its result, so the stored text
        // holds only number characters whatever the field returns.
        st->stringValue = FilterNumberText(gui.TextField(r, st->stringValue, style, IsNumberChar));
        std::optional<double> parsed = ParseInvariantDouble(st->stringValue);
        // Both bounds are inclusive, and NaN fails the comparisons. Text that cannot be read or is
        // out of range stays visible for further editing.
        st->isValid = parsed && *parsed >= range.min && *parsed <= range.max;
        // Compared with the last good number, not with the last text. With a range of 0 to 10 and
        // value 5, typing "50" marks the field invalid and keeps 5; going back to "5" makes it
        // valid again without a callback.
        if (st->isValid && *parsed != st->value) {
            st->value = *parsed;
            if (onChange) onChange(*parsed);
        }
    });
    return row;
}

SegmentPtr UISegmentExtensions::AppendDateTimeInput(UISegment& parent, const std::optional<std::string>& name,
                                                    DateTime initialValue, std::function<void(DateTime)> onChange) {
    struct State {
        std::string stringValue;  // the text shown
        bool isValid = true;      // the text read as a date and time
        DateTime value;           // the last good value
    };
    SegmentPtr row = AppendRow(parent);
    if (name) AppendLabel(*row, *name, 1);
    // Same pattern as the number input: the text being edited and the last good value are kept
    // apart, so a half-typed date never reaches the callback as long as it does not parse.
    auto st = std::make_shared<State>(State{AdminValueText(initialValue), true, initialValue});
    AppendCell(*row, 1, [st, onChange = std::move(onChange)](IImmediateGui& gui, const Rect& r) {
        const auto& style = st->isValid ? AdminUIStyle::TextFieldStyle() : AdminUIStyle::InvalidTextFieldStyle();
        // Stored as typed, with no character filter; validity rests on the parser alone.
        st->stringValue = gui.TextField(r, st->stringValue, style);
        // The kind of the last good value is handed to the parser, so it carries over from one
        // edit to the next, starting with that of initialValue.
        std::optional<DateTime> parsed = ParseInvariantDateTime(st->stringValue, st->value.kind);
        st->isValid = parsed.has_value();
        // A result that differs in kind but not in ticks is not reported and leaves the stored
        // value as it was.
        if (parsed && parsed->ticks != st->value.ticks) {  // date-times compare by ticks
            st->value = *parsed;
            if (onChange) onChange(*parsed);
        }
    });
    return row;
}

// ---- Bool and list ------------------------------------------------------------------------

SegmentPtr UISegmentExtensions::AppendBoolInput(UISegment& parent, const std::optional<std::string>& name,
                                                bool initialValue, std::function<void(bool)> onChange) {
    SegmentPtr row = AppendRow(parent);
    // Unlike the other inputs, the label cell is appended even without a name. It is then blank
    // and keeps the button in the right half of the row.
    AppendLabel(*row, NameText(name), 1);
    auto value = std::make_shared<bool>(initialValue);
    AppendCell(*row, 1, [value, onChange = std::move(onChange)](IImmediateGui& gui, const Rect& r) {
        // The button shows the current value, and a click flips it. The flip comes before the
        // callback, which therefore receives the new value.
        if (gui.Button(r, *value ? "True" : "False", AdminUIStyle::ButtonStyle())) {
            *value = !*value;
            if (onChange) onChange(*value);
        }
    });
    return row;
}

SegmentPtr UISegmentExtensions::AppendListSelect(UISegment& parent, const std::optional<std::string>& name,
                                                 std::vector<AdminValue> items,
                                                 const std::optional<AdminValue>& initialSelectedItem,
                                                 std::function<void(const AdminValue&, int)> onSelectionChanged) {
    struct State {
        std::vector<AdminValue> items;  // the choices
        int selectedIndex = -1;         // -1: none
        std::function<void(const AdminValue&, int)> onSelectionChanged;
    };
    // One state is shared by the three cells below, so a click on an arrow changes what the middle
    // cell shows. The items are fixed from here on.
    auto st = std::make_shared<State>();
    st->items = std::move(items);
    st->onSelectionChanged = std::move(onSelectionChanged);
    if (initialSelectedItem) {
        // Items are matched by their display text, and the first match wins when several read the
        // same. Without a match the index stays -1 and nothing is selected.
        const std::string wanted = AdminValueText(*initialSelectedItem);
        for (size_t i = 0; i < st->items.size(); ++i)
            if (AdminValueText(st->items[i]) == wanted) {
                st->selectedIndex = int(i);
                break;
            }
    }
    SegmentPtr row = AppendRow(parent);
    // The label's 5 units equal the 1 + 3 + 1 of the other cells. A row 400 wide is split into
    // 200, 40, 120 and 40; without a name the three cells get 80, 240 and 80.
    if (name) AppendLabel(*row, *name, 5);
    AppendCell(*row, 1, [st](IImmediateGui& gui, const Rect& r) {
        const bool can = st->selectedIndex >= 1;
        // The disabled style does not block clicks, so the index is tested again. This keeps it
        // from going below 0 and leaves an empty selection (-1) alone.
        if (gui.Button(r, "<", can ? AdminUIStyle::ButtonStyle() : AdminUIStyle::DisabledButtonStyle()) &&
            st->selectedIndex > 0) {
            // The index moves before the callback, so the callback sees the new selection. The
            // middle cell is drawn after this one and shows the new item in the same pass; after
            // ">" it follows in the next pass.
            --st->selectedIndex;
            if (st->onSelectionChanged) st->onSelectionChanged(st->items[size_t(st->selectedIndex)], st->selectedIndex);
        }
    });
    AppendCell(*row, 3, [st](IImmediateGui& gui, const Rect& r) {
        // The test for -1 must come before the index is used: converted to size_t it would lie far
        // outside the list.
        const std::string text = st->selectedIndex >= 0 ? AdminValueText(st->items[size_t(st->selectedIndex)]) : "";
        gui.Label(r, text, AdminUIStyle::ListSelectionItemStyle());
    });
    AppendCell(*row, 1, [st](IImmediateGui& gui, const Rect& r) {
        // The size is converted to int before subtracting, so an empty list gives -1 rather than a
        // huge unsigned number. Then -1 < -1 is false and ">" stays disabled. With three items and
        // no selection, -1 < 2 holds and the first click selects item 0.
        const int last = int(st->items.size()) - 1;
        const bool can = st->selectedIndex < last;
        if (gui.Button(r, ">", can ? AdminUIStyle::ButtonStyle() : AdminUIStyle::DisabledButtonStyle()) && can) {
            ++st->selectedIndex;
            if (st->onSelectionChanged) st->onSelectionChanged(st->items[size_t(st->selectedIndex)], st->selectedIndex);
        }
    });
    return row;
}

// ---- By type ------------------------------------------------------------------------------

SegmentPtr UISegmentExtensions::AppendInput(UISegment& parent, const AdminType& type,
                                            const std::optional<std::string>& name, const AdminValue& initialValue,
                                            std::function<void(const AdminValue&)> onChange) {
    // An enum without its enumInfo is rejected here as well, because the Enum case below
    // dereferences it.
    if (type.kind == AdminTypeKind::Unsupported || (type.kind == AdminTypeKind::Enum && !type.enumInfo)) {
        nlohmann::ordered_json data;
        // A missing name is recorded as JSON null, which keeps it distinct from an empty name.
        data["name"] = name ? nlohmann::ordered_json(*name) : nlohmann::ordered_json(nullptr);
        data["type"] = type.name;
        throw ExceptionWithData("Invalid input type", data);
    }
    // Checked before any widget is added, so a wrong value leaves the parent unchanged. The error
    // names the input, which a failed std::get in the cases below would not do.
    if (!AdminValueFits(type, initialValue))
        throw std::invalid_argument("The initial value of input '" + NameText(name) + "' is not a " + type.name);

    // Lets each case hand over its own C++ type as an AdminValue, and takes care of an empty
    // onChange in one place. The handlers below each hold a copy.
    auto deliver = [onChange = std::move(onChange)](AdminValue v) {
        if (onChange) onChange(v);
    };
    switch (type.kind) {
    case AdminTypeKind::Int32:
        // Fractions may be typed and are cut towards zero: 1.9 gives 1 and -1.9 gives -1. The
        // range keeps the cast within int32_t, where an out-of-range conversion would be
        // undefined. Since changes are detected on the double, going from 1.2 to 1.7 delivers 1
        // twice.
        return AppendDoubleInput(
            parent, name, double(std::get<int32_t>(initialValue)),
            [deliver](double d) { deliver(static_cast<int32_t>(std::trunc(d))); },
            NumberRange{-2147483648.0, 2147483647.0});
    case AdminTypeKind::Int64:
        return AppendDoubleInput(
            parent, name, double(std::get<int64_t>(initialValue)),
            [deliver](double d) { deliver(static_cast<int64_t>(std::trunc(d))); },
            // The largest double below 2^63: every value up to it truncates into range.
            NumberRange{-9223372036854775808.0, 9223372036854774784.0});
    case AdminTypeKind::Float:
        // The bounds keep the narrowing conversion within the finite floats; a typed number is
        // still rounded to the nearest float or a neighbour when delivered.
        return AppendDoubleInput(
            parent, name, double(std::get<float>(initialValue)), [deliver](double d) { deliver(static_cast<float>(d)); },
            NumberRange{-double(FLT_MAX), double(FLT_MAX)});
    case AdminTypeKind::Double:
        return AppendDoubleInput(parent, name, std::get<double>(initialValue), [deliver](double d) { deliver(d); });
    case AdminTypeKind::DateTime:
        return AppendDateTimeInput(parent, name, std::get<DateTime>(initialValue), [deliver](DateTime d) { deliver(d); });
    case AdminTypeKind::String:
        // The text is obtained through AdminValueText instead of std::get, so this case does not
        // depend on which alternative the variant holds.
        return AppendTextInput(parent, name, AdminValueText(initialValue),
                               [deliver](const std::string& s) { deliver(s); });
    case AdminTypeKind::Bool:
        return AppendBoolInput(parent, name, std::get<bool>(initialValue), [deliver](bool b) { deliver(b); });
    case AdminTypeKind::Enum: {
        std::vector<AdminValue> items;
        // The choices follow the order of enumInfo->values. Each item carries the enumInfo along
        // with its number, so the delivered value is complete in itself.
        for (const auto& [n, v] : type.enumInfo->values) items.emplace_back(AdminEnumValue{type.enumInfo, v});
        std::optional<AdminValue> initial;
        // An empty variant means no initial choice: the list starts at index -1 with a blank
        // middle cell, and ">" then selects the first item.
        if (!std::holds_alternative<std::monostate>(initialValue)) initial = initialValue;
        return AppendListSelect(parent, name, std::move(items), initial,
                                [deliver](const AdminValue& item, int) { deliver(item); });
    }
    // Already rejected at the top; the case is listed so that the switch names this kind too, and
    // the throw below covers a path that returns nothing.
    case AdminTypeKind::Unsupported: break;
    }
    throw std::logic_error("unreachable input type");
}

} // namespace Zantic::Zanlib

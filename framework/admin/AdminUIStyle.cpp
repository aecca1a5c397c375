// AdminUIStyle.cpp: the styles, built once at first use, and DrawBox.
#include "framework/admin/AdminUIStyle.h"

namespace Zantic::Zanlib {

namespace {

using engine::Color;
using engine::GuiStyle;
using engine::GuiTextAlign;

// An absent background or text colour is passed on as absent, which leaves the choice to the GUI.
// `centred` sets only the side padding; the text's position comes from `align`, so a caller has to
// pass both in agreement.
GuiStyle Make(std::optional<Color> bg, std::optional<Color> text, bool centred, GuiTextAlign align) {
    GuiStyle s;
    s.fontSize = AdminUIStyle::fontSize;
    s.clip = true;
    s.background = bg;
    s.textColor = text;
    const int side = centred ? AdminUIStyle::centeredTextPadding : AdminUIStyle::textPadding;
    s.padding = {side, side, 2, 2};
    s.alignment = align;
    return s;
}

} // namespace

// Callers share this one object by reference. One that needs a variation has to copy it first, as
// DrawBox's local styles stay apart from these.
const GuiStyle& AdminUIStyle::ButtonStyle() {
    static const GuiStyle s = Make(Color(0.8f, 0.8f, 0.8f, 1), Color(0.2f, 0.2f, 0.2f), true, GuiTextAlign::MiddleCenter);
    return s;
}

const GuiStyle& AdminUIStyle::DisabledButtonStyle() {
    // Differs from ButtonStyle in the text colour alone, so a button keeps its size and place when
    // it is disabled.
    static const GuiStyle s = Make(Color(0.8f, 0.8f, 0.8f, 1), Color(0.5f, 0.5f, 0.5f), true, GuiTextAlign::MiddleCenter);
    return s;
}

const GuiStyle& AdminUIStyle::ListSelectionItemStyle() {
    // Make has no parameter for word wrap, so the lambda sets it on a local copy before the static
    // becomes const. It runs once.
    static const GuiStyle s = [] {
        GuiStyle st = Make(Color::White(), Color::Black(), true, GuiTextAlign::MiddleCenter);
        st.wordWrap = true;
        return st;
    }();
    return s;
}

const GuiStyle& AdminUIStyle::HeaderStyle() {
    static const GuiStyle s = [] {
        GuiStyle st = Make(std::nullopt, std::nullopt, false, GuiTextAlign::MiddleLeft);
        st.bold = true;
        return st;
    }();
    return s;
}

const GuiStyle& AdminUIStyle::LabelStyle() {
    static const GuiStyle s = Make(std::nullopt, std::nullopt, false, GuiTextAlign::MiddleLeft);
    return s;
}

const GuiStyle& AdminUIStyle::TextAreaStyle() {
    static const GuiStyle s = Make(std::nullopt, Color::Black(), false, GuiTextAlign::UpperLeft);
    return s;
}

const GuiStyle& AdminUIStyle::ReadOnlyTextAreaStyle() {
    static const GuiStyle s = Make(std::nullopt, Color(0.2f, 0.2f, 0.2f), false, GuiTextAlign::UpperLeft);
    return s;
}

const GuiStyle& AdminUIStyle::TextFieldStyle() {
    static const GuiStyle s = Make(std::nullopt, Color::Black(), false, GuiTextAlign::MiddleLeft);
    return s;
}

const GuiStyle& AdminUIStyle::InvalidTextFieldStyle() {
    // Same padding and alignment as TextFieldStyle, so the text does not shift when a field turns
    // invalid while someone types.
    static const GuiStyle s = Make(Color::Red(), Color::Black(), false, GuiTextAlign::MiddleLeft);
    return s;
}

void GUIUtils::DrawBox(engine::IImmediateGui& gui, const engine::GuiRect& r, int t, std::optional<Color> borderColor,
                       std::optional<Color> bgColor) {
    // The fill goes first because later boxes are drawn over earlier ones; after the strips it
    // would cover the border.
    if (bgColor) {
        GuiStyle fill;
        fill.background = AdminUIStyle::CreateSolidColorTexture(*bgColor);
        gui.Box(r, fill);
    }
    if (t > 0 && borderColor) {
        GuiStyle border;
        border.background = AdminUIStyle::CreateSolidColorTexture(*borderColor);
        // The strips lie inside the rectangle, so a border takes room from the content. For a 100
        // x 50 box at (0, 0) with t = 10, the top covers y 0 to 10, the bottom 40 to 50, the left
        // x 0 to 10 down to y 40, and the right x 90 to 100 at full height.
        const float ft = float(t);
        gui.Box({r.x, r.y, r.width, ft}, border);
        gui.Box({r.x, r.y + r.height - ft, r.width, ft}, border);
        gui.Box({r.x, r.y, ft, r.height - ft}, border);
        gui.Box({r.x + r.width - ft, r.y, ft, r.height}, border);
    }
}

} // namespace Zantic::Zanlib

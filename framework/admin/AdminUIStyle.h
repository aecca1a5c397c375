// AdminUIStyle.h: the console's fixed styles and paddings, and the box-drawing routine.
//
// Every style has font size 20 and clips its text; only the normal state exists, so pressed and
// hovered controls look like normal ones. Centred styles pad 2 on each side, the others 20, 20,
// 2, 2. "The GUI default" text colour is the GUI's own (ImGuiBridge: dark on the light console).
// A solid background is a flat fill: the GUI draws it without a texture per call.
#pragma once

#include "engine/imgui/ImmediateGui.h"
#include "engine/math/Color.h"

#include <optional>

namespace Zantic::Zanlib {

class AdminUIStyle {
public:
    static constexpr int textPadding = 20;          // side padding of left-aligned styles
    static constexpr int centeredTextPadding = 2;   // side padding of centred styles
    static constexpr int fontSize = 20;             // every style's font size
    static constexpr int DefaultItemPadding = 10;   // the root's gap between children
    static constexpr int DefaultFramePadding = 10;  // the root's margin; a group's border and inner margin
    static constexpr engine::GuiPadding ZeroPadding{0, 0, 0, 0};

    // A padding record with all four sides p.
    static engine::GuiPadding Padding(int p) { return {p, p, p, p}; }
    // The fill that stands for a 1 x 1 texture of that colour (alpha 1 when not given).
    static engine::Color CreateSolidColorTexture(engine::Color color) { return color; }
    static engine::Color CreateSolidColorTexture(float r, float g, float b, float a = 1) { return {r, g, b, a}; }

    // ---- Styles ----
    static const engine::GuiStyle& ButtonStyle();            // grey, dark text, centred
    static const engine::GuiStyle& DisabledButtonStyle();    // grey, greyed text, centred
    static const engine::GuiStyle& ListSelectionItemStyle(); // white, black text, centred, word wrap
    static const engine::GuiStyle& HeaderStyle();            // no fill, default text, left, bold
    static const engine::GuiStyle& LabelStyle();             // no fill, default text, left
    static const engine::GuiStyle& TextAreaStyle();          // no fill, black text, upper left
    static const engine::GuiStyle& ReadOnlyTextAreaStyle();  // no fill, dark grey text, upper left
    static const engine::GuiStyle& TextFieldStyle();         // no fill, black text, left
    static const engine::GuiStyle& InvalidTextFieldStyle();  // red fill, black text, left
};

class GUIUtils {
public:
    // The background (when given) over rect, then four border strips of `borderThikness` (when
    // above 0 and a colour is given): top, bottom, left (height - t) and right.
    static void DrawBox(engine::IImmediateGui& gui, const engine::GuiRect& rect, int borderThikness,
                        std::optional<engine::Color> borderColor = std::nullopt,
                        std::optional<engine::Color> bgColor = std::nullopt);
};

} // namespace Zantic::Zanlib

// ImmediateGui.h: the engine's immediate-mode GUI as the admin console sees it: four leaf
// primitives drawn anew in every pass over a rectangle in screen pixels (origin top left, y
// down), each with a style. Layout is the caller's business; the GUI only draws and hit-tests.
//
//   if (gui.Button({10, 10, 200, 40}, "Execute", style)) Run();
//   text = gui.TextField(rect, text, fieldStyle);
//
// Controls are told apart across passes by the id path pushed around them (PushId/PopId) and by
// their order of call under that path, never by their text: labels such as "Remove" repeat and a
// toggle's text changes. ImGuiBridge draws with Dear ImGui; tests use a recording fake.
#pragma once

#include "engine/math/Color.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A rectangle in screen pixels; (x, y) is its top-left corner.
struct GuiRect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const GuiRect&) const = default;
};

// Inner margins in pixels, as (left, right, top, bottom).
struct GuiPadding {
    int left = 0, right = 0, top = 0, bottom = 0;
    constexpr bool operator==(const GuiPadding&) const = default;
};

// Where a control's text sits inside its padded rectangle.
enum class GuiTextAlign { UpperLeft, MiddleLeft, MiddleCenter };

// How a control looks. Only the normal state exists: hovered and pressed controls look the same.
struct GuiStyle {
    int fontSize = 20;                   // pixels
    bool bold = false;                   // bold face
    bool clip = true;                    // text is cut at the rectangle
    bool wordWrap = false;               // text wraps at the padded width
    std::optional<Color> background;     // filled behind the control; none draws no fill
    std::optional<Color> textColor;      // none: the GUI's default text colour
    GuiPadding padding;                  // inner margins
    GuiTextAlign alignment = GuiTextAlign::MiddleLeft;  // text placement
};

// Accepts (true) or drops one typed character, given as a Unicode code point.
using GuiCharFilter = std::function<bool(char32_t)>;

class IImmediateGui {
public:
    virtual ~IImmediateGui() = default;

    // Size of the screen the pass draws on, in pixels.
    virtual float ScreenWidth() const = 0;
    virtual float ScreenHeight() const = 0;

    // Opens and closes one level of the id path that tells controls apart.
    virtual void PushId(const void* id) = 0;
    virtual void PopId() = 0;

    // A push button; true in the pass in which it was clicked.
    virtual bool Button(const GuiRect& rect, std::string_view text, const GuiStyle& style) = 0;
    // A one-line text field showing `text`; returns the text after this pass's typing. The
    // filter, when given, drops typed characters as they arrive.
    virtual std::string TextField(const GuiRect& rect, const std::string& text, const GuiStyle& style,
                                  const GuiCharFilter& filter = {}) = 0;
    // Text without interaction.
    virtual void Label(const GuiRect& rect, std::string_view text, const GuiStyle& style) = 0;
    // An empty box: the style's background over the rectangle.
    virtual void Box(const GuiRect& rect, const GuiStyle& style) = 0;
    // Read-only multi-line text that scrolls inside the rectangle; lines may carry the console's
    // markup "<color=#RRGGBB>", "<color=name>", "</color>", "<b>" and "</b>".
    virtual void TextArea(const GuiRect& rect, std::string_view text, const GuiStyle& style) = 0;
};

} // namespace engine

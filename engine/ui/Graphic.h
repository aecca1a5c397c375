// Graphic.h: the UI's drawables: images, raw images and text labels.
//
// A graphic draws in its node's rectangle with `color` (its alpha included), times the tint of
// the selectable driving it (stateTint, not saved) and the alpha of the canvas groups above it.
// It is hit by the pointer where its rectangle is, while raycastTarget is on. A graphic added to
// an object gives it a RectTransform when it has none.
//
//   Image  a sprite, or a flat colour without one: Simple (stretched over the rectangle), Sliced
//          (the sprite's border kept at its size, the middle stretched) or Filled (a horizontal
//          or vertical part of it, fillAmount from fillOrigin). ImageGeometry gives the quads.
//   Text   UTF-8 text in DejaVu Sans at fontSize canvas units, broken into lines within the
//          rectangle (Wrap) or not (Overflow), aligned in it by `alignment`; its preferred size
//          is measured with the real font.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"

#include <string>
#include <vector>

namespace engine {
class Texture;
}

namespace engine::ui {

struct Sprite;

class Graphic : public Component {
public:
    Color color = Color::White();      // tint and alpha
    bool raycastTarget = true;         // can be hit by the pointer
    Color stateTint = Color::White();  // set by a selectable's colour transition (not saved)

    RectTransform& Rect() { return EnsureRect(Owner()); }
    // The colour it draws with before the canvas groups: color * stateTint.
    Color DrawColor() const { return color * stateTint; }

protected:
    void Awake() override { EnsureRect(Owner()); }
};

// ---------------------------------------------------------------------------------------------
// Image
// ---------------------------------------------------------------------------------------------

enum class ImageType { Simple = 0, Sliced = 1, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1 };

class Image : public Graphic {
public:
    std::string sprite;                      // library name; empty: a flat colour
    ImageType type = ImageType::Simple;      // how the sprite covers the rectangle
    FillMethod fillMethod = FillMethod::Horizontal;  // Filled: the direction of the fill
    int fillOrigin = 0;                      // Filled: 0 from the left (bottom), 1 from the right (top)
    float fillAmount = 1;                    // Filled: the part shown, 0..1
    bool fillCenter = true;                  // Sliced: draw the middle
    bool preserveAspect = false;             // Simple/Filled: fit the sprite's aspect inside the rectangle
    float pixelsPerUnitMultiplier = 1;       // Sliced: sprite pixels per canvas unit of border

    // The sprite, or null (no name, or not found).
    const Sprite* GetSprite() const;
    // Sizes the rectangle to the sprite's pixels.
    void SetNativeSize();
};

// One textured quad of an image, in the node's own space.
struct ImageQuad {
    UIRect rect;  // where, own space
    UIRect uv;    // which part of the sprite, 0..1 with v up
};

// The quads an image draws in its own rectangle `local` (none for a fill of 0 or no area).
std::vector<ImageQuad> ImageGeometry(const Image& image, UIRect local);

// ---------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------

enum class TextAnchor {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };
enum class FontStyle { Normal = 0, Bold = 1 };

class Text : public Graphic {
public:
    std::string text;                                             // UTF-8, "\n" breaks lines
    int fontSize = 14;                                            // canvas units
    FontStyle fontStyle = FontStyle::Normal;                      // regular or bold
    TextAnchor alignment = TextAnchor::UpperLeft;                 // placement in the rectangle
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;  // break at the width or not
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;    // drop lines below the rectangle or not
    float lineSpacing = 1;                                        // factor on the font's line height

    // Lines at the canvas font size, broken within `width` (Wrap) or only at "\n".
    TextLayoutResult Layout(float width) const;
    // The lines it shows in its current rectangle (Truncate drops those that do not fit).
    TextLayoutResult VisibleLayout() const;
    // Width of the widest line without breaking; height of the lines broken at the current width.
    float PreferredWidth() const;
    float PreferredHeight() const;
    // The size the text takes laid out within `within`: lines broken at within.x (when Wrap), the
    // widest line's width and the lines' height (not clipped to within.y).
    Vec2 PreferredSize(Vec2 within) const;
    // The font it is laid out with (canvas units), or null without fonts.
    const Font* LayoutFont() const;
};

// ---------------------------------------------------------------------------------------------
// RawImage
// ---------------------------------------------------------------------------------------------

// A texture made elsewhere (a render texture holding a level preview, a picture made in code)
// stretched over the rectangle and tinted by its colour. The texture is the owner's, kept alive
// while it is shown; it is not part of layout files (a texture is not data). Without one it
// draws nothing but is still hit like any graphic.
class RawImage : public Graphic {
public:
    const Texture* texture = nullptr;  // what it shows
};

// Offset of line `index` of `layout` inside `local`, by the alignment (own space, y up): the
// position of the line's top-left corner.
Vec2 LinePosition(const Text& text, const TextLayoutResult& layout, size_t index, UIRect local);

} // namespace engine::ui

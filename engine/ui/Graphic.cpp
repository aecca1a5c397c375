/*
 * Turns image and text settings into geometry in a node's own space. ImageGeometry chooses between
 * a sliced grid, one stretched or aspect-fitted quad, and a partial quad whose uv is cut by the
 * same share as its rectangle. Text lays its string out with a font from FontCache, VisibleLayout
 * trims that to the rectangle, and LinePosition turns a layout into line corners. No result is
 * stored on the components, so each call follows the current fields.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::ui {

// ---------------------------------------------------------------- Image

const Sprite* Image::GetSprite() const { return sprite.empty() ? nullptr : SpriteLibrary::Find(sprite); }

void Image::SetNativeSize() {
    const Sprite* s = GetSprite();
    if (!s) return;
    RectTransform& r = EnsureRect(Owner());
    r.SetSizeWithCurrentAnchors(Axis::Horizontal, s->Size().x);
    r.SetSizeWithCurrentAnchors(Axis::Vertical, s->Size().y);
}

namespace {

// `area` shrunk to the sprite's aspect, centred.
UIRect FitAspect(UIRect area, Vec2 spriteSize) {
    if (spriteSize.x <= 0 || spriteSize.y <= 0 || area.size.x <= 0 || area.size.y <= 0) return area;
    const float want = spriteSize.x / spriteSize.y, have = area.size.x / area.size.y;
    Vec2 size = area.size;
    // The axis with room to spare shrinks: a 50x50 sprite in a 200x100 area has want 1 and have 2,
    // so the width becomes 100 and the centring below moves min.x by 50.
    if (have > want) size.x = size.y * want;
    else size.y = size.x / want;
    return {area.min + (area.size - size) * 0.5f, size};
}

void Sliced(const Image& img, const Sprite& s, UIRect local, std::vector<ImageQuad>& out) {
    const float ppu = img.pixelsPerUnitMultiplier > 0 && std::isfinite(img.pixelsPerUnitMultiplier) ? img.pixelsPerUnitMultiplier : 1;
    const Vec2 px = s.Size();
    // Borders in own units; when the rectangle is smaller than both borders together, they share it.
    float l = s.border.left / ppu, r = s.border.right / ppu, b = s.border.bottom / ppu, t = s.border.top / ppu;
    // Both borders shrink by one factor, which keeps their ratio: 20 and 20 in a width of 30
    // become 15 and 15, leaving no middle column.
    if (l + r > local.size.x && l + r > 0) { const float k = local.size.x / (l + r); l *= k; r *= k; }
    if (b + t > local.size.y && b + t > 0) { const float k = local.size.y / (b + t); b *= k; t *= k; }
    const float xs[4] = {local.min.x, local.min.x + l, local.Max().x - r, local.Max().x};
    const float ys[4] = {local.min.y, local.min.y + b, local.Max().y - t, local.Max().y};
    // The uv cuts use the border in sprite pixels, not the scaled l and r, so a shrunken border
    // still shows its whole strip of the sprite. A left border of 10 on a 40 pixel sprite cuts at
    // 0.25.
    const float us[4] = {0, s.border.left / px.x, 1 - s.border.right / px.x, 1};
    const float vs[4] = {0, s.border.bottom / px.y, 1 - s.border.top / px.y, 1};
    for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 3; ++ix) {
            if (ix == 1 && iy == 1 && !img.fillCenter) continue;
            const UIRect rect{{xs[ix], ys[iy]}, {xs[ix + 1] - xs[ix], ys[iy + 1] - ys[iy]}};
            // A side without a border gives an empty row or column, which adds no quad.
            if (rect.size.x <= 0 || rect.size.y <= 0) continue;
            out.push_back({rect, {{us[ix], vs[iy]}, {us[ix + 1] - us[ix], vs[iy + 1] - vs[iy]}}});
        }
}

} // namespace

std::vector<ImageQuad> ImageGeometry(const Image& image, UIRect local) {
    std::vector<ImageQuad> out;
    if (local.size.x <= 0 || local.size.y <= 0) return out;
    const Sprite* s = image.GetSprite();
    const UIRect fullUv{{0, 0}, {1, 1}};
    // A Sliced image without a sprite or border falls through to the single quad below, where
    // preserveAspect applies to it. The pixel size is checked because Sliced divides by the
    // sprite's size.
    if (image.type == ImageType::Sliced && s && !s->border.IsZero() && s->pixels.width > 0 && s->pixels.height > 0) {
        Sliced(image, *s, local, out);
        return out;
    }
    UIRect area = image.preserveAspect && s ? FitAspect(local, s->Size()) : local;
    if (image.type != ImageType::Filled) {
        out.push_back({area, fullUv});
        return out;
    }
    // The finite test comes first because std::clamp would let a NaN through; a NaN or infinite
    // amount draws nothing.
    const float amount = std::isfinite(image.fillAmount) ? std::clamp(image.fillAmount, 0.0f, 1.0f) : 0.0f;
    if (amount <= 0) return out;
    const int axis = image.fillMethod == FillMethod::Horizontal ? 0 : 1;
    const bool fromEnd = image.fillOrigin == 1;
    UIRect rect = area, uv = fullUv;
    // References into rect and uv let the same steps serve both axes.
    float& size = axis == 0 ? rect.size.x : rect.size.y;
    float& start = axis == 0 ? rect.min.x : rect.min.y;
    float& uvSize = axis == 0 ? uv.size.x : uv.size.y;
    float& uvStart = axis == 0 ? uv.min.x : uv.min.y;
    // Read before the next line overwrites it, since size refers to the rectangle itself.
    const float full = size;
    size = full * amount;
    uvSize = amount;
    // Filling from the far end moves the start so the far edge stays put: width 200 at 0.25 gives
    // size 50, start moved by 150 and uv from 0.75 to 1.
    if (fromEnd) {
        start += full - size;
        uvStart = 1 - amount;
    }
    out.push_back({rect, uv});
    return out;
}

// ---------------------------------------------------------------- Text

const Font* Text::LayoutFont() const { return FontCache::Get(std::max(1, fontSize), fontStyle == FontStyle::Bold); }

TextLayoutResult Text::Layout(float width) const {
    const Font* font = LayoutFont();
    if (!font) return {};
    const float wrapAt = horizontalOverflow == HorizontalWrapMode::Wrap ? width : std::numeric_limits<float>::infinity();
    // A wrapping label of no width still shows one character per line, never nothing.
    return LayoutText(*font, text, horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(1.0f, wrapAt) : wrapAt, lineSpacing);
}

TextLayoutResult Text::VisibleLayout() const {
    // Rect() is not const because it goes through EnsureRect, hence the cast.
    const UIRect local = const_cast<Text*>(this)->Rect().Rect();
    TextLayoutResult r = Layout(local.size.x);
    // The small tolerance keeps a line that fits exactly from being lost to rounding. A height of
    // 50 with lines of 20 shows two.
    if (verticalOverflow == VerticalWrapMode::Truncate && r.lineHeight > 0) {
        // Lines whose full height fits; the first line always shows.
        const size_t fit = std::max<size_t>(1, size_t(std::floor(local.size.y / r.lineHeight + 1e-3f)));
        if (r.lines.size() > fit) r.lines.resize(fit);
        r.height = r.lineHeight * float(r.lines.size());
        // The widest line may have been dropped, so the width is measured again; the height above
        // is what LinePosition aligns by.
        r.width = 0;
        for (const TextLine& l : r.lines) r.width = std::max(r.width, float(l.width));
    }
    return r;
}

float Text::PreferredWidth() const { return Layout(std::numeric_limits<float>::infinity()).width; }

// Depends on the rectangle's present width when wrapping, so a change of width can change the
// answer.
float Text::PreferredHeight() const { return Layout(const_cast<Text*>(this)->Rect().Size().x).height; }

Vec2 Text::PreferredSize(Vec2 within) const {
    const TextLayoutResult r = Layout(within.x);
    return {r.width, r.height};
}

Vec2 LinePosition(const Text& text, const TextLayoutResult& layout, size_t index, UIRect local) {
    const int a = static_cast<int>(text.alignment);
    // The enum runs row by row: MiddleRight is 5, giving column 2 and row 1.
    const int col = a % 3, row = a / 3;
    const float lineWidth = index < layout.lines.size() ? float(layout.lines[index].width) : 0;
    float x = local.min.x;
    if (col == 1) x = local.min.x + (local.size.x - lineWidth) * 0.5f;
    if (col == 2) x = local.Max().x - lineWidth;
    float top = local.Max().y;  // top of the block
    // Half the free height goes above the block: a height of 100 with 40 of text puts the top 30
    // below the upper edge.
    if (row == 1) top = local.Max().y - (local.size.y - layout.height) * 0.5f;
    if (row == 2) top = local.min.y + layout.height;
    return {x, top - layout.lineHeight * float(index)};
}

} // namespace engine::ui

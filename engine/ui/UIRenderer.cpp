/*
 * Turns the draw list into renderer calls. Each Draw refreshes the pixel scale and target height
 * that ToPixel reads, then takes the items in order, sets the clip and picks a drawing routine by
 * the graphic's concrete type. Two caches live on between calls: sprite textures, dropped when the
 * library's generation changes, and text textures, dropped when a Draw did not use them. The
 * drawing routines depend on this state, so they must run inside Draw, after its setup.
 */
#include "engine/ui/UIRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIScreen.h"

#include <cmath>

namespace engine::ui {

// With a 540x960 UI on a 1080x1920 target the scale is 2, so UI point (100, 100) becomes pixel
// (200, 1720).
Vec2 UIRenderer::ToPixel(Vec2 ui) const {
    return {ui.x * pixelScale_.x, targetHeight_ - ui.y * pixelScale_.y};
}

void UIRenderer::ApplyClip(const std::optional<UIRect>& clip) {
    // Consecutive items often share a clip; this saves the renderer call. It is right only while
    // clip_ mirrors what the renderer holds.
    if (clip == clip_) return;
    clip_ = clip;
    if (!clip) {
        renderer_->SetClipRect(std::nullopt);
        return;
    }
    // The pixel rectangle starts at its top, which is the largest y in UI space. At scale 1 on a
    // 960-pixel target, a clip from y 100 with height 200 starts at pixel y 660.
    const Vec2 topLeft = ToPixel({clip->min.x, clip->Max().y});
    renderer_->SetClipRect(PixelRect{topLeft.x, topLeft.y, clip->size.x * pixelScale_.x, clip->size.y * pixelScale_.y});
}

const Texture* UIRenderer::SpriteTexture(const std::string& name) {
    // A new generation drops all sprite textures at once, so a pointer returned earlier must not
    // be kept across calls.
    if (SpriteLibrary::Generation() != spriteGeneration_) {
        sprites_.clear();
        spriteGeneration_ = SpriteLibrary::Generation();
    }
    // A failed lookup is stored too, as an invalid texture, so a missing sprite is searched for
    // once per generation and not on every frame.
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second.Valid() ? &it->second : nullptr;
    const Sprite* s = SpriteLibrary::Find(name);
    Texture t;
    if (s && !s->pixels.Empty()) t = renderer_->CreateTexture(s->pixels);
    auto& slot = sprites_[name] = std::move(t);
    return slot.Valid() ? &slot : nullptr;
}

void UIRenderer::Draw(World& world) { Draw(CollectUI(world)); }

void UIRenderer::Draw(const std::vector<UIDrawItem>& items) {
    ++drawCount_;
    const Viewport vp = renderer_->TargetSize();
    pixelScale_ = {float(vp.width) / float(UIScreen::Width()), float(vp.height) / float(UIScreen::Height())};
    targetHeight_ = float(vp.height);
    // clip_ and the renderer's clip are cleared together, so ApplyClip's comparison starts from a
    // known state whatever was drawn before.
    clip_.reset();
    renderer_->SetClipRect(std::nullopt);
    for (const UIDrawItem& item : items) {
        if (item.alpha <= 0) continue;
        if (item.clip && (item.clip->size.x <= 0 || item.clip->size.y <= 0)) continue;
        ApplyClip(item.clip);
        if (auto* img = dynamic_cast<const Image*>(item.graphic)) DrawImage(*img, item);
        else if (auto* raw = dynamic_cast<const RawImage*>(item.graphic)) DrawRawImage(*raw, item);
        else if (auto* txt = dynamic_cast<const Text*>(item.graphic)) DrawText(*txt, item);
    }
    ApplyClip(std::nullopt);
    // Lines not drawn this time are gone from the screen: let their textures go.
    for (auto it = texts_.begin(); it != texts_.end();)
        it = it->second.usedAt == drawCount_ ? std::next(it) : texts_.erase(it);
}

void UIRenderer::DrawRawImage(const RawImage& image, const UIDrawItem& item) {
    Color c = image.DrawColor();
    c.a *= item.alpha;
    if (c.a <= 0 || !image.texture || !image.texture->Valid()) return;
    const UIRect& r = item.rect.local;
    const Vec2 lo = r.min, hi = r.Max();
    const Vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Mesh mesh;
    for (int k = 0; k < 4; ++k) mesh.vertices.push_back({Vec3(ToPixel(item.rect.toWorld.Apply(corners[k]))), Color::White(), uvs[k]});
    mesh.indices = {0, 1, 2, 0, 2, 3};
    Material m;
    m.color = c;
    m.texture = image.texture;
    renderer_->DrawScreenMesh(mesh, m);
}

void UIRenderer::DrawImage(const Image& image, const UIDrawItem& item) {
    Color c = image.DrawColor();
    c.a *= item.alpha;
    if (c.a <= 0) return;
    const Texture* tex = nullptr;
    // An empty name or "white" leaves the texture null, and the quads are filled with the plain
    // colour.
    if (!image.sprite.empty() && image.sprite != "white") {
        tex = SpriteTexture(image.sprite);
        if (!tex) return;  // a named sprite that does not exist draws nothing (logged by the library)
    }
    Mesh mesh;
    for (const ImageQuad& q : ImageGeometry(image, item.rect.local)) {
        const Vec2 lo = q.rect.min, hi = q.rect.Max();
        const Vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
        const Vec2 uvs[4] = {q.uv.min, {q.uv.Max().x, q.uv.min.y}, q.uv.Max(), {q.uv.min.x, q.uv.Max().y}};
        // Indices count from the quad's first vertex: the second quad has base 4 and gets 4, 5, 6,
        // 4, 6, 7.
        const uint32_t base = uint32_t(mesh.vertices.size());
        for (int k = 0; k < 4; ++k)
            mesh.vertices.push_back({Vec3(ToPixel(item.rect.toWorld.Apply(corners[k]))), Color::White(), uvs[k]});
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    if (mesh.vertices.empty()) return;
    Material m;
    m.color = c;
    m.texture = tex;
    renderer_->DrawScreenMesh(mesh, m);
}

void UIRenderer::DrawText(const Text& text, const UIDrawItem& item) {
    Color c = text.DrawColor();
    c.a *= item.alpha;
    const TextLayoutResult layout = text.VisibleLayout();
    // Lines are drawn at the vertical scale; a text squeezed to no width (an x-scale of 0) shows
    // nothing rather than its full width.
    const bool flat = item.rect.toWorld.xAxis.Length() <= 1e-4f;
    if (c.a > 0 && !text.text.empty() && !flat) {
        const float scale = item.scale * pixelScale_.y;
        // Glyphs are made at their final pixel size instead of being stretched. Font size 20 at
        // item scale 1.5 and pixel scale 2 gives 60.
        const int px = std::max(1, int(std::lround(float(text.fontSize) * scale)));
        const bool bold = text.fontStyle == FontStyle::Bold;
        const Font* font = FontCache::Get(px, bold);
        const int col = int(text.alignment) % 3;
        for (size_t i = 0; font && i < layout.lines.size(); ++i) {
            const TextLine& line = layout.lines[i];
            if (line.text.empty()) continue;
            // The key names what shapes the texture, plus the graphic's id. Colour is left out
            // because it is applied when drawing, so a fade reuses the same texture.
            const std::string key = std::to_string(text.InstanceId()) + "|" + std::to_string(px) + (bold ? "b|" : "r|") + line.text;
            CachedText& entry = texts_[key];
            if (!entry.texture.Valid()) entry.texture = renderer_->CreateTextTexture(*font, line.text);
            entry.usedAt = drawCount_;
            if (!entry.texture.Valid()) continue;
            const Vec2 topLeft = ToPixel(item.rect.toWorld.Apply(LinePosition(text, layout, i, item.rect.local)));
            // The line drawn at pixel size may be a little wider or narrower than laid out.
            const float drift = float(line.width) * scale - float(entry.texture.Width());
            // A line laid out 100 wide at scale 2 should take 200 pixels; if its texture is 196,
            // drift is 4. Centred text moves right by 2, right-aligned text by 4, left-aligned
            // text not at all.
            const float x = topLeft.x + (col == 1 ? drift * 0.5f : col == 2 ? drift : 0);
            renderer_->DrawTexture(entry.texture, {std::round(x), std::round(topLeft.y), float(entry.texture.Width()),
                                                   float(entry.texture.Height())}, c);
        }
    }
    // Outside the block above, so an empty input field still shows its caret.
    DrawCaret(text, item);
}

void UIRenderer::DrawCaret(const Text& text, const UIDrawItem& item) {
    const InputField* field = text.Owner().GetComponentInParent<InputField>();
    // A field may have several texts below it; only the one it names as its text component gets
    // the caret.
    if (!field || !field->IsFocused() || field->textComponent.Get() != &text) return;
    if (std::fmod(Time::RealtimeSinceStartup(), 1.0) >= 0.5) return;  // blinks twice a second
    const TextLayoutResult layout = text.Layout(item.rect.local.size.x);
    const size_t last = layout.lines.empty() ? 0 : layout.lines.size() - 1;
    Vec2 top = LinePosition(text, layout, last, item.rect.local);
    if (!layout.lines.empty()) top.x += float(layout.lines[last].width);
    const float h = layout.lineHeight > 0 ? layout.lineHeight : float(text.fontSize);
    const Vec2 a = ToPixel(item.rect.toWorld.Apply({top.x, top.y - h}));
    const Vec2 b = ToPixel(item.rect.toWorld.Apply({top.x + 2, top.y}));
    // The y flip puts a below b in pixels, so the differences need abs. The quad is then moved to
    // the midpoint of the two corners.
    Mesh m = Mesh::Quad({std::abs(b.x - a.x), std::abs(b.y - a.y)});
    for (Vertex& v : m.vertices) v.position += Vec3((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0);
    Material mat;
    mat.color = text.DrawColor();
    mat.color.a *= item.alpha;
    renderer_->DrawScreenMesh(m, mat);
}

} // namespace engine::ui

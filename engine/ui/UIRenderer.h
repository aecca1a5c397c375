// UIRenderer.h: draws a world's UI with the engine's renderer, over whatever is on the target.
//
// It only reads the model (CollectUI): images become textured screen meshes (sprites as
// textures made once per sprite; raw images with the texture they hold), text lines become
// text textures made once per line and kept while the line stays, clipping becomes the
// renderer's clip rectangle, and a focused input field gets a blinking caret. UI coordinates
// (y up, UIScreen pixels) are mapped onto the renderer's target, flipping y once. One drawer per renderer (its textures belong to it).
#pragma once

#include "engine/render/Renderer.h"
#include "engine/ui/UIDrawList.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace engine::ui {

class Image;
class RawImage;
class Text;

class UIRenderer {
public:
    explicit UIRenderer(Renderer& renderer) : renderer_(&renderer) {}

    // Draws every canvas of the world, back to front.
    void Draw(World& world);
    // Draws collected items, back to front.
    void Draw(const std::vector<UIDrawItem>& items);
    // Text textures held for lines still shown (tests of the cache).
    size_t CachedTextCount() const { return texts_.size(); }

private:
    void DrawImage(const Image& image, const UIDrawItem& item);
    void DrawRawImage(const RawImage& image, const UIDrawItem& item);
    void DrawText(const Text& text, const UIDrawItem& item);
    void DrawCaret(const Text& text, const UIDrawItem& item);
    // UI screen point (y up) to target pixel (y down).
    Vec2 ToPixel(Vec2 ui) const;
    void ApplyClip(const std::optional<UIRect>& clip);
    const Texture* SpriteTexture(const std::string& name);

    struct CachedText {
        Texture texture;      // the line, white
        uint64_t usedAt = 0;  // draw call that last used it
    };
    Renderer* renderer_;
    Vec2 pixelScale_{1, 1};                         // target pixels per UI pixel
    float targetHeight_ = 0;                        // target height, pixels
    std::map<std::string, Texture> sprites_;        // by sprite name
    uint64_t spriteGeneration_ = 0;                 // library generation the sprites belong to
    std::map<std::string, CachedText> texts_;       // by graphic, size, style and line text
    uint64_t drawCount_ = 0;                        // Draw calls so far
    std::optional<UIRect> clip_;                    // clip in force (UI space)
};

} // namespace engine::ui

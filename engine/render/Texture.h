// Texture.h: an image on the renderer's side, owned (move-only). A texture made as a render
// target can be drawn into (Renderer::SetTarget) and then sampled like any other. A texture
// may outlive its renderer (SDL frees textures with their renderer): it then turns invalid.
#pragma once

#include <memory>

struct SDL_Texture;

namespace engine {

class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Holds a texture whose renderer still exists.
    bool Valid() const { return texture_ != nullptr && !owner_.expired(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // True when the renderer can draw into it.
    bool IsRenderTarget() const { return target_; }
    // The native handle (for the renderer); null once invalid.
    SDL_Texture* Native() const { return Valid() ? texture_ : nullptr; }

private:
    friend class Renderer;
    Texture(SDL_Texture* texture, std::weak_ptr<void> owner, int width, int height, bool target)
        : texture_(texture), owner_(std::move(owner)), width_(width), height_(height), target_(target) {}

    SDL_Texture* texture_ = nullptr;
    std::weak_ptr<void> owner_;  // the renderer's life token
    int width_ = 0, height_ = 0;
    bool target_ = false;
};

} // namespace engine

// Texture.h: an image on the renderer's side, owned (move-only). A texture made as a render
// target can be drawn into (Renderer::SetTarget) and then sampled like any other.
#pragma once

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

    bool Valid() const { return texture_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // True when the renderer can draw into it.
    bool IsRenderTarget() const { return target_; }
    // The native handle (for the renderer).
    SDL_Texture* Native() const { return texture_; }

private:
    friend class Renderer;
    Texture(SDL_Texture* texture, int width, int height, bool target)
        : texture_(texture), width_(width), height_(height), target_(target) {}

    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    bool target_ = false;
};

} // namespace engine

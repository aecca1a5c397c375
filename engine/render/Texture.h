// Texture.h: an image on the renderer's side, owned (move-only). A texture made as a render
// target can be drawn into (Renderer::SetTarget) and then sampled like any other. A texture
// may outlive its renderer: it then turns invalid and frees nothing.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

// The side that holds native textures (a renderer's backend); a texture asks it to free its own.
class TextureOwner {
public:
    virtual ~TextureOwner() = default;
    // Frees the native texture of that id (ids are never reused while the owner lives).
    virtual void ReleaseTexture(uint32_t id) = 0;
};

class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Holds a texture whose renderer still exists.
    bool Valid() const { return id_ != 0 && !owner_.expired(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // True when the renderer can draw into it.
    bool IsRenderTarget() const { return target_; }
    // The owner's id of the native texture; 0 once invalid.
    uint32_t Id() const { return Valid() ? id_ : 0; }
    // True when `owner` made this texture (and still exists).
    bool OwnedBy(const TextureOwner* owner) const { return Valid() && owner_.lock().get() == owner; }

private:
    friend class Renderer;
    Texture(std::weak_ptr<TextureOwner> owner, uint32_t id, int width, int height, bool target)
        : owner_(std::move(owner)), id_(id), width_(width), height_(height), target_(target) {}
    void Release();

    std::weak_ptr<TextureOwner> owner_;  // the backend that holds the native texture
    uint32_t id_ = 0;                    // its id there; 0 for none
    int width_ = 0, height_ = 0;
    bool target_ = false;
};

} // namespace engine

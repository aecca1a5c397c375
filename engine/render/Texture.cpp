// Texture.cpp: ownership of the native texture.
#include "engine/render/Texture.h"

#include <utility>

namespace engine {

// Locking keeps the owner alive during the call; if it is already gone, there is nothing to free.
// Zeroing the id makes a second call harmless.
void Texture::Release() {
    if (id_ == 0) return;
    if (std::shared_ptr<TextureOwner> owner = owner_.lock()) owner->ReleaseTexture(id_);
    id_ = 0;
    owner_.reset();
}

Texture::~Texture() { Release(); }

// The source's id becomes 0, so its destructor frees nothing.
Texture::Texture(Texture&& other) noexcept
    : owner_(std::move(other.owner_)), id_(std::exchange(other.id_, 0)), width_(other.width_),
      height_(other.height_), target_(other.target_) {}

Texture& Texture::operator=(Texture&& other) noexcept {
    // Without this check a self-move would release the very texture being kept.
    if (this != &other) {
        Release();
        owner_ = std::move(other.owner_);
        id_ = std::exchange(other.id_, 0);
        width_ = other.width_;
        height_ = other.height_;
        target_ = other.target_;
    }
    return *this;
}

} // namespace engine

// Texture.cpp: ownership of the native texture.
#include "engine/render/Texture.h"

#include <utility>

#include <SDL.h>

namespace engine {

Texture::~Texture() {
    if (Valid()) SDL_DestroyTexture(texture_);
}

Texture::Texture(Texture&& other) noexcept
    : texture_(std::exchange(other.texture_, nullptr)), owner_(std::move(other.owner_)), width_(other.width_),
      height_(other.height_), target_(other.target_) {}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        if (Valid()) SDL_DestroyTexture(texture_);
        texture_ = std::exchange(other.texture_, nullptr);
        owner_ = std::move(other.owner_);
        width_ = other.width_;
        height_ = other.height_;
        target_ = other.target_;
    }
    return *this;
}

} // namespace engine

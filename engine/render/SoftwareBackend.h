// SoftwareBackend.h: the fallback backend: SDL's software renderer drawing into a memory
// surface (offscreen) or a window's surface. Every material draws as `Unlit`; colours are
// clamped to 1 per vertex; there is no bloom and no multisampling.
#pragma once

#include "engine/render/RenderBackend.h"

#include <map>
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class SoftwareBackend;

struct SoftwareBackendResult {
    std::shared_ptr<SoftwareBackend> backend;  // null on failure
    std::string error;
};

class SoftwareBackend final : public RenderBackend {
public:
    // A window titled `title` when given, else an offscreen surface.
    static SoftwareBackendResult Create(const std::string* title, int width, int height, bool resizable);
    ~SoftwareBackend() override;

    RenderBackendKind Kind() const override { return RenderBackendKind::Software; }
    std::string DriverName() const override;
    Viewport OutputSize() const override;
    SDL_Window* Window() const override { return window_; }
    SDL_Renderer* NativeRenderer() const override { return renderer_; }

    bool SetTarget(uint32_t textureId, std::string& error) override;
    uint32_t CreateRenderTexture(int width, int height) override;
    uint32_t CreateTexture(const Image& image) override;
    void ReleaseTexture(uint32_t id) override;
    void SetClip(std::optional<PixelRect> rect) override;

    void Clear(Color color) override;
    void Draw(const std::vector<PixelVertex>& triangles, const Material& material) override;
    Image ReadPixels() override;
    void Present() override;

private:
    SoftwareBackend() = default;
    SDL_Texture* Find(uint32_t id) const;

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // offscreen only
    SDL_Renderer* renderer_ = nullptr;
    bool videoInit_ = false;
    std::map<uint32_t, SDL_Texture*> textures_;
    uint32_t nextId_ = 1;
    uint32_t target_ = 0;  // 0: the output
};

} // namespace engine

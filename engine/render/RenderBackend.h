// RenderBackend.h: what the renderer asks of a drawing backend (internal to engine/render).
// The renderer projects and clips meshes on the CPU and hands over triangles already in
// pixels of the current target (y down), with their colours (not clamped: values above 1 are
// high dynamic range) and texture coordinates (v up). A backend owns the native targets and
// textures, keyed by ids it gives out.
//
// Two backends: OpenGL (GlBackend.h), used whenever a 3.3 core context can be made, and the
// SDL software renderer (SoftwareBackend.h), the fallback when it cannot or when asked for.
#pragma once

#include "engine/render/Renderer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// One vertex of a triangle in target pixels.
struct PixelVertex {
    float x = 0, y = 0;  // pixel, (0,0) the target's top-left corner
    Color color;         // vertex colour x material tint
    Vec2 uv;             // texture coordinate, v up
};

class RenderBackend : public TextureOwner {
public:
    ~RenderBackend() override = default;

    virtual RenderBackendKind Kind() const = 0;
    // "opengl: <renderer string>" or the SDL render driver's name.
    virtual std::string DriverName() const = 0;
    // The window's drawable or the offscreen image, in pixels.
    virtual Viewport OutputSize() const = 0;
    virtual SDL_Window* Window() const = 0;
    virtual SDL_Renderer* NativeRenderer() const { return nullptr; }

    // Draws into the render texture of that id from now on (0: the output); false with `error`.
    virtual bool SetTarget(uint32_t textureId, std::string& error) = 0;
    // A transparent render target, or 0.
    virtual uint32_t CreateRenderTexture(int width, int height) = 0;
    // A texture holding the image's pixels, or 0.
    virtual uint32_t CreateTexture(const Image& image) = 0;
    // Pixels outside the rectangle are left alone by later draws; none draws everywhere.
    virtual void SetClip(std::optional<PixelRect> rect) = 0;

    virtual void Clear(Color color) = 0;
    // A triangle list (three vertices each) drawn with the material.
    virtual void Draw(const std::vector<PixelVertex>& triangles, const Material& material) = 0;
    // The current target's pixels (rows top to bottom); empty on failure.
    virtual Image ReadPixels() = 0;
    virtual void Present() = 0;
};

} // namespace engine

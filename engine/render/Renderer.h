// Renderer.h: draws meshes, textures and text into a window or an offscreen image, reads the
// pixels back and writes screenshots. Headless use needs no video driver at all: an offscreen
// renderer draws into a memory surface with SDL's software renderer.
//
//   auto [r, err] = Renderer::CreateOffscreen(540, 960);
//   r->Clear(Color::Black());
//   r->DrawMesh(Mesh::Quad({1, 1}, Color::Red()), Affine::FromTRS({0, 0, 0}), material, camera);
//   r->Screenshot("out.png");
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Affine.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Vertex;

namespace engine {

// A rectangle in pixels, (x, y) its top-left corner.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// Which point of a text line sits at the given pixel.
enum class TextAnchor { TopLeft, Center, BottomLeft };

class Renderer;

// Result of creating a renderer.
struct [[nodiscard]] RendererResult {
    std::unique_ptr<Renderer> renderer;  // null on failure
    std::string error;
};

// Result of a screenshot or another call that can fail.
struct [[nodiscard]] RenderResult {
    bool ok = false;
    std::string error;  // empty on success
};

class Renderer {
public:
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // ---- creation
    // Draws into memory (software renderer); needs no video driver.
    static RendererResult CreateOffscreen(int width, int height);
    // Opens a window (any video driver, "offscreen" and "dummy" included) and its renderer.
    static RendererResult CreateWindowed(const std::string& title, int width, int height);

    // ---- targets
    // Size of the current target (the window or image, or the bound render texture).
    Viewport TargetSize() const;
    // Size of the window or offscreen image.
    Viewport OutputSize() const;
    // Draws into `target` (a render texture) from now on; null returns to the output.
    RenderResult SetTarget(Texture* target);
    // A texture that can be drawn into and sampled, transparent at first.
    Texture CreateRenderTexture(int width, int height);
    // A texture holding an image's pixels.
    Texture CreateTexture(const Image& image);

    // ---- drawing
    // Fills the current target.
    void Clear(Color color);
    // Draws a mesh placed by `world`, seen through `camera`. Triangles are clipped at the near
    // and far planes and to a band around the target; non-finite ones are dropped.
    void DrawMesh(const Mesh& mesh, const Affine& world, const Material& material, const Camera& camera);
    // Draws a mesh whose x, y are already pixels (z ignored) - overlays and UI.
    void DrawScreenMesh(const Mesh& mesh, const Material& material);
    // Draws a texture into a pixel rectangle, modulated by `tint`.
    void DrawTexture(const Texture& texture, PixelRect dst, Color tint = Color::White(),
                     BlendMode blend = BlendMode::Alpha);
    // Draws one line of UTF-8 text; returns its size in pixels.
    TextSize DrawText(const Font& font, std::string_view utf8, Vec2 pixel, Color color,
                      TextAnchor anchor = TextAnchor::TopLeft);
    // Shows the frame in the window (nothing for an offscreen renderer).
    void Present();

    // ---- reading back
    // The pixels of the current target. For a window, read before Present (after it the
    // back buffer's content is undefined).
    Image ReadPixels() const;
    // Writes the current target to a PNG file (for a window, before Present).
    RenderResult Screenshot(const std::string& path) const;

    // ---- native handles
    SDL_Renderer* Native() const { return renderer_; }
    SDL_Window* Window() const { return window_; }
    // Name of the SDL render driver in use ("software", "opengl", ...).
    std::string DriverName() const;

private:
    Renderer() = default;
    // Draws a triangle list (three vertices each) with the material's texture and blend mode.
    void Submit(const std::vector<SDL_Vertex>& triangles, const Material& material);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // offscreen only
    SDL_Renderer* renderer_ = nullptr;
    Texture* target_ = nullptr;
    bool videoInit_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);  // textures watch it to know we exist
};

} // namespace engine

// Renderer.h: draws meshes, textures and text into a window or an offscreen image, reads the
// pixels back and writes screenshots.
//
// The GL backend (OpenGL 3.3 core through SDL2) draws in high-dynamic-range colour with
// multisampling, blooms what is brighter than 1 when post-processing is on, and tone-maps on
// output (colours up to 1 are shown as they are; brighter ones keep their hue and whiten).
// Offscreen it uses a hidden window's context, which needs no display: without one SDL picks
// its "offscreen" driver, and Mesa's software rasteriser draws through EGL. The SDL software
// renderer is the fallback: it is used when no GL 3.3 context can be made, when
// `RendererOptions::backend` asks for it, or when SOLVANE_RENDERER=software is set; it has no
// shaders, bloom or multisampling and clamps colours to 1.
//
//   auto [r, err] = Renderer::CreateOffscreen(540, 960);
//   r->Clear(Color::Black());
//   r->DrawMesh(Mesh::Quad({1, 1}, Color::Red()), Affine::FromTRS({0, 0, 0}), material, camera);
//   r->Screenshot("out.png");
#pragma once

#include <memory>
#include <optional>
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

namespace engine {

class RenderBackend;

// A rectangle in pixels, (x, y) its top-left corner.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// Which point of a text line sits at the given pixel.
enum class TextAnchor { TopLeft, Center, BottomLeft };

class Renderer;

// Which backend draws.
enum class RenderBackendKind {
    Auto,      // GL when a context can be made, else software
    OpenGL,    // GL only: creation fails without a context
    Software,  // SDL's software renderer
};

// How a renderer is made.
struct RendererOptions {
    RenderBackendKind backend = RenderBackendKind::Auto;
    bool resizable = false;  // a window the user may resize (its output follows the drawable size)
};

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
    // Draws into an image in memory; needs no display.
    static RendererResult CreateOffscreen(int width, int height, RendererOptions options = {});
    // Opens a window (any video driver, "offscreen" included) of that size in points; on a
    // high-DPI display the output has more pixels (OutputSize).
    static RendererResult CreateWindowed(const std::string& title, int width, int height,
                                         RendererOptions options = {});

    // ---- targets
    // Size of the current target (the window or image, or the bound render texture).
    Viewport TargetSize() const;
    // Size of the window's drawable or the offscreen image, in pixels.
    Viewport OutputSize() const;
    // Size of the window in points (the offscreen image's size for an offscreen renderer).
    Viewport WindowSize() const;
    // Draws into `target` (a render texture) from now on; null returns to the output.
    RenderResult SetTarget(Texture* target);
    // A texture that can be drawn into and sampled, transparent at first.
    Texture CreateRenderTexture(int width, int height);
    // A texture holding an image's pixels.
    Texture CreateTexture(const Image& image);
    // One line of UTF-8 text rendered white on transparent (the glyphs' coverage in alpha), to
    // draw tinted through DrawTexture or a textured screen mesh; a label keeps it while its text
    // stays. Invalid for empty text or when the text cannot be rendered.
    Texture CreateTextTexture(const Font& font, std::string_view utf8);

    // ---- drawing
    // Fills the current target (the clip rectangle applies).
    void Clear(Color color);
    // Later draws and clears touch only pixels inside `rect` of the current target; none lifts
    // the clip. Changing the target lifts it too.
    void SetClipRect(std::optional<PixelRect> rect);
    std::optional<PixelRect> ClipRect() const { return clip_; }
    // Draws a mesh placed by `world`, seen through `camera`. Triangles are clipped at the near
    // and far planes and to a band around the target; non-finite ones are dropped.
    void DrawMesh(const Mesh& mesh, const Affine& world, const Material& material, const Camera& camera);
    // Draws a mesh whose x, y are already pixels (z ignored) - overlays and UI. The material's
    // texture, when set, is sampled at the vertices' uv (v up): sliced sprites and partial fills
    // are screen meshes with uv of their own.
    void DrawScreenMesh(const Mesh& mesh, const Material& material);
    // Draws a texture into a pixel rectangle, modulated by `tint`.
    void DrawTexture(const Texture& texture, PixelRect dst, Color tint = Color::White(),
                     BlendMode blend = BlendMode::Alpha);
    // Draws a line through `points` placed by `world`, `widthPixels` wide on screen whatever the
    // camera or the placement's scale, with mitred joins (bevelled where a corner is sharper
    // than the mitre limit); `closed` joins the last point to the first.
    void DrawPolyline(const std::vector<Vec3>& points, bool closed, const Affine& world, float widthPixels,
                      const Material& material, const Camera& camera);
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

    // ---- backend and native handles
    // The backend drawing (OpenGL or Software, never Auto).
    RenderBackendKind Backend() const;
    // The SDL renderer of the software backend; null for GL.
    SDL_Renderer* Native() const;
    // The window (also the hidden one an offscreen GL renderer draws through); null for a
    // software offscreen renderer.
    SDL_Window* Window() const;
    // "opengl: <GL renderer>" or the SDL render driver's name ("software", ...).
    std::string DriverName() const;

private:
    Renderer() = default;
    static RendererResult Create(const std::string* title, int width, int height, RendererOptions options);

    std::shared_ptr<RenderBackend> backend_;  // textures hold it weakly to know we exist
    Texture* target_ = nullptr;
    std::optional<PixelRect> clip_;
};

} // namespace engine

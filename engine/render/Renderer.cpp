// Renderer.cpp: the backend-independent half. Meshes are projected and clipped on the CPU
// (near and far planes, a guard band around the target) and handed to the backend as pixel
// triangles; text is rasterised by SDL2_ttf into a texture; polylines are widened in pixels.
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Clipping.h"
#include "engine/render/GlBackend.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SoftwareBackend.h"

namespace engine {

// ---------------------------------------------------------------- creation

namespace {

bool SoftwareRequested() {
    // Read on every call and matched exactly, case included. Create consults it only for Auto, so
    // an explicit choice of backend wins over the environment.
    const char* v = std::getenv("SOLVANE_RENDERER");
    return v && std::strcmp(v, "software") == 0;
}

} // namespace

// Both public creators end here, and a null title is what marks an offscreen renderer. OpenGL is
// tried first unless software was chosen, and software serves as the fallback for Auto alone.
RendererResult Renderer::Create(const std::string* title, int width, int height, RendererOptions options) {
    if (width <= 0 || height <= 0)
        return {nullptr, title ? "window size must be positive" : "offscreen size must be positive"};
    RenderBackendKind kind = options.backend;
    if (kind == RenderBackendKind::Auto && SoftwareRequested()) kind = RenderBackendKind::Software;
    std::unique_ptr<Renderer> r(new Renderer());
    std::string glError;
    if (kind != RenderBackendKind::Software) {
        GlBackendResult gl = GlBackend::Create(title, width, height, options.resizable);
        if (gl.backend) {
            r->backend_ = std::move(gl.backend);
            return {std::move(r), {}};
        }
        // A caller who asked for OpenGL by name gets the error instead of a silent switch to
        // software.
        if (kind == RenderBackendKind::OpenGL) return {nullptr, gl.error};
        // Kept for later: it joins the software error if both backends fail, and goes into the
        // warning if software takes over.
        glError = gl.error;
    }
    SoftwareBackendResult sw = SoftwareBackend::Create(title, width, height, options.resizable);
    if (!sw.backend) return {nullptr, glError.empty() ? sw.error : glError + "; " + sw.error};
    if (!glError.empty()) Log::Warning("renderer: no OpenGL 3.3 context (" + glError + "), drawing in software");
    r->backend_ = std::move(sw.backend);
    return {std::move(r), {}};
}

RendererResult Renderer::CreateOffscreen(int width, int height, RendererOptions options) {
    return Create(nullptr, width, height, options);
}

RendererResult Renderer::CreateWindowed(const std::string& title, int width, int height, RendererOptions options) {
    return Create(&title, width, height, options);
}

Renderer::~Renderer() {
    target_ = nullptr;
    backend_.reset();  // textures still alive turn invalid and free nothing
}

RenderBackendKind Renderer::Backend() const { return backend_->Kind(); }
SDL_Renderer* Renderer::Native() const { return backend_->NativeRenderer(); }
SDL_Window* Renderer::Window() const { return backend_->Window(); }
std::string Renderer::DriverName() const { return backend_->DriverName(); }

// ---------------------------------------------------------------- targets

Viewport Renderer::OutputSize() const { return backend_->OutputSize(); }

Viewport Renderer::WindowSize() const {
    // The software backend answers with its window's size even while the window is hidden. With
    // OpenGL a hidden window is passed over and the output size is used. SDL gives window sizes in
    // screen coordinates, which can differ from pixels on high-density displays.
    if (SDL_Window* w = backend_->Window(); w && backend_->Kind() == RenderBackendKind::Software) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        return {ww, wh};
    }
    if (SDL_Window* w = backend_->Window(); w && !(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN)) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        return {ww, wh};
    }
    return OutputSize();
}

Viewport Renderer::TargetSize() const {
    // A target that is no longer valid counts as the output here, so projection and the guard band
    // still get a usable size.
    if (target_ && target_->Valid()) return {target_->Width(), target_->Height()};
    return OutputSize();
}

RenderResult Renderer::SetTarget(Texture* target) {
    if (target && !target->IsRenderTarget()) return {false, "texture is not a render target"};
    // Ids mean something only to the backend that gave them out; another renderer's id could name
    // an unrelated texture here.
    if (target && !target->OwnedBy(backend_.get())) return {false, "texture belongs to another renderer"};
    std::string error;
    // Id 0 selects the output. target_ and clip_ change only after the backend agrees, so on
    // failure they keep their previous values.
    if (!backend_->SetTarget(target ? target->Id() : 0, error)) return {false, error};
    target_ = target;
    clip_.reset();
    // SDL keeps a clip per target and brings the output's back with it: lift it there too.
    backend_->SetClip(std::nullopt);
    return {true, {}};
}

Texture Renderer::CreateRenderTexture(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const uint32_t id = backend_->CreateRenderTexture(width, height);
    if (id == 0) return {};
    return Texture(backend_, id, width, height, true);
}

Texture Renderer::CreateTexture(const Image& image) {
    // The buffer must match the dimensions, since the backend receives the image on the promise of
    // width * height * 4 bytes.
    if (image.Empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) return {};
    const uint32_t id = backend_->CreateTexture(image);
    if (id == 0) return {};
    return Texture(backend_, id, image.width, image.height, false);
}

// ---------------------------------------------------------------- drawing

void Renderer::Clear(Color color) { backend_->Clear(color); }

void Renderer::SetClipRect(std::optional<PixelRect> rect) {
    if (rect) {
        // Negative sizes collapse to an empty rectangle. That is not the same as no rectangle:
        // empty shuts out every pixel, none lifts the clip.
        rect->width = std::max(rect->width, 0.0f);
        rect->height = std::max(rect->height, 0.0f);
    }
    clip_ = rect;
    backend_->SetClip(rect);
}

namespace {

bool Finite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

PixelVertex ToPixel(const ClipVertex& v) { return {v.p.x, v.p.y, v.color, v.uv}; }

// Rasterisers work in fixed point: keep pixels within a band a few targets wide.
struct GuardBand {
    Vec2 lo, hi;
    explicit GuardBand(Viewport vp) {
        // The margin is twice the longer side: an 800 x 600 target gives g = 1600, so x may run
        // from -1600 to 2400 and y from -1600 to 2200.
        const float g = 2.0f * float(std::max(vp.width, vp.height));
        lo = {-g, -g};
        hi = {float(vp.width) + g, float(vp.height) + g};
    }
    bool Contains(Vec3 p) const { return p.x >= lo.x && p.y >= lo.y && p.x <= hi.x && p.y <= hi.y; }
};

void EmitFan(const std::vector<ClipVertex>& poly, std::vector<PixelVertex>& out) {
    // Clipping a triangle can leave more than three corners, and a convex polygon of n corners
    // yields n - 2 triangles. With fewer than three nothing is emitted, which is how fully clipped
    // triangles disappear. Writing i + 1 < size avoids the unsigned wrap that size - 1 would have
    // on an empty polygon.
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        out.push_back(ToPixel(poly[0]));
        out.push_back(ToPixel(poly[i]));
        out.push_back(ToPixel(poly[i + 1]));
    }
}

} // namespace

void Renderer::DrawMesh(const Mesh& mesh, const Affine& world, const Material& material, const Camera& camera) {
    const size_t n = mesh.vertices.size();
    if (n == 0) return;
    const Viewport vp = TargetSize();
    const GuardBand band(vp);
    // Camera space, then pixels where the vertex lies inside the clip range.
    std::vector<ClipVertex> view(n), pixel(n);
    std::vector<char> inRange(n);
    // Each vertex is transformed once and then shared by its triangles. The view-space copy is
    // kept beside the pixel one because clipping against near and far has to start from
    // unprojected positions.
    for (size_t i = 0; i < n; ++i) {
        const Vertex& v = mesh.vertices[i];
        view[i] = {camera.ToView(world.Apply(v.position)), v.color * material.color, v.uv};
        inRange[i] = Finite(view[i].p) && view[i].p.z >= camera.nearClip && view[i].p.z <= camera.farClip;
        // Vertices out of range keep a default pixel entry, so pixel[i] may be read only where
        // inRange[i] is set.
        if (inRange[i]) pixel[i] = {Vec3(camera.ViewToPixel(view[i].p, vp)), view[i].color, v.uv};
    }
    std::vector<PixelVertex> tris;
    tris.reserve(mesh.indices.size());
    std::vector<ClipVertex> poly;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t idx[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        if (idx[0] >= n || idx[1] >= n || idx[2] >= n) continue;  // malformed mesh
        bool fast = true, finite = true;
        for (uint32_t i : idx) {
            finite = finite && Finite(view[i].p);
            // The order matters: inRange is tested first, so an unprojected entry never passes for
            // a real pixel.
            fast = fast && inRange[i] && Finite(pixel[i].p) && band.Contains(pixel[i].p);
        }
        // One NaN or infinite corner drops the whole triangle, because clipping would spread the
        // bad value into the new corners.
        if (!finite) continue;
        // Triangles wholly inside the depth range and the band need no clipping and reuse the
        // pixels computed above.
        if (fast) {
            for (uint32_t i : idx) tris.push_back(ToPixel(pixel[i]));
            continue;
        }
        poly = {view[idx[0]], view[idx[1]], view[idx[2]]};
        // Plane normal and offset together keep z - nearClip >= 0, and the next call keeps farClip
        // - z >= 0. Both must run before the projection, which is only meaningful in front of the
        // eye; the band is given in pixels and so has to come after it.
        ClipPolygon(poly, {0, 0, 1}, -camera.nearClip);
        ClipPolygon(poly, {0, 0, -1}, camera.farClip);
        for (ClipVertex& c : poly) c.p = Vec3(camera.ViewToPixel(c.p, vp));
        ClipPolygonToRect(poly, band.lo, band.hi);
        EmitFan(poly, tris);
    }
    // The whole mesh goes out as one draw with one material, and a mesh that was clipped away
    // costs no draw.
    if (!tris.empty()) backend_->Draw(tris, material);
}

void Renderer::DrawScreenMesh(const Mesh& mesh, const Material& material) {
    const size_t n = mesh.vertices.size();
    if (n == 0) return;
    // Positions are already target pixels with y down, so there is no camera and no depth
    // clipping; z is dropped below and only the guard band applies.
    const GuardBand band(TargetSize());
    std::vector<PixelVertex> tris;
    std::vector<ClipVertex> poly;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        poly.clear();
        for (size_t k = 0; k < 3; ++k) {
            const uint32_t i = mesh.indices[t + k];
            // Leaving early makes poly shorter than three, which the size test below turns into a
            // skipped triangle. That test must stay ahead of the Finite checks, as they index all
            // three corners.
            if (i >= n) break;
            const Vertex& v = mesh.vertices[i];
            poly.push_back({Vec3(v.position.XY()), v.color * material.color, v.uv});
        }
        if (poly.size() != 3 || !Finite(poly[0].p) || !Finite(poly[1].p) || !Finite(poly[2].p)) continue;
        ClipPolygonToRect(poly, band.lo, band.hi);
        EmitFan(poly, tris);
    }
    if (!tris.empty()) backend_->Draw(tris, material);
}

void Renderer::DrawTexture(const Texture& texture, PixelRect dst, Color tint, BlendMode blend) {
    if (!texture.OwnedBy(backend_.get())) return;
    // Pixel y runs down while v runs up, so the lower edge, y + height, gets v = 0 and the upper
    // edge v = 1. Swapping them would draw the texture upside down.
    Mesh quad;
    quad.vertices = {
        {{dst.x, dst.y + dst.height, 0}, Color::White(), {0, 0}},
        {{dst.x + dst.width, dst.y + dst.height, 0}, Color::White(), {1, 0}},
        {{dst.x + dst.width, dst.y, 0}, Color::White(), {1, 1}},
        {{dst.x, dst.y, 0}, Color::White(), {0, 1}},
    };
    quad.indices = {0, 1, 2, 0, 2, 3};
    Material m;
    m.texture = &texture;
    m.color = tint;
    m.blend = blend;
    DrawScreenMesh(quad, m);
}

// ---------------------------------------------------------------- polylines

namespace {

// The part of the segment a-b in front of the near plane (view space), or none.
bool ClipSegmentToNear(Vec3& a, Vec3& b, float nearClip) {
    const bool ina = a.z >= nearClip, inb = b.z >= nearClip;
    if (!ina && !inb) return false;
    if (ina && inb) return true;
    // Exactly one end is in front here, so the depths differ and the division is sound. With near
    // 1, a.z = -1 and b.z = 3, t is 2 / 4 = 0.5 and the cut lands at z = 1; it replaces the end
    // that was behind.
    const float t = (nearClip - a.z) / (b.z - a.z);
    const Vec3 m = a + (b - a) * t;
    (ina ? b : a) = m;
    return true;
}

} // namespace

void Renderer::DrawPolyline(const std::vector<Vec3>& points, bool closed, const Affine& world, float widthPixels,
                            const Material& material, const Camera& camera) {
    // The width is in pixels and applied after projection, so a line does not thin out with
    // distance. The negated test also rejects a NaN width.
    if (points.size() < 2 || !(widthPixels > 0) || !std::isfinite(widthPixels)) return;
    const Viewport vp = TargetSize();
    // Pixels of the corners; a corner behind the eye splits the line into runs.
    std::vector<std::vector<Vec2>> runs(1);
    // A closed line counts its first point again at the end: 4 points give count 5 and the
    // segments 0-1, 1-2, 2-3 and 3-0, the last through the modulo.
    const size_t count = points.size() + (closed ? 1 : 0);
    for (size_t i = 0; i + 1 < count; ++i) {
        Vec3 a = camera.ToView(world.Apply(points[i])), b = camera.ToView(world.Apply(points[(i + 1) % points.size()]));
        if (!Finite(a) || !Finite(b) || !ClipSegmentToNear(a, b, camera.nearClip)) {
            // A lost segment ends the current run. The test avoids piling up empty runs when
            // several segments in a row are lost.
            if (!runs.back().empty()) runs.emplace_back();
            continue;
        }
        const Vec2 pa = camera.ViewToPixel(a, vp), pb = camera.ViewToPixel(b, vp);
        std::vector<Vec2>& run = runs.back();
        // Normally a segment starts where the previous one ended and only its far end is added. If
        // near clipping moved the start, the pixels no longer match, and a new run begins so that
        // no stray line bridges the gap.
        if (run.empty() || Distance(run.back(), pa) > 1e-3f) {
            if (!run.empty()) runs.emplace_back();
            runs.back().push_back(pa);
        }
        runs.back().push_back(pb);
    }
    // The line is joined up as a loop only if every segment survived in a single run; a loop cut
    // by the near plane is drawn as open pieces.
    const bool loop = closed && runs.size() == 1 && runs[0].size() == count;
    Mesh strip;
    const float half = widthPixels * 0.5f;
    constexpr float kMitreLimit = 3;  // longer mitres are bevelled
    for (std::vector<Vec2>& run : runs) {
        // The last point of a full loop repeats the first. Left in, it would make a segment
        // without length and so without a usable normal.
        if (loop && run.size() > 2 && Distance(run.front(), run.back()) < 1e-3f) run.pop_back();
        const size_t m = run.size();
        if (m < 2) continue;
        auto normalOf = [&](size_t i, size_t j) { return Perp((run[j] - run[i]).Normalized()); };
        auto base = [&] { return static_cast<uint32_t>(strip.vertices.size()); };
        const size_t segments = loop ? m : m - 1;
        // Each corner gets its own quad per segment; joins fill the wedge between them.
        for (size_t s = 0; s < segments; ++s) {
            const size_t i = s, j = (s + 1) % m;
            const Vec2 nrm = normalOf(i, j) * half;
            const uint32_t b0 = base();
            for (Vec2 p : {run[i] - nrm, run[j] - nrm, run[j] + nrm, run[i] + nrm})
                strip.vertices.push_back({Vec3(p), Color::White(), {}});
            strip.indices.insert(strip.indices.end(), {b0, b0 + 1, b0 + 2, b0, b0 + 2, b0 + 3});
        }
        // A loop has a join at every corner, while an open run skips its two ends: 5 points give 3
        // joins, 2 points none.
        const size_t joins = loop ? m : (m > 2 ? m - 2 : 0);
        for (size_t k = 0; k < joins; ++k) {
            const size_t c = loop ? k : k + 1;
            // Adding m before subtracting keeps the unsigned index from wrapping at c = 0.
            const size_t prev = (c + m - 1) % m, next = (c + 1) % m;
            const Vec2 n0 = normalOf(prev, c), n1 = normalOf(c, next);
            const float turn = Cross(run[c] - run[prev], run[next] - run[c]);
            if (std::fabs(turn) < 1e-9f) continue;  // straight on: the quads meet
            // The outer side of the corner: its two quad edges and the mitre point between them.
            const float side = turn > 0 ? -1.0f : 1.0f;
            const Vec2 e0 = run[c] + n0 * (half * side), e1 = run[c] + n1 * (half * side);
            const Vec2 bis = (n0 + n1).Normalized();
            // This is the cosine of half the turning angle, and dividing by it puts the tip where
            // the two outer edges meet. At a right-angle turn with width 10, half is 5, the cosine
            // about 0.707 and the tip about 7.07 from the corner.
            const float cosHalf = Dot(bis, n0);
            const uint32_t b0 = base();
            strip.vertices.push_back({Vec3(run[c]), Color::White(), {}});
            strip.vertices.push_back({Vec3(e0), Color::White(), {}});
            // With the limit at 3 the tip stays within three half-widths of the corner. Sharper
            // turns, beyond about 141 degrees, get the single bevel triangle; without the cut-off
            // the tip would shoot off towards infinity as the line folds back.
            if (cosHalf > 1.0f / kMitreLimit) {
                const Vec2 tip = run[c] + bis * (half * side / cosHalf);
                strip.vertices.push_back({Vec3(tip), Color::White(), {}});
                strip.vertices.push_back({Vec3(e1), Color::White(), {}});
                strip.indices.insert(strip.indices.end(), {b0, b0 + 1, b0 + 2, b0, b0 + 2, b0 + 3});
            } else {
                strip.vertices.push_back({Vec3(e1), Color::White(), {}});
                strip.indices.insert(strip.indices.end(), {b0, b0 + 1, b0 + 2});
            }
        }
    }
    // All runs share one mesh and one draw. The vertices are white, so the line's colour comes
    // from the material alone.
    DrawScreenMesh(strip, material);
}

// ---------------------------------------------------------------- text

Texture Renderer::CreateTextTexture(const Font& font, std::string_view utf8) {
    if (utf8.empty() || !font.Native()) return {};
    // A string_view need not end in a zero byte, but SDL_ttf expects a C string.
    const std::string text(utf8);
    // Rendered in white so that one texture can take any colour through the tint in DrawTexture.
    SDL_Surface* s = TTF_RenderUTF8_Blended(font.Native(), text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return {};
    // RGBA32 means the bytes r, g, b, a in memory order on either endianness, which is the layout
    // of Image.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    // Freed before the result is tested, so the first surface is released even when the conversion
    // fails.
    SDL_FreeSurface(s);
    if (!rgba) return {};
    Image img(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may be larger than width * 4, whereas Image has
    // no padding.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(img.rgba.data() + size_t(y) * size_t(rgba->w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return CreateTexture(img);
}

TextSize Renderer::DrawText(const Font& font, std::string_view utf8, Vec2 pixel, Color color, TextAnchor anchor) {
    // Empty text draws nothing but still reports a line's height, so a layout can leave room for
    // it.
    if (utf8.empty()) return {0, font.LineHeight()};
    // The texture is rasterised anew on each call and goes out of scope on return.
    Texture tex = CreateTextTexture(font, utf8);
    if (!tex.Valid()) return {};
    const TextSize size{tex.Width(), tex.Height()};
    Vec2 topLeft = pixel;
    // A 100 x 20 text centred on (50, 50) starts at (0, 40). An anchor matched by neither test
    // leaves pixel as the top-left corner.
    if (anchor == TextAnchor::Center) topLeft = pixel - Vec2{float(size.width), float(size.height)} * 0.5f;
    if (anchor == TextAnchor::BottomLeft) topLeft = pixel - Vec2{0, float(size.height)};
    DrawTexture(tex, {topLeft.x, topLeft.y, float(size.width), float(size.height)}, color, BlendMode::Alpha);
    return size;
}

void Renderer::Present() { backend_->Present(); }

// ---------------------------------------------------------------- reading back

Image Renderer::ReadPixels() const { return backend_->ReadPixels(); }

RenderResult Renderer::Screenshot(const std::string& path) const {
    // Reads whichever target is current, so with a render texture set, that texture is saved and
    // not the window.
    const Image img = ReadPixels();
    if (img.Empty()) return {false, "cannot read the target's pixels"};
    const ImageFileResult r = SavePng(img, path);
    return {r.ok, r.error};
}

} // namespace engine

// Renderer.cpp: meshes are projected on the CPU and handed to SDL_RenderGeometry, which every
// SDL render driver (the software one included) implements with per-vertex colour and blending.
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Clipping.h"

namespace engine {

namespace {

SDL_BlendMode ToSdl(BlendMode b) {
    switch (b) {
    case BlendMode::Opaque: return SDL_BLENDMODE_NONE;
    case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    }
    return SDL_BLENDMODE_BLEND;
}

SDL_Color ToSdl(Color c) {
    const Rgba8 p = Rgba8::FromColor(c);
    return {p.r, p.g, p.b, p.a};
}

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

} // namespace

// ---------------------------------------------------------------- creation

RendererResult Renderer::CreateOffscreen(int width, int height) {
    if (width <= 0 || height <= 0) return {nullptr, "offscreen size must be positive"};
    std::unique_ptr<Renderer> r(new Renderer());
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->surface_) return {nullptr, SdlError("SDL_CreateRGBSurfaceWithFormat")};
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) return {nullptr, SdlError("SDL_CreateSoftwareRenderer")};
    return {std::move(r), {}};
}

RendererResult Renderer::CreateWindowed(const std::string& title, int width, int height) {
    if (width <= 0 || height <= 0) return {nullptr, "window size must be positive"};
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {nullptr, SdlError("SDL_InitSubSystem(video)")};
    std::unique_ptr<Renderer> r(new Renderer());
    r->videoInit_ = true;
    r->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_ALLOW_HIGHDPI);
    if (!r->window_) return {nullptr, SdlError("SDL_CreateWindow")};
    r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_TARGETTEXTURE);
    // Headless drivers may offer no accelerated renderer; the software one always works.
    if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!r->renderer_) return {nullptr, SdlError("SDL_CreateRenderer")};
    return {std::move(r), {}};
}

Renderer::~Renderer() {
    life_.reset();  // textures still alive must not free what SDL frees below
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string Renderer::DriverName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return {};
    return info.name;
}

// ---------------------------------------------------------------- targets

Viewport Renderer::OutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {w, h};
}

Viewport Renderer::TargetSize() const {
    if (target_) return {target_->Width(), target_->Height()};
    return OutputSize();
}

RenderResult Renderer::SetTarget(Texture* target) {
    if (target && !target->IsRenderTarget()) return {false, "texture is not a render target"};
    if (SDL_SetRenderTarget(renderer_, target ? target->Native() : nullptr) != 0)
        return {false, SdlError("SDL_SetRenderTarget")};
    target_ = target;
    return {true, {}};
}

Texture Renderer::CreateRenderTexture(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!t) return {};
    Texture tex(t, life_, width, height, true);
    // Start transparent, whatever the driver left in fresh memory.
    Texture* previous = target_;
    if (SetTarget(&tex).ok) {
        Clear(Color::Clear());
        (void)SetTarget(previous);
    }
    return tex;
}

Texture Renderer::CreateTexture(const Image& image) {
    if (image.Empty()) return {};
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!t) return {};
    SDL_UpdateTexture(t, nullptr, image.rgba.data(), image.width * 4);
    return Texture(t, life_, image.width, image.height, false);
}

// ---------------------------------------------------------------- drawing

void Renderer::Clear(Color color) {
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
}

namespace {

bool Finite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

SDL_Vertex ToSdl(const ClipVertex& v) {
    SDL_Vertex out;
    out.position = {v.p.x, v.p.y};
    out.color = ToSdl(v.color);
    out.tex_coord = {v.uv.x, 1 - v.uv.y};  // our v points up, SDL's down
    return out;
}

// Rasterisers work in fixed point: keep pixels within a band a few targets wide.
struct GuardBand {
    Vec2 lo, hi;
    explicit GuardBand(Viewport vp) {
        const float g = 2.0f * float(std::max(vp.width, vp.height));
        lo = {-g, -g};
        hi = {float(vp.width) + g, float(vp.height) + g};
    }
    bool Contains(Vec3 p) const { return p.x >= lo.x && p.y >= lo.y && p.x <= hi.x && p.y <= hi.y; }
};

void EmitFan(const std::vector<ClipVertex>& poly, std::vector<SDL_Vertex>& out) {
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        out.push_back(ToSdl(poly[0]));
        out.push_back(ToSdl(poly[i]));
        out.push_back(ToSdl(poly[i + 1]));
    }
}

} // namespace

void Renderer::Submit(const std::vector<SDL_Vertex>& triangles, const Material& material) {
    if (triangles.empty()) return;
    SDL_Texture* tex = material.texture && material.texture->Valid() ? material.texture->Native() : nullptr;
    if (tex)
        SDL_SetTextureBlendMode(tex, ToSdl(material.blend));
    else
        SDL_SetRenderDrawBlendMode(renderer_, ToSdl(material.blend));
    SDL_RenderGeometry(renderer_, tex, triangles.data(), int(triangles.size()), nullptr, 0);
}

void Renderer::DrawMesh(const Mesh& mesh, const Affine& world, const Material& material, const Camera& camera) {
    const size_t n = mesh.vertices.size();
    if (n == 0) return;
    const Viewport vp = TargetSize();
    const GuardBand band(vp);
    // Camera space, then pixels where the vertex lies inside the clip range.
    std::vector<ClipVertex> view(n), pixel(n);
    std::vector<char> inRange(n);
    for (size_t i = 0; i < n; ++i) {
        const Vertex& v = mesh.vertices[i];
        view[i] = {camera.ToView(world.Apply(v.position)), v.color * material.color, v.uv};
        inRange[i] = Finite(view[i].p) && view[i].p.z >= camera.nearClip && view[i].p.z <= camera.farClip;
        if (inRange[i]) pixel[i] = {Vec3(camera.ViewToPixel(view[i].p, vp)), view[i].color, v.uv};
    }
    std::vector<SDL_Vertex> tris;
    tris.reserve(mesh.indices.size());
    std::vector<ClipVertex> poly;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t idx[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        if (idx[0] >= n || idx[1] >= n || idx[2] >= n) continue;  // malformed mesh
        bool fast = true, finite = true;
        for (uint32_t i : idx) {
            finite = finite && Finite(view[i].p);
            fast = fast && inRange[i] && Finite(pixel[i].p) && band.Contains(pixel[i].p);
        }
        if (!finite) continue;
        if (fast) {
            for (uint32_t i : idx) tris.push_back(ToSdl(pixel[i]));
            continue;
        }
        poly = {view[idx[0]], view[idx[1]], view[idx[2]]};
        ClipPolygon(poly, {0, 0, 1}, -camera.nearClip);
        ClipPolygon(poly, {0, 0, -1}, camera.farClip);
        for (ClipVertex& c : poly) c.p = Vec3(camera.ViewToPixel(c.p, vp));
        ClipPolygonToRect(poly, band.lo, band.hi);
        EmitFan(poly, tris);
    }
    Submit(tris, material);
}

void Renderer::DrawScreenMesh(const Mesh& mesh, const Material& material) {
    const size_t n = mesh.vertices.size();
    if (n == 0) return;
    const GuardBand band(TargetSize());
    std::vector<SDL_Vertex> tris;
    std::vector<ClipVertex> poly;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        poly.clear();
        for (size_t k = 0; k < 3; ++k) {
            const uint32_t i = mesh.indices[t + k];
            if (i >= n) break;
            const Vertex& v = mesh.vertices[i];
            poly.push_back({Vec3(v.position.XY()), v.color * material.color, v.uv});
        }
        if (poly.size() != 3 || !Finite(poly[0].p) || !Finite(poly[1].p) || !Finite(poly[2].p)) continue;
        ClipPolygonToRect(poly, band.lo, band.hi);
        EmitFan(poly, tris);
    }
    Submit(tris, material);
}

void Renderer::DrawTexture(const Texture& texture, PixelRect dst, Color tint, BlendMode blend) {
    if (!texture.Valid()) return;
    const SDL_Color c = ToSdl(tint);
    SDL_SetTextureColorMod(texture.Native(), c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture.Native(), c.a);
    SDL_SetTextureBlendMode(texture.Native(), ToSdl(blend));
    const SDL_FRect r{dst.x, dst.y, dst.width, dst.height};
    SDL_RenderCopyF(renderer_, texture.Native(), nullptr, &r);
    SDL_SetTextureColorMod(texture.Native(), 255, 255, 255);
    SDL_SetTextureAlphaMod(texture.Native(), 255);
}

TextSize Renderer::DrawText(const Font& font, std::string_view utf8, Vec2 pixel, Color color, TextAnchor anchor) {
    if (utf8.empty()) return {0, font.LineHeight()};
    const std::string text(utf8);
    SDL_Surface* s = TTF_RenderUTF8_Blended(font.Native(), text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return {};
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    const TextSize size{s->w, s->h};
    SDL_FreeSurface(s);
    if (!t) return {};
    Texture tex(t, life_, size.width, size.height, false);
    Vec2 topLeft = pixel;
    if (anchor == TextAnchor::Center) topLeft = pixel - Vec2{float(size.width), float(size.height)} * 0.5f;
    if (anchor == TextAnchor::BottomLeft) topLeft = pixel - Vec2{0, float(size.height)};
    DrawTexture(tex, {topLeft.x, topLeft.y, float(size.width), float(size.height)}, color, BlendMode::Alpha);
    return size;
}

void Renderer::Present() {
    if (window_) SDL_RenderPresent(renderer_);
}

// ---------------------------------------------------------------- reading back

Image Renderer::ReadPixels() const {
    const Viewport vp = TargetSize();
    Image img(vp.width, vp.height);
    if (img.Empty()) return img;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), vp.width * 4) != 0)
        return Image();
    return img;
}

RenderResult Renderer::Screenshot(const std::string& path) const {
    const Image img = ReadPixels();
    if (img.Empty()) return {false, SdlError("SDL_RenderReadPixels")};
    const ImageFileResult r = SavePng(img, path);
    return {r.ok, r.error};
}

} // namespace engine

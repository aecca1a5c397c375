// SoftwareBackend.cpp: triangles go to SDL_RenderGeometry, which every SDL render driver (the
// software one included) implements with per-vertex colour and blending.
#include "engine/render/SoftwareBackend.h"

#include <SDL.h>

namespace engine {

namespace {

SDL_BlendMode ToSdl(BlendMode b) {
    switch (b) {
    case BlendMode::Opaque: return SDL_BLENDMODE_NONE;
    case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    }
    // Reached only by a value outside the enum; it blends like Alpha.
    return SDL_BLENDMODE_BLEND;
}

SDL_Color ToSdl(Color c) {
    const Rgba8 p = Rgba8::FromColor(c);
    return {p.r, p.g, p.b, p.a};
}

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

} // namespace

// ---------------------------------------------------------------- creation

SoftwareBackendResult SoftwareBackend::Create(const std::string* title, int width, int height, bool resizable) {
    // The constructor is private, so make_shared could not call it. Each early return below drops
    // this pointer, and the destructor then frees whatever had been made so far.
    std::shared_ptr<SoftwareBackend> b(new SoftwareBackend());
    if (!title) {
        b->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!b->surface_) return {nullptr, SdlError("SDL_CreateRGBSurfaceWithFormat")};
        b->renderer_ = SDL_CreateSoftwareRenderer(b->surface_);
        if (!b->renderer_) return {nullptr, SdlError("SDL_CreateSoftwareRenderer")};
        return {std::move(b), {}};
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {nullptr, SdlError("SDL_InitSubSystem(video)")};
    // Set as soon as the subsystem is up, so that a failure further down is still balanced by
    // SDL_QuitSubSystem in the destructor.
    b->videoInit_ = true;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (resizable ? SDL_WINDOW_RESIZABLE : 0);
    b->window_ = SDL_CreateWindow(title->c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!b->window_) return {nullptr, SdlError("SDL_CreateWindow")};
    b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!b->renderer_) return {nullptr, SdlError("SDL_CreateRenderer")};
    return {std::move(b), {}};
}

// Order matters: destroying the renderer first would free its textures and leave the map's
// pointers dangling, and the renderer draws into the surface or window, so those outlast it. The
// video subsystem goes last, and only if Create started it.
SoftwareBackend::~SoftwareBackend() {
    for (auto& [id, t] : textures_) SDL_DestroyTexture(t);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SoftwareBackend::DriverName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return {};
    return info.name;
}

Viewport SoftwareBackend::OutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {w, h};
}

// ---------------------------------------------------------------- targets and textures

SDL_Texture* SoftwareBackend::Find(uint32_t id) const {
    auto it = textures_.find(id);
    return it == textures_.end() ? nullptr : it->second;
}

bool SoftwareBackend::SetTarget(uint32_t textureId, std::string& error) {
    // Id 0 stands for the output, which SDL knows as a null target. An unknown id is refused
    // instead of quietly drawing to the output.
    SDL_Texture* t = textureId ? Find(textureId) : nullptr;
    if (textureId && !t) {
        error = "no such render texture";
        return false;
    }
    if (SDL_SetRenderTarget(renderer_, t) != 0) {
        error = SdlError("SDL_SetRenderTarget");
        return false;
    }
    // Changed only after SDL accepted the switch, so a failed call leaves target_ as it was.
    target_ = textureId;
    return true;
}

uint32_t SoftwareBackend::CreateRenderTexture(int width, int height) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!t) return 0;
    const uint32_t id = nextId_++;
    textures_[id] = t;
    // Start transparent, whatever the driver left in fresh memory.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    // SDL_RenderClear writes without blending, so alpha 0 really lands in the texture. The earlier
    // target is bound again afterwards, so a texture made in mid-frame does not divert later
    // draws.
    if (SDL_SetRenderTarget(renderer_, t) == 0) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetRenderTarget(renderer_, previous);
    }
    return id;
}

uint32_t SoftwareBackend::CreateTexture(const Image& image) {
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!t) return 0;
    // The last argument is the row length in bytes, at 4 bytes per pixel: an image 540 wide has
    // rows of 2160 bytes.
    SDL_UpdateTexture(t, nullptr, image.rgba.data(), image.width * 4);
    const uint32_t id = nextId_++;
    textures_[id] = t;
    return id;
}

void SoftwareBackend::ReleaseTexture(uint32_t id) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    // A bound texture is unbound before it is destroyed: the output takes over, and target_
    // returns to 0 so that it does not name an erased id.
    if (target_ == id) {
        SDL_SetRenderTarget(renderer_, nullptr);
        target_ = 0;
    }
    SDL_DestroyTexture(it->second);
    textures_.erase(it);
}

void SoftwareBackend::SetClip(std::optional<PixelRect> rect) {
    if (!rect) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // The casts cut fractions off: x 10.7 with width 20.6 becomes 10 and 20, covering pixel
    // columns 10 to 29.
    const SDL_Rect r{int(rect->x), int(rect->y), int(rect->width), int(rect->height)};
    SDL_RenderSetClipRect(renderer_, &r);
}

// ---------------------------------------------------------------- drawing

void SoftwareBackend::Clear(Color color) {
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    if (SDL_RenderIsClipEnabled(renderer_)) {
        // SDL_RenderClear ignores the clip; a filled rectangle honours it.
        SDL_BlendMode previous;
        SDL_GetRenderDrawBlendMode(renderer_, &previous);
        // Without blending the fill replaces pixels, alpha included, as a clear must; blended, a
        // transparent colour would leave the old contents.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, &clip);
        SDL_SetRenderDrawBlendMode(renderer_, previous);
        return;
    }
    SDL_RenderClear(renderer_);
}

void SoftwareBackend::Draw(const std::vector<PixelVertex>& triangles, const Material& material) {
    std::vector<SDL_Vertex> v;
    v.reserve(triangles.size());
    for (const PixelVertex& p : triangles) {
        SDL_Vertex s;
        s.position = {p.x, p.y};
        s.color = ToSdl(p.color);
        s.tex_coord = {p.uv.x, 1 - p.uv.y};  // our v points up, SDL's down
        v.push_back(s);
    }
    // Id() is 0 once the texture is invalid, and Find(0) is null since ids start at 1, so such a
    // material draws with vertex colours alone.
    SDL_Texture* tex = material.texture ? Find(material.texture->Id()) : nullptr;
    // SDL_RenderGeometry takes its blend mode from the texture when there is one and from the
    // renderer otherwise, so the mode is set where it will be read.
    if (tex)
        SDL_SetTextureBlendMode(tex, ToSdl(material.blend));
    else
        SDL_SetRenderDrawBlendMode(renderer_, ToSdl(material.blend));
    SDL_RenderGeometry(renderer_, tex, v.data(), int(v.size()), nullptr, 0);
}

Image SoftwareBackend::ReadPixels() {
    int w = 0, h = 0;
    // A bound render texture may differ in size from the output, so the image is sized from
    // whichever is the target.
    if (SDL_Texture* t = target_ ? Find(target_) : nullptr)
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    else
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    Image img(w, h);
    if (img.Empty()) return img;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4) != 0) return Image();
    return img;
}

void SoftwareBackend::Present() {
    if (window_) SDL_RenderPresent(renderer_);
}

} // namespace engine

// GlBackend.cpp: context, targets, merged draws, and the lazily finished output.
#include "engine/render/GlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

// The GL calls by their short names (Viewport, Clear and ReadPixels stay qualified: ours too).
using gl::GetString;
using gl::GetIntegerv;
using gl::GetError;
using gl::Scissor;
using gl::ClearColor;
using gl::Enable;
using gl::Disable;
using gl::BlendFuncSeparate;
using gl::BlendEquation;
using gl::GenTextures;
using gl::DeleteTextures;
using gl::BindTexture;
using gl::TexImage2D;
using gl::TexParameteri;
using gl::ActiveTexture;
using gl::PixelStorei;
using gl::ReadBuffer;
using gl::GenFramebuffers;
using gl::DeleteFramebuffers;
using gl::BindFramebuffer;
using gl::FramebufferTexture2D;
using gl::FramebufferRenderbuffer;
using gl::CheckFramebufferStatus;
using gl::GenRenderbuffers;
using gl::DeleteRenderbuffers;
using gl::BindRenderbuffer;
using gl::RenderbufferStorageMultisample;
using gl::BlitFramebuffer;
using gl::CreateShader;
using gl::ShaderSource;
using gl::CompileShader;
using gl::GetShaderiv;
using gl::GetShaderInfoLog;
using gl::DeleteShader;
using gl::CreateProgram;
using gl::AttachShader;
using gl::BindAttribLocation;
using gl::LinkProgram;
using gl::GetProgramiv;
using gl::GetProgramInfoLog;
using gl::DeleteProgram;
using gl::UseProgram;
using gl::GetUniformLocation;
using gl::Uniform1i;
using gl::Uniform1f;
using gl::Uniform2f;
using gl::Uniform4f;
using gl::GenVertexArrays;
using gl::DeleteVertexArrays;
using gl::BindVertexArray;
using gl::GenBuffers;
using gl::DeleteBuffers;
using gl::BindBuffer;
using gl::BufferData;
using gl::VertexAttribPointer;
using gl::EnableVertexAttribArray;
using gl::DrawArrays;
using gl::Program;

namespace {

// The backend whose context is current (contexts switch only through MakeCurrent).
const GlBackend* gCurrent = nullptr;

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// Init describes the vertex as 2 position, 4 colour and 2 texture floats at fixed offsets, so
// padding or a new field would break the upload.
static_assert(sizeof(PixelVertex) == 8 * sizeof(float), "PixelVertex is uploaded as it is");

// Rows of a bottom-up GL read turned top-down.
void FlipRows(Image& img) {
    // Swaps rows in pairs from the outside in. With height 5, rows 0 and 4 swap, then 1 and 3, and
    // row 2 stays in place.
    const size_t row = size_t(img.width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < img.height / 2; ++y) {
        uint8_t* a = img.rgba.data() + size_t(y) * row;
        uint8_t* b = img.rgba.data() + size_t(img.height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

} // namespace

// ---------------------------------------------------------------- creation

GlBackendResult GlBackend::Create(const std::string* title, int width, int height, bool resizable) {
    // When Init fails, dropping this pointer runs the destructor, which releases whatever had been
    // made up to that point.
    std::shared_ptr<GlBackend> b(new GlBackend());
    if (std::string e = b->Init(title, width, height, resizable); !e.empty()) return {nullptr, e};
    return {std::move(b), {}};
}

// Each handle is stored as soon as it exists, so the destructor can undo a setup that stopped at
// any step. The steps depend on each other: window, context, entry points, programs, vertex
// layout, canvas.
std::string GlBackend::Init(const std::string* title, int width, int height, bool resizable) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SdlError("SDL_InitSubSystem(video)");
    videoInit_ = true;
    offscreen_ = title == nullptr;
    offscreenW_ = width;
    offscreenH_ = height;
    // Attributes apply to windows and contexts created later, so they are cleared of leftovers and
    // set before SDL_CreateWindow.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Draw order alone decides what covers what, so no depth or stencil storage is requested.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // An offscreen renderer draws only into its own framebuffers: its window stays hidden.
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (offscreen_) flags |= SDL_WINDOW_HIDDEN;
    else flags |= SDL_WINDOW_ALLOW_HIGHDPI | (resizable ? SDL_WINDOW_RESIZABLE : 0);
    // The offscreen window exists just to carry a context, so 16x16 is enough; the requested size
    // is kept in offscreenW_ and offscreenH_ and used for the canvas.
    window_ = SDL_CreateWindow(offscreen_ ? "offscreen" : title->c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, offscreen_ ? 16 : width, offscreen_ ? 16 : height, flags);
    if (!window_) return SdlError("SDL_CreateWindow");
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return SdlError("SDL_GL_CreateContext");
    // SDL makes a new context current by itself, so this records the fact without a MakeCurrent
    // call.
    gCurrent = this;
    // Must precede the first GL call below, since those go through the pointers loaded here.
    if (std::string missing = gl::Load(); !missing.empty()) return "OpenGL entry point missing: " + missing;
    GLint major = 0, minor = 0;
    GetIntegerv(GL_MAJOR_VERSION, &major);
    GetIntegerv(GL_MINOR_VERSION, &minor);
    // Major and minor are folded into one number: 3.3 gives 33 and passes, 3.2 gives 32 and fails,
    // 4.1 gives 41.
    if (major * 10 + minor < 33) return "OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " is below 3.3";
    if (const GLubyte* name = GetString(GL_RENDERER)) rendererName_ = reinterpret_cast<const char*>(name);
    if (std::string e = BuildPrograms(programs_); !e.empty()) return e;
    GenVertexArrays(1, &vao_);
    // The vertex array remembers the layout together with the buffer bound when each pointer is
    // set. Both must therefore be bound before VertexAttribPointer, and later draws only need to
    // bind the array again.
    BindVertexArray(vao_);
    GenBuffers(1, &vbo_);
    BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(PixelVertex);
    VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    for (GLuint a = 0; a < 3; ++a) EnableVertexAttribArray(a);
    // Pixel rows are packed without padding in both directions, matching the width * 4 row size
    // used for images.
    PixelStorei(GL_PACK_ALIGNMENT, 1);
    PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!offscreen_) (void)SDL_GL_SetSwapInterval(1);  // no vsync on a headless driver: then no wait
    // No frame exists yet, so a full rebuild is allowed. A zero width or height makes no canvas
    // and ends in the error below.
    EnsureCanvas(true);
    if (!canvas_.scene.fbo) return "cannot make the output framebuffer";
    BindTarget();
    return {};
}

GlBackend::~GlBackend() {
    if (context_) {
        // The delete calls need loaded entry points, and a built program shows that loading
        // succeeded. GL objects go before the context, and the context before its window.
        if (programs_.draw[0].id) {
            MakeCurrent();
            for (auto& [id, t] : textures_) FreeTex(t);
            FreeCanvas();
            DeletePrograms(programs_);
            if (vbo_) DeleteBuffers(1, &vbo_);
            if (vao_) DeleteVertexArrays(1, &vao_);
        }
        SDL_GL_DeleteContext(context_);
    }
    if (gCurrent == this) gCurrent = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlBackend::MakeCurrent() const {
    // Skips the driver call when this backend is already current, which matters because almost
    // every public operation starts here.
    if (gCurrent == this) return;
    SDL_GL_MakeCurrent(window_, context_);
    gCurrent = this;
}

Viewport GlBackend::OutputSize() const {
    if (offscreen_) return {offscreenW_, offscreenH_};
    int w = 0, h = 0;
    // Asks for the size in pixels, which on a high-DPI display can be larger than the window size
    // given at creation.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

// ---------------------------------------------------------------- textures and targets

GlBackend::Tex GlBackend::MakeTarget(int width, int height, GLenum format, bool linear) {
    // Leaves the new framebuffer bound and the scissor test off, so a caller that goes on drawing
    // has to restore its target with BindTarget.
    Tex t;
    t.width = width;
    t.height = height;
    GenTextures(1, &t.tex);
    BindTexture(GL_TEXTURE_2D, t.tex);
    // No pixels are uploaded, but GL still wants a type that fits the format: bytes for RGBA8,
    // half floats for the rest.
    const GLenum type = format == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_HALF_FLOAT;
    TexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, GL_RGBA, type, nullptr);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GenFramebuffers(1, &t.fbo);
    BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
    if (CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("renderer: a " + std::to_string(width) + "x" + std::to_string(height) + " target is incomplete");
        // The returned Tex has zero handles, which is how callers recognise the failure.
        FreeTex(t);
        return {};
    }
    // New texture storage has undefined contents, and an active scissor would confine the clear to
    // part of it.
    Disable(GL_SCISSOR_TEST);
    ClearColor(0, 0, 0, 0);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    return t;
}

void GlBackend::FreeTex(Tex& t) {
    if (t.fbo) DeleteFramebuffers(1, &t.fbo);
    if (t.tex) DeleteTextures(1, &t.tex);
    // Zeroing the handles makes a second call on the same Tex harmless.
    t = {};
}

uint32_t GlBackend::CreateRenderTexture(int width, int height) {
    MakeCurrent();
    Flush();
    Tex t = MakeTarget(width, height, GL_RGBA16F, true);
    BindTarget();
    // Zero reports failure here because SetTarget already uses id 0 for the output canvas.
    if (!t.tex) return 0;
    const uint32_t id = nextId_++;
    textures_[id] = t;
    isTarget_[id] = true;
    return id;
}

uint32_t GlBackend::CreateTexture(const Image& image) {
    MakeCurrent();
    Tex t;
    t.width = image.width;
    t.height = image.height;
    GenTextures(1, &t.tex);
    if (!t.tex) return 0;
    BindTexture(GL_TEXTURE_2D, t.tex);
    // GL rows run bottom-up: the image's top row goes last, so v up samples the right way.
    std::vector<uint8_t> rows(image.rgba.size());
    const size_t row = size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        std::memcpy(rows.data() + size_t(image.height - 1 - y) * row, image.rgba.data() + size_t(y) * row, row);
    TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const uint32_t id = nextId_++;
    textures_[id] = t;
    isTarget_[id] = false;
    return id;
}

void GlBackend::ReleaseTexture(uint32_t id) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    MakeCurrent();
    // Draws still waiting to sample it, or to land in it, go first.
    if (!pending_.empty() && (batch_.texture == it->second.tex || target_ == id)) Flush();
    // Drawing falls back to the canvas. The clip goes too, since its rectangle was given in the
    // released target's pixels.
    if (target_ == id) {
        target_ = 0;
        clip_.reset();
    }
    FreeTex(it->second);
    textures_.erase(it);
    isTarget_.erase(id);
    BindTarget();
}

bool GlBackend::SetTarget(uint32_t textureId, std::string& error) {
    MakeCurrent();
    // The count test comes first so that isTarget_[] does not insert an entry for an unknown id. A
    // refused id leaves the current target and clip as they were.
    if (textureId && !(textures_.count(textureId) && isTarget_[textureId])) {
        error = "no such render texture";
        return false;
    }
    // Queued vertices do not record their target, so they must be drawn before target_ changes or
    // they would land in the new one.
    Flush();
    target_ = textureId;
    clip_.reset();
    // The window may have been resized while a texture was the target, so the canvas size is
    // checked on the way back.
    if (target_ == 0) EnsureCanvas(false);
    BindTarget();
    return true;
}

Viewport GlBackend::TargetViewport() const {
    if (target_) {
        auto it = textures_.find(target_);
        if (it != textures_.end()) return {it->second.width, it->second.height};
    }
    return {canvas_.width, canvas_.height};
}

void GlBackend::BindTarget() {
    // With multisampling, scene drawing goes to the multisampled buffer, and Finish later resolves
    // it into the scene texture.
    GLuint fbo = canvas_.samples > 1 ? canvas_.msFbo : canvas_.scene.fbo;
    if (target_) fbo = textures_[target_].fbo;
    BindFramebuffer(GL_FRAMEBUFFER, fbo);
    const Viewport vp = TargetViewport();
    gl::Viewport(0, 0, vp.width, vp.height);
    // The scissor rectangle depends on the target's height, and other passes switch the test off,
    // so it is set again on each bind.
    ApplyClip();
}

void GlBackend::SetClip(std::optional<PixelRect> rect) {
    MakeCurrent();
    // A batch does not carry its clip, so waiting draws must go out under the old rectangle.
    Flush();
    clip_ = rect;
    ApplyClip();
}

void GlBackend::ApplyClip() {
    if (!clip_) {
        Disable(GL_SCISSOR_TEST);
        return;
    }
    const Viewport vp = TargetViewport();
    // Edges round outwards so partly covered pixels stay visible: x = 10.4 with width 5.2 spans
    // pixels 10 to 16.
    const int x0 = int(std::floor(clip_->x)), y0 = int(std::floor(clip_->y));
    const int x1 = int(std::ceil(clip_->x + clip_->width)), y1 = int(std::ceil(clip_->y + clip_->height));
    Enable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom. In a target 100 high, a clip with y = 20 and height 30 has
    // y1 = 50 and starts at GL row 50. The max keeps an inverted rectangle from passing a negative
    // size, which GL rejects.
    Scissor(x0, vp.height - y1, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
}

// ---------------------------------------------------------------- the output canvas

void GlBackend::FreeCanvas() {
    if (canvas_.msFbo) DeleteFramebuffers(1, &canvas_.msFbo);
    if (canvas_.msColor) DeleteRenderbuffers(1, &canvas_.msColor);
    FreeTex(canvas_.scene);
    FreeTex(canvas_.out);
    for (Tex& t : canvas_.bloom) FreeTex(t);
    canvas_ = {};
}

void GlBackend::EnsureCanvas(bool allowReset) {
    const Viewport vp = OutputSize();
    // A window without area keeps whatever canvas it had.
    if (vp.width <= 0 || vp.height <= 0) return;
    GLint maxSamples = 1;
    GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Keeps the request within what the driver offers: 8 samples on a driver limited to 4 become
    // 4, and 0 becomes 1.
    const int samples = std::clamp(RenderPipeline::Current().msaaSamples, 1, std::max(1, int(maxSamples)));
    const bool sameSize = canvas_.width == vp.width && canvas_.height == vp.height && canvas_.scene.tex;
    // A change of samples waits for a full clear, so a frame is never lost halfway.
    if (sameSize && (canvas_.samples == samples || !allowReset)) return;
    // A new canvas starts blank, so a change of size discards what was drawn before it.
    FreeCanvas();
    canvas_.width = vp.width;
    canvas_.height = vp.height;
    // Stays at 1 until the multisampled framebuffer proves complete, because BindTarget and Finish
    // choose their path by this value.
    canvas_.samples = 1;
    canvas_.scene = MakeTarget(vp.width, vp.height, GL_RGBA16F, true);
    // The scene is kept in half floats so that values above 1 survive for bloom; this one holds
    // the finished bytes that are read back or shown.
    canvas_.out = MakeTarget(vp.width, vp.height, GL_RGBA8, false);
    if (samples > 1) {
        GenRenderbuffers(1, &canvas_.msColor);
        BindRenderbuffer(GL_RENDERBUFFER, canvas_.msColor);
        // Uses the scene texture's size and format, since a multisample resolve cannot scale.
        RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA16F, vp.width, vp.height);
        GenFramebuffers(1, &canvas_.msFbo);
        BindFramebuffer(GL_FRAMEBUFFER, canvas_.msFbo);
        FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, canvas_.msColor);
        if (CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            canvas_.samples = samples;
            Disable(GL_SCISSOR_TEST);
            ClearColor(0, 0, 0, 0);
            gl::Clear(GL_COLOR_BUFFER_BIT);
        } else {
            Log::Warning("renderer: no multisampled float target; drawing without anti-aliasing");
            DeleteFramebuffers(1, &canvas_.msFbo);
            DeleteRenderbuffers(1, &canvas_.msColor);
            canvas_.msFbo = canvas_.msColor = 0;
        }
    }
    canvasDirty_ = true;
    BindTarget();
}

// ---------------------------------------------------------------- drawing

GlBackend::Batch GlBackend::BatchOf(const Material& material) const {
    Batch b;
    b.program = &programs_.For(material.shader);
    b.blend = material.blend;
    // Ids are numbered per backend, so the same number from another backend could name an
    // unrelated texture here.
    if (material.texture && material.texture->OwnedBy(this)) {
        auto it = textures_.find(material.texture->Id());
        if (it != textures_.end()) b.texture = it->second.tex;
    }
    auto put = [&](size_t at, Color c) {
        b.params[at] = c.r;
        b.params[at + 1] = c.g;
        b.params[at + 2] = c.b;
        b.params[at + 3] = c.a;
    };
    switch (material.shader) {
    case MaterialShader::Beam:
        put(0, material.GetColor("_EmissionColor", material.color));
        // Overwrites the alpha that put just wrote to slot 3, so it has to come after that call.
        b.params[3] = material.GetFloat("_BeamPart", 0);
        b.params[4] = material.GetFloat("_InAir", 1);
        b.params[5] = material.GetFloat("_GlowStrength", 1);
        break;
    case MaterialShader::Glass:
        put(0, material.GetColor("_BaseColor", material.color));
        // The value -1 tells an absent property apart from one that is set to 0.
        b.params[4] = material.HasProperty("_TopColorStrength") ? material.GetFloat("_TopColorStrength") : -1.0f;
        break;
    case MaterialShader::Lens: b.params[0] = material.GetFloat("_LensStrength", 0.3f); break;
    case MaterialShader::Unlit:
    case MaterialShader::Glow: break;
    }
    return b;
}

void GlBackend::Clear(Color color) {
    MakeCurrent();
    // Waiting draws were submitted before the clear, so they go out first and are then covered by
    // it.
    Flush();
    if (target_ == 0) {
        // A clipped clear keeps the pixels outside its rectangle, so the canvas may change its
        // sample count only when no clip is set.
        EnsureCanvas(!clip_);
        canvasDirty_ = true;
    }
    // Applies the clip again, which is what limits the clear to the rectangle.
    BindTarget();
    ClearColor(color.r, color.g, color.b, color.a);
    gl::Clear(GL_COLOR_BUFFER_BIT);
}

void GlBackend::Draw(const std::vector<PixelVertex>& triangles, const Material& material) {
    if (triangles.empty()) return;
    MakeCurrent();
    const Batch b = BatchOf(material);
    // Only neighbouring draws with equal state merge, which preserves painter's order. Materials
    // A, A, B, A become three GL draws, the last one waiting for a later Flush.
    if (!pending_.empty() && !(b == batch_)) Flush();
    batch_ = b;
    pending_.insert(pending_.end(), triangles.begin(), triangles.end());
    // Set while the vertices are still queued; ReadPixels and Present flush before they call
    // Finish.
    if (target_ == 0) canvasDirty_ = true;
}

void GlBackend::Flush() {
    if (pending_.empty()) return;
    // The canvas may be replaced here after a resize, so this must come before BindTarget and
    // before the viewport size is read.
    if (target_ == 0) EnsureCanvas(false);
    BindTarget();
    const Program& p = *batch_.program;
    UseProgram(p.id);
    const Viewport vp = TargetViewport();
    Uniform2f(p.target, float(vp.width), float(vp.height));
    ActiveTexture(GL_TEXTURE0);
    BindTexture(GL_TEXTURE_2D, batch_.texture);
    Uniform1i(p.tex, 0);
    Uniform1i(p.hasTex, batch_.texture ? 1 : 0);
    const float* q = batch_.params.data();
    Uniform4f(p.p0, q[0], q[1], q[2], q[3]);
    Uniform4f(p.p1, q[4], q[5], q[6], q[7]);
    Uniform4f(p.p2, q[8], q[9], q[10], q[11]);
    switch (batch_.blend) {
    case BlendMode::Opaque: Disable(GL_BLEND); break;
    case BlendMode::Alpha:
        Enable(GL_BLEND);
        // Colour is weighted by source alpha while alpha accumulates as coverage: 0.5 drawn over
        // 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. A single factor pair for both would square the source
        // alpha.
        BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Additive:
        Enable(GL_BLEND);
        // Adds light to the colour and leaves the target's alpha untouched.
        BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        break;
    }
    BindVertexArray(vao_);
    BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Respecifying the whole buffer lets the driver hand out new storage instead of waiting for a
    // draw that still reads the old one.
    BufferData(GL_ARRAY_BUFFER, GLsizeiptr(pending_.size() * sizeof(PixelVertex)), pending_.data(), GL_STREAM_DRAW);
    DrawArrays(GL_TRIANGLES, 0, GLsizei(pending_.size()));
    pending_.clear();
}

// ---------------------------------------------------------------- finishing the frame

void GlBackend::PostPass(const gl::Program& p, const Tex& dst, GLuint src, int srcW, int srcH) {
    // Sets the framebuffer, viewport, program and source texture, but leaves blending and any
    // further uniforms to the caller.
    BindFramebuffer(GL_FRAMEBUFFER, dst.fbo);
    gl::Viewport(0, 0, dst.width, dst.height);
    UseProgram(p.id);
    ActiveTexture(GL_TEXTURE0);
    BindTexture(GL_TEXTURE_2D, src);
    Uniform1i(p.src, 0);
    // The step between neighbouring source pixels: for a source 960 wide it is 1/960.
    Uniform2f(p.texel, 1.0f / float(srcW), 1.0f / float(srcH));
    BindVertexArray(vao_);
    DrawArrays(GL_TRIANGLES, 0, 3);
}

void GlBackend::Bloom(const RenderPipelineSettings& settings) {
    // The chain: half size, then halving while both sides stay at least 2 pixels.
    std::vector<std::pair<int, int>> sizes;
    // A 1920x1080 canvas with four levels gives 960x540, 480x270, 240x135 and 120x67. A side below
    // 4 pixels gives no level at all, because its half is under 2.
    int w = canvas_.width / 2, h = canvas_.height / 2;
    while (int(sizes.size()) < std::max(settings.bloomLevels, 1) && w >= 2 && h >= 2) {
        sizes.emplace_back(w, h);
        w /= 2;
        h /= 2;
    }
    // The textures are kept from frame to frame and rebuilt only when the level count or a size
    // differs.
    bool match = sizes.size() == canvas_.bloom.size();
    for (size_t i = 0; match && i < sizes.size(); ++i)
        match = canvas_.bloom[i].width == sizes[i].first && canvas_.bloom[i].height == sizes[i].second;
    if (!match) {
        for (Tex& t : canvas_.bloom) FreeTex(t);
        canvas_.bloom.clear();
        for (auto [bw, bh] : sizes) canvas_.bloom.push_back(MakeTarget(bw, bh, GL_RGBA16F, true));
    }
    if (canvas_.bloom.empty()) return;
    Disable(GL_BLEND);
    // A uniform is written to the program in use, so this one is selected before its threshold is
    // set, even though PostPass selects it again.
    UseProgram(programs_.bright.id);
    Uniform1f(programs_.bright.threshold, settings.bloomThreshold);
    PostPass(programs_.bright, canvas_.bloom[0], canvas_.scene.tex, canvas_.width, canvas_.height);
    // Each level reads the one before it, so no pass samples the texture it is writing.
    for (size_t i = 1; i < canvas_.bloom.size(); ++i) {
        const Tex& s = canvas_.bloom[i - 1];
        PostPass(programs_.down, canvas_.bloom[i], s.tex, s.width, s.height);
    }
    Enable(GL_BLEND);
    // On the way back up each pass adds to what its target already holds, so level 0 ends up with
    // the sum of the whole chain. Alpha is left alone.
    BlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    // Stops at i = 1, which writes level 0; the unsigned index therefore never goes below zero.
    for (size_t i = canvas_.bloom.size() - 1; i > 0; --i) {
        const Tex& s = canvas_.bloom[i];
        PostPass(programs_.up, canvas_.bloom[i - 1], s.tex, s.width, s.height);
    }
    // The composite pass has to replace the old output, not add to it.
    Disable(GL_BLEND);
}

void GlBackend::Finish() {
    // A switch of bloom or quality redoes the output even when nothing was drawn since.
    const bool post = RenderPipeline::PostProcessing();
    const RenderQuality quality = RenderPipeline::Quality();
    if (post != finishedPost_ || quality != finishedQuality_) canvasDirty_ = true;
    // Repeated calls without new drawing reuse the output already made.
    if (!canvasDirty_ || !canvas_.scene.fbo) return;
    finishedPost_ = post;
    finishedQuality_ = quality;
    // The scissor test would also crop the resolve blit and the passes that follow.
    Disable(GL_SCISSOR_TEST);
    Disable(GL_BLEND);
    if (canvas_.samples > 1) {
        BindFramebuffer(GL_READ_FRAMEBUFFER, canvas_.msFbo);
        BindFramebuffer(GL_DRAW_FRAMEBUFFER, canvas_.scene.fbo);
        BlitFramebuffer(0, 0, canvas_.width, canvas_.height, 0, 0, canvas_.width, canvas_.height,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    const RenderPipelineSettings settings = RenderPipeline::Current();
    const bool bloom = post;
    if (bloom) Bloom(settings);
    const Program& c = programs_.composite;
    BindFramebuffer(GL_FRAMEBUFFER, canvas_.out.fbo);
    gl::Viewport(0, 0, canvas_.width, canvas_.height);
    UseProgram(c.id);
    // Samplers refer to texture units, not textures, so bloom and scene need separate ones. Unit 0
    // is selected last and stays active for later texture calls.
    ActiveTexture(GL_TEXTURE1);
    // Tests the chain as well as the setting, because a very small canvas has no bloom levels even
    // with post-processing on.
    BindTexture(GL_TEXTURE_2D, bloom && !canvas_.bloom.empty() ? canvas_.bloom[0].tex : 0);
    Uniform1i(c.bloom, 1);
    Uniform1i(c.bloomOn, bloom && !canvas_.bloom.empty() ? 1 : 0);
    Uniform1f(c.strength, settings.bloomStrength);
    ActiveTexture(GL_TEXTURE0);
    BindTexture(GL_TEXTURE_2D, canvas_.scene.tex);
    Uniform1i(c.src, 0);
    BindVertexArray(vao_);
    DrawArrays(GL_TRIANGLES, 0, 3);
    canvasDirty_ = false;
}

// ---------------------------------------------------------------- reading back and presenting

Image GlBackend::ReadPixels() {
    MakeCurrent();
    Flush();
    GLuint fbo = 0;
    Viewport vp;
    // A render texture is read as drawn, without bloom or composite, and its float values are
    // clamped to the byte range. The canvas is finished first and read from its 8-bit output.
    if (target_) {
        const Tex& t = textures_[target_];
        fbo = t.fbo;
        vp = {t.width, t.height};
    } else {
        EnsureCanvas(false);
        Finish();
        fbo = canvas_.out.fbo;
        vp = {canvas_.width, canvas_.height};
    }
    Image img(vp.width, vp.height);
    if (img.Empty() || !fbo) return Image();
    BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl::ReadPixels(0, 0, vp.width, vp.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    const bool failed = GetError() != GL_NO_ERROR;
    // Comes before the failure check so that both ways out leave the drawing target bound.
    BindTarget();
    if (failed) return Image();
    FlipRows(img);
    return img;
}

void GlBackend::Present() {
    MakeCurrent();
    Flush();
    // An offscreen backend has no visible window to swap; its queued draws have still been sent.
    if (offscreen_) return;
    EnsureCanvas(false);
    Finish();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    BindFramebuffer(GL_READ_FRAMEBUFFER, canvas_.out.fbo);
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Finish may have returned early with the clip still active, and a scissor would crop the copy
    // to the window.
    Disable(GL_SCISSOR_TEST);
    BlitFramebuffer(0, 0, canvas_.width, canvas_.height, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(window_);
    // The window's framebuffer is bound for drawing after the blit, so the target and its clip are
    // restored for the next frame.
    BindTarget();
}

} // namespace engine

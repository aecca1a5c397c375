// GlBackend.h: the OpenGL 3.3 core backend.
//
// The output is drawn into a canvas of half-float colour (values above 1 kept), multisampled
// as the render pipeline's quality asks. Reading it back or presenting it finishes the frame
// lazily: the samples are resolved, the overflow above 1 is blurred into a bloom when
// post-processing is on, and the sum is tone-mapped into 8-bit colour. Draws after a read go
// on into the same canvas, so a frame may be read, drawn over and read again. Render textures
// are single-sampled half-float targets (the lens keeps its bright values).
//
// Consecutive draws with the same program, blend, texture and parameters are merged into one
// draw call. Every call makes this backend's context current first, so several renderers can
// live side by side (each has its own context and window, hidden when offscreen).
#pragma once

#include "engine/render/GlShaders.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderPipeline.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GlBackend;

struct GlBackendResult {
    std::shared_ptr<GlBackend> backend;  // null on failure
    std::string error;
};

class GlBackend final : public RenderBackend {
public:
    // A window titled `title` when given, else an offscreen image of that size.
    static GlBackendResult Create(const std::string* title, int width, int height, bool resizable);
    ~GlBackend() override;

    RenderBackendKind Kind() const override { return RenderBackendKind::OpenGL; }
    std::string DriverName() const override { return "opengl: " + rendererName_; }
    Viewport OutputSize() const override;
    SDL_Window* Window() const override { return window_; }

    bool SetTarget(uint32_t textureId, std::string& error) override;
    uint32_t CreateRenderTexture(int width, int height) override;
    uint32_t CreateTexture(const Image& image) override;
    void ReleaseTexture(uint32_t id) override;
    void SetClip(std::optional<PixelRect> rect) override;

    void Clear(Color color) override;
    void Draw(const std::vector<PixelVertex>& triangles, const Material& material) override;
    Image ReadPixels() override;
    void Present() override;

    // Samples per pixel of the output canvas (1: none).
    int CanvasSamples() const { return canvas_.samples; }

private:
    // A texture and, for targets, its framebuffer.
    struct Tex {
        GLuint tex = 0, fbo = 0;
        int width = 0, height = 0;
    };
    // The output's drawing surface and what finishing a frame needs.
    struct Canvas {
        int width = 0, height = 0, samples = 0;
        GLuint msFbo = 0, msColor = 0;  // multisampled drawing (none with one sample)
        Tex scene;                      // resolved (or drawn directly with one sample)
        Tex out;                        // 8-bit tone-mapped result
        std::vector<Tex> bloom;         // halving chain
    };
    // What a run of merged draws shares.
    struct Batch {
        const gl::Program* program = nullptr;
        BlendMode blend = BlendMode::Alpha;
        GLuint texture = 0;
        std::array<float, 12> params{};
        bool operator==(const Batch& o) const {
            return program == o.program && blend == o.blend && texture == o.texture && params == o.params;
        }
    };

    GlBackend() = default;
    std::string Init(const std::string* title, int width, int height, bool resizable);
    void MakeCurrent() const;
    void Flush();
    void BindTarget();
    Viewport TargetViewport() const;
    void ApplyClip();
    // Makes the canvas match the drawable size and the pipeline's sample count.
    void EnsureCanvas(bool allowReset);
    void FreeCanvas();
    // Resolves, blooms and tone-maps the canvas into canvas_.out (once per change).
    void Finish();
    void Bloom(const RenderPipelineSettings& settings);
    void PostPass(const gl::Program& p, const Tex& dst, GLuint src, int srcW, int srcH);
    Tex MakeTarget(int width, int height, GLenum format, bool linear);
    void FreeTex(Tex& t);
    Batch BatchOf(const Material& material) const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool offscreen_ = false;
    int offscreenW_ = 0, offscreenH_ = 0;
    bool videoInit_ = false;
    std::string rendererName_;

    gl::Programs programs_;
    GLuint vao_ = 0, vbo_ = 0;
    Canvas canvas_;
    bool canvasDirty_ = true;  // drawn into since the last Finish
    bool finishedPost_ = false;  // the switches the last Finish ran with
    RenderQuality finishedQuality_ = RenderQuality::High;
    std::map<uint32_t, Tex> textures_;
    std::map<uint32_t, bool> isTarget_;
    uint32_t nextId_ = 1;
    uint32_t target_ = 0;  // 0: the canvas
    std::optional<PixelRect> clip_;

    Batch batch_;
    std::vector<PixelVertex> pending_;
};

} // namespace engine

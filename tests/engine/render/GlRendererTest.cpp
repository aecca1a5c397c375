// The GL backend's own behaviour, checked in pixels of offscreen renders on Mesa's software
// rasteriser: multisampled edges, high-dynamic-range colour and its tone mapping, bloom only
// around what is brighter than 1, the clip rectangle, pixel-wide polylines, the shaders, and
// the quality and post-processing switches. The software fallback is checked beside it.
#include "engine/render/Renderer.h"

#include "engine/render/RenderPipeline.h"
#include "tests/engine/render/RenderTestUtil.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>

using namespace engine;
using rendertest::Near;

namespace {

// A 96x96 GL target, one world unit per pixel: world (x, y) lands on pixel (48 + x, 48 - y).
class GlOffscreen : public ::testing::Test {
protected:
    void SetUp() override {
        RenderPipeline::Reset();
        auto made = Renderer::CreateOffscreen(96, 96, {RenderBackendKind::OpenGL});
        ASSERT_TRUE(made.renderer) << made.error;
        r = std::move(made.renderer);
        cam.orthographic = true;
        cam.orthographicSize = 48;
        r->Clear(Color::Black());
    }
    void TearDown() override { RenderPipeline::Reset(); }

    void Quad(Vec2 centre, Vec2 size, Color color, BlendMode blend = BlendMode::Opaque, float degrees = 0) {
        Material m;
        m.blend = blend;
        m.color = color;
        r->DrawMesh(Mesh::Quad(size), Affine::FromTRS({centre.x, centre.y, 0}, Quat::Euler(0, 0, degrees)), m, cam);
    }

    std::unique_ptr<Renderer> r;
    Camera cam;
};

TEST_F(GlOffscreen, OffscreenRunsOnTheGlBackend) {
    EXPECT_EQ(r->Backend(), RenderBackendKind::OpenGL);
    EXPECT_EQ(r->DriverName().rfind("opengl: ", 0), 0u) << r->DriverName();
}

// ---------------------------------------------------------------- anti-aliasing

TEST_F(GlOffscreen, SlantedEdgeHasIntermediateValuesWithMultisampling) {
    Quad({0, 0}, {40, 40}, Color::White(), BlendMode::Opaque, 20);
    const Image img = r->ReadPixels();
    int partial = 0;
    for (int x = 0; x < 96; ++x)
        for (int y = 0; y < 96; ++y) {
            const int v = img.At(x, y).r;
            if (v > 20 && v < 235) ++partial;
        }
    EXPECT_GT(partial, 40);  // the whole outline is softened, not a few stray pixels

    // Without multisampling the same edge is stair-stepped: only full or empty pixels.
    ASSERT_TRUE(RenderPipeline::SetQuality(1));
    r->Clear(Color::Black());
    Quad({0, 0}, {40, 40}, Color::White(), BlendMode::Opaque, 20);
    const Image hard = r->ReadPixels();
    int hardPartial = 0;
    for (int x = 0; x < 96; ++x)
        for (int y = 0; y < 96; ++y) {
            const int v = hard.At(x, y).r;
            if (v > 20 && v < 235) ++hardPartial;
        }
    EXPECT_EQ(hardPartial, 0);
}

// ---------------------------------------------------------------- high dynamic range

TEST_F(GlOffscreen, ColoursUpToOneAreShownAsTheyAre) {
    RenderPipeline::SetPostProcessing(false);
    Quad({-20, 0}, {16, 16}, {0.2f, 0.5f, 0.8f, 1});
    Quad({20, 0}, {16, 16}, {1, 1, 0, 1});
    const Image img = r->ReadPixels();
    EXPECT_TRUE(Near(img.At(28, 48), {51, 128, 204, 255}));
    EXPECT_TRUE(Near(img.At(68, 48), {255, 255, 0, 255}));
}

TEST_F(GlOffscreen, BrightColoursKeepTheirHueAndWhiten) {
    RenderPipeline::SetPostProcessing(false);
    // Violet at 3: clipping would show magenta-white; tone mapping keeps blue the strongest
    // channel and red above green.
    Quad({0, 0}, {20, 20}, {1.5f, 0, 3, 1});
    const Rgba8 p = r->ReadPixels().At(48, 48);
    EXPECT_EQ(p.b, 255);
    EXPECT_GT(p.r, p.g);
    EXPECT_GT(p.g, 40);          // whitened
    EXPECT_LT(p.r, 250);         // not clipped to full red
    // Additive layers sum above 1 before the mapping (a float canvas), so two halves of 1.6
    // give the same as one 1.6.
    r->Clear(Color::Black());
    Quad({-20, 0}, {10, 10}, {0.8f, 0, 0, 1}, BlendMode::Additive);
    Quad({-20, 0}, {10, 10}, {0.8f, 0, 0, 1}, BlendMode::Additive);
    Quad({20, 0}, {10, 10}, {1.6f, 0, 0, 1});
    const Image img = r->ReadPixels();
    EXPECT_TRUE(Near(img.At(28, 48), img.At(68, 48), 2));
}

// ---------------------------------------------------------------- bloom

TEST(GlBloom, AddsGlowAroundBrightColourAndNothingElse) {
    RenderPipeline::Reset();
    // 256x256, one unit per pixel: world (x, y) on pixel (128 + x, 128 - y).
    auto made = Renderer::CreateOffscreen(256, 256, {RenderBackendKind::OpenGL});
    ASSERT_TRUE(made.renderer) << made.error;
    Renderer& r = *made.renderer;
    Camera cam;
    cam.orthographic = true;
    cam.orthographicSize = 128;
    r.Clear(Color::Black());
    Material dim, bright;
    dim.color = {0.3f, 0.6f, 0.9f, 1};
    bright.color = {4, 0.2f, 0.2f, 1};  // a bright bar (HDR red 4) through the middle
    bright.blend = BlendMode::Additive;
    r.DrawMesh(Mesh::Quad({20, 10}), Affine::FromTRS({-98, 110, 0}), dim, cam);  // a dim patch far up-left
    r.DrawMesh(Mesh::Quad({120, 2}), Affine::Identity(), bright, cam);
    RenderPipeline::SetPostProcessing(false);
    const Image flat = r.ReadPixels();
    RenderPipeline::SetPostProcessing(true);
    const Image bloom = r.ReadPixels();
    // Beside the bar (off it by 4 and 10 pixels): brighter with bloom, falling off outward.
    const int on4 = bloom.At(128, 133).r, on10 = bloom.At(128, 139).r;
    EXPECT_GT(on4, int(flat.At(128, 133).r) + 10);
    EXPECT_GT(on10, int(flat.At(128, 139).r));
    EXPECT_GT(on4, on10);
    // The dim patch and the background far from the bar are the same pixel for pixel.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(flat.At(x, y), bloom.At(x, y)) << x << "," << y;
    EXPECT_EQ(flat.At(5, 250), bloom.At(5, 250));
    RenderPipeline::Reset();
}

TEST_F(GlOffscreen, WithoutAnythingBrightBloomChangesNoPixel) {
    Quad({0, 0}, {50, 30}, {1, 1, 1, 1});
    Quad({10, 10}, {20, 20}, {0, 0.5f, 1, 0.5f}, BlendMode::Alpha);
    RenderPipeline::SetPostProcessing(false);
    const Image flat = r->ReadPixels();
    RenderPipeline::SetPostProcessing(true);
    EXPECT_EQ(flat.rgba, r->ReadPixels().rgba);
}

// ---------------------------------------------------------------- clip rectangle

TEST_F(GlOffscreen, ClipRectangleKeepsDrawsAndClearsInside) {
    r->SetClipRect(PixelRect{10, 20, 30, 40});
    r->Clear(Color::Blue());
    Quad({0, 0}, {96, 96}, Color::Red(), BlendMode::Additive);
    const Image img = r->ReadPixels();
    EXPECT_TRUE(Near(img.At(15, 30), {255, 0, 255, 255}));
    EXPECT_TRUE(Near(img.At(5, 30), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(img.At(15, 65), {0, 0, 0, 255}));
    r->SetClipRect(std::nullopt);
    Quad({0, 0}, {96, 96}, Color::Green(), BlendMode::Opaque);
    EXPECT_TRUE(Near(r->ReadPixels().At(5, 30), {0, 255, 0, 255}));
}

// ---------------------------------------------------------------- polylines

TEST_F(GlOffscreen, PolylineHasTheSameWidthInPixelsWhateverTheScale) {
    Material m;
    m.blend = BlendMode::Opaque;
    const std::vector<Vec3> square{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    // The same outline at scale 10 and scale 30, 4 pixels wide both times.
    for (float scale : {10.0f, 30.0f}) {
        r->Clear(Color::Black());
        r->DrawPolyline(square, true, Affine::FromTRS({0, 0, 0}, Quat::Identity(), {scale, scale, 1}), 4, m, cam);
        const Image img = r->ReadPixels();
        // Across the right edge (x = 48 + scale) on the middle row: lit pixels about 4.
        int lit = 0;
        for (int x = 0; x < 96; ++x) lit += img.At(x, 48).r > 127 ? 1 : 0;
        EXPECT_NEAR(lit, 8, 1) << "scale " << scale;  // two edges of 4 pixels
        // The corner is joined: a mitred corner fills its outer square.
        const int cx = 48 + int(scale) + 1, cy = 48 - int(scale) - 1;
        EXPECT_GT(img.At(cx, cy).r, 127) << "scale " << scale;
        EXPECT_EQ(img.At(48, 48).r, 0);  // hollow
    }
}

TEST_F(GlOffscreen, SharpCornerIsBevelledNotASpike) {
    Material m;
    m.blend = BlendMode::Opaque;
    // A 10-degree spike: a mitre would reach far past the tip.
    const float a = 5 * 3.14159265f / 180;
    const std::vector<Vec3> spike{{-30, 30 * std::tan(a), 0}, {30, 0, 0}, {-30, -30 * std::tan(a), 0}};
    r->DrawPolyline(spike, false, Affine::Identity(), 4, m, cam);
    const Image img = r->ReadPixels();
    EXPECT_GT(img.At(48 + 28, 48).r, 127);
    for (int x = 48 + 36; x < 96; ++x) EXPECT_EQ(img.At(x, 48).r, 0) << x;
}

TEST_F(GlOffscreen, PolylineOfOnePointOrZeroWidthDrawsNothing) {
    Material m;
    r->DrawPolyline({{0, 0, 0}}, false, Affine::Identity(), 4, m, cam);
    r->DrawPolyline({{0, 0, 0}, {10, 0, 0}}, false, Affine::Identity(), 0, m, cam);
    r->DrawPolyline({{0, 0, 0}, {10, 0, 0}}, false, Affine::Identity(), std::nanf(""), m, cam);
    EXPECT_EQ(r->ReadPixels().CountDifferent({0, 0, 0, 255}), 0u);
}

// ---------------------------------------------------------------- shaders

TEST_F(GlOffscreen, GlowShaderFadesFromItsMiddle) {
    Material m;
    m.shader = MaterialShader::Glow;
    m.blend = BlendMode::Additive;
    m.color = {0, 1, 0, 1};
    r->DrawMesh(Mesh::Quad({60, 60}), Affine::Identity(), m, cam);
    const Image img = r->ReadPixels();
    const int c = img.At(48, 48).g, mid = img.At(48 + 15, 48).g, rim = img.At(48 + 29, 48).g;
    EXPECT_GT(c, 240);
    EXPECT_LT(mid, c);
    EXPECT_GT(mid, rim);
    EXPECT_LT(rim, 10);
    EXPECT_EQ(img.At(48 + 25, 48 + 25).g, 0);  // the quad's corner lies outside the round sprite
}

TEST_F(GlOffscreen, LensShaderBendsWhatItShows) {
    // A texture with a red left half and a blue right half, drawn through a lens: inside the
    // Einstein ring each side shows the other.
    Image two(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) two.Set(x, y, x < 8 ? Rgba8{255, 0, 0, 255} : Rgba8{0, 0, 255, 255});
    Texture tex = r->CreateTexture(two);
    Material plain, lens;
    plain.texture = lens.texture = &tex;
    plain.blend = lens.blend = BlendMode::Opaque;
    lens.shader = MaterialShader::Lens;
    lens.SetFloat("_LensStrength", 0.5f);
    r->DrawMesh(Mesh::Quad({80, 80}), Affine::Identity(), plain, cam);
    const Image flat = r->ReadPixels();
    r->DrawMesh(Mesh::Quad({80, 80}), Affine::Identity(), lens, cam);
    const Image bent = r->ReadPixels();
    EXPECT_GT(flat.At(48 - 6, 48).r, 200);
    EXPECT_GT(bent.At(48 - 6, 48).b, 200);  // the far side, mirrored
    EXPECT_TRUE(Near(flat.At(48 - 39, 48), bent.At(48 - 39, 48), 8));  // the rim meets the picture
}

// ---------------------------------------------------------------- switches

TEST(RenderPipelineSwitches, QualityOutsideOneToFourChangesNothing) {
    RenderPipeline::Reset();
    EXPECT_TRUE(RenderPipeline::SetQuality(2));
    EXPECT_EQ(RenderPipeline::Quality(), RenderQuality::Medium);
    EXPECT_FALSE(RenderPipeline::SetQuality(5));
    EXPECT_FALSE(RenderPipeline::SetQuality(0));
    EXPECT_EQ(RenderPipeline::Quality(), RenderQuality::Medium);
    EXPECT_EQ(RenderPipeline::Current().msaaSamples, 2);
    EXPECT_EQ(RenderPipeline::Preset(RenderQuality::Low).msaaSamples, 1);
    RenderPipeline::Reset();
    EXPECT_EQ(RenderPipeline::Quality(), RenderQuality::High);
    EXPECT_TRUE(RenderPipeline::PostProcessing());
}

// ---------------------------------------------------------------- the fallback

TEST(SoftwareFallback, AskedForItDrawsTheSameFlatColours) {
    auto made = Renderer::CreateOffscreen(32, 32, {RenderBackendKind::Software});
    ASSERT_TRUE(made.renderer) << made.error;
    Renderer& sw = *made.renderer;
    EXPECT_EQ(sw.Backend(), RenderBackendKind::Software);
    EXPECT_NE(sw.Native(), nullptr);
    sw.Clear(Color::Black());
    Camera c;
    c.orthographic = true;
    c.orthographicSize = 16;
    Material m;
    m.shader = MaterialShader::Beam;  // no shaders here: drawn as its tint
    m.color = {0, 1, 0, 1};
    sw.DrawMesh(Mesh::Quad({10, 10}), Affine::Identity(), m, c);
    sw.SetClipRect(PixelRect{0, 0, 16, 32});
    sw.Clear(Color::Blue());
    const Image img = sw.ReadPixels();
    EXPECT_TRUE(Near(img.At(20, 16), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(img.At(8, 16), {0, 0, 255, 255}));
}

TEST(GlWindow, HeadlessWindowPresentsAndFollowsItsDrawable) {
    auto made = Renderer::CreateWindowed("gl", 40, 30, {RenderBackendKind::OpenGL, true});
    if (!made.renderer) GTEST_SKIP() << made.error;
    Renderer& w = *made.renderer;
    EXPECT_EQ(w.Backend(), RenderBackendKind::OpenGL);
    EXPECT_EQ(w.OutputSize().width, 40);
    EXPECT_EQ(w.OutputSize().height, 30);
    w.Clear(Color::Red());
    EXPECT_TRUE(Near(w.ReadPixels().At(3, 3), {255, 0, 0, 255}));
    w.Present();
    SDL_SetWindowSize(w.Window(), 60, 50);
    w.Clear(Color::Green());
    const Image img = w.ReadPixels();
    EXPECT_EQ(img.width, w.OutputSize().width);
    EXPECT_TRUE(Near(img.At(img.width - 1, img.height - 1), {0, 255, 0, 255}));
}

} // namespace

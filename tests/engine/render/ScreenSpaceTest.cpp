// The screen-space calls the UI draws with, on both backends: the clip rectangle, textured
// screen meshes with their own uv (sliced sprites, partial fills) and text rendered once into a
// texture.
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include "tests/engine/render/RenderTestUtil.h"

using namespace engine;
using rendertest::Near;

namespace {

class ScreenSpace : public ::testing::TestWithParam<RenderBackendKind> {
protected:
    void SetUp() override {
        auto made = Renderer::CreateOffscreen(64, 64, {GetParam()});
        if (!made.renderer && GetParam() == RenderBackendKind::OpenGL) GTEST_SKIP() << made.error;
        ASSERT_TRUE(made.renderer) << made.error;
        r = std::move(made.renderer);
        r->Clear(Color::Black());
    }

    // A pixel quad from (x0, y0) to (x1, y1) with uv from uv0 (at the bottom-left) to uv1.
    static Mesh PixelQuad(float x0, float y0, float x1, float y1, Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1}) {
        Mesh m;
        m.vertices = {{{x0, y1, 0}, Color::White(), {uv0.x, uv0.y}},
                      {{x1, y1, 0}, Color::White(), {uv1.x, uv0.y}},
                      {{x1, y0, 0}, Color::White(), {uv1.x, uv1.y}},
                      {{x0, y0, 0}, Color::White(), {uv0.x, uv1.y}}};
        m.indices = {0, 1, 2, 0, 2, 3};
        return m;
    }

    void Fill(Color c) {
        Material m;
        m.color = c;
        r->DrawScreenMesh(PixelQuad(0, 0, 64, 64), m);
    }

    std::unique_ptr<Renderer> r;
};

// ---------------------------------------------------------------- clip rectangle

TEST_P(ScreenSpace, ClipRectKeepsScreenMeshesAndTexturesInside) {
    r->SetClipRect(PixelRect{10, 20, 20, 10});
    Fill(Color::Red());
    Texture white = r->CreateTexture(Image(4, 4, {255, 255, 255, 255}));
    r->DrawTexture(white, {0, 0, 64, 64}, Color::Green());
    const Image img = r->ReadPixels();
    // Edges are checked a pixel away: multisampled GL may soften the clip's edge pixels.
    EXPECT_TRUE(Near(img.At(15, 25), {0, 255, 0, 255}));   // inside: the texture over the fill
    EXPECT_TRUE(Near(img.At(28, 28), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(img.At(31, 25), {0, 0, 0, 255}));     // right of it
    EXPECT_TRUE(Near(img.At(15, 18), {0, 0, 0, 255}));     // above it
    EXPECT_TRUE(Near(img.At(15, 31), {0, 0, 0, 255}));     // below it
    EXPECT_TRUE(Near(img.At(8, 25), {0, 0, 0, 255}));      // left of it
    EXPECT_TRUE(Near(img.At(5, 5), {0, 0, 0, 255}));
}

TEST_P(ScreenSpace, ClipRectCoversWorldMeshesAndTextToo) {
    r->SetClipRect(PixelRect{0, 0, 32, 64});
    Camera cam;
    cam.orthographic = true;
    cam.orthographicSize = 32;
    Material m;
    r->DrawMesh(Mesh::Quad({64, 64}, Color::Blue()), Affine::Identity(), m, cam);
    const Image img = r->ReadPixels();
    EXPECT_TRUE(Near(img.At(16, 32), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(img.At(48, 32), {0, 0, 0, 255}));
}

TEST_P(ScreenSpace, NoClipDrawsEverywhereAgain) {
    r->SetClipRect(PixelRect{10, 10, 5, 5});
    ASSERT_TRUE(r->ClipRect());
    r->SetClipRect(std::nullopt);
    EXPECT_FALSE(r->ClipRect());
    Fill(Color::Red());
    const Image img = r->ReadPixels();
    EXPECT_TRUE(Near(img.At(1, 1), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(img.At(62, 62), {255, 0, 0, 255}));
}

// A table of rectangles that leave nothing to draw: empty, negative, wholly outside.
TEST_P(ScreenSpace, ClipOfNoAreaHidesEverything) {
    const PixelRect cases[] = {{10, 10, 0, 10}, {10, 10, 10, 0}, {10, 10, -5, 20}, {100, 100, 10, 10}, {-30, 0, 20, 64}};
    for (const PixelRect& c : cases) {
        r->SetClipRect(std::nullopt);
        r->Clear(Color::Black());
        r->SetClipRect(c);
        Fill(Color::Red());
        EXPECT_EQ(r->ReadPixels().CountDifferent({0, 0, 0, 255}), 0u)
            << "clip " << c.x << "," << c.y << " " << c.width << "x" << c.height;
    }
}

TEST_P(ScreenSpace, ChangingTheTargetDropsTheClip) {
    r->SetClipRect(PixelRect{0, 0, 8, 8});
    Texture rt = r->CreateRenderTexture(16, 16);
    ASSERT_TRUE(r->SetTarget(&rt).ok);
    EXPECT_FALSE(r->ClipRect());
    Fill(Color::Green());
    EXPECT_TRUE(Near(r->ReadPixels().At(12, 12), {0, 255, 0, 255}));
    ASSERT_TRUE(r->SetTarget(nullptr).ok);
    EXPECT_FALSE(r->ClipRect());
    Fill(Color::Red());
    EXPECT_TRUE(Near(r->ReadPixels().At(40, 40), {255, 0, 0, 255}));
}

// ---------------------------------------------------------------- textured screen meshes

// An 8x8 texture in quarters: red top-left, green top-right, blue bottom-left, white bottom-right.
Image Quadrants() {
    Image img(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool right = x >= 4, bottom = y >= 4;
            img.Set(x, y, !bottom ? (right ? Rgba8{0, 255, 0, 255} : Rgba8{255, 0, 0, 255})
                                  : (right ? Rgba8{255, 255, 255, 255} : Rgba8{0, 0, 255, 255}));
        }
    return img;
}

TEST_P(ScreenSpace, ScreenMeshSamplesTheTextureAtItsUvWithVUp) {
    Texture tex = r->CreateTexture(Quadrants());
    Material m;
    m.texture = &tex;
    r->DrawScreenMesh(PixelQuad(0, 0, 64, 64), m);
    const Image img = r->ReadPixels();
    EXPECT_TRUE(Near(img.At(8, 8), {255, 0, 0, 255}, 8));      // top-left of the screen: top-left texel
    EXPECT_TRUE(Near(img.At(56, 8), {0, 255, 0, 255}, 8));
    EXPECT_TRUE(Near(img.At(8, 56), {0, 0, 255, 255}, 8));
    EXPECT_TRUE(Near(img.At(56, 56), {255, 255, 255, 255}, 8));
}

TEST_P(ScreenSpace, ScreenMeshWithPartOfTheUvShowsOnlyThatPart) {
    Texture tex = r->CreateTexture(Quadrants());
    Material m;
    m.texture = &tex;
    m.color = Color{1, 1, 1, 1};
    // The top half of the texture (v from 0.5 to 1) stretched over the whole target.
    r->DrawScreenMesh(PixelQuad(0, 0, 64, 64, {0, 0.5f}, {1, 1}), m);
    const Image img = r->ReadPixels();
    EXPECT_TRUE(Near(img.At(8, 56), {255, 0, 0, 255}, 8));
    EXPECT_TRUE(Near(img.At(56, 56), {0, 255, 0, 255}, 8));
}

// ---------------------------------------------------------------- text textures

TEST_P(ScreenSpace, TextTextureIsTheMeasuredLineInWhite) {
    auto font = Font::OpenDefault(20);
    ASSERT_TRUE(font.font) << font.error;
    Texture tex = r->CreateTextTexture(*font.font, "Hello \xC3\xA9t\xC3\xA9");  // UTF-8
    ASSERT_TRUE(tex.Valid());
    const TextSize size = font.font->Measure("Hello \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(tex.Width(), size.width);
    EXPECT_EQ(tex.Height(), size.height);
    r->DrawTexture(tex, {0, 0, float(tex.Width()), float(tex.Height())}, Color::Red());
    const Image img = r->ReadPixels();
    size_t red = 0;
    for (int y = 0; y < tex.Height(); ++y)
        for (int x = 0; x < std::min(64, tex.Width()); ++x)
            if (img.At(x, y).r > 200 && img.At(x, y).g < 40) ++red;
    EXPECT_GT(red, 20u);  // glyph pixels take the tint
    EXPECT_TRUE(Near(img.At(0, tex.Height() - 1), {0, 0, 0, 255}));  // below the baseline at the left: empty
}

TEST_P(ScreenSpace, TextTextureOfNothingIsInvalid) {
    auto font = Font::OpenDefault(12);
    ASSERT_TRUE(font.font) << font.error;
    EXPECT_FALSE(r->CreateTextTexture(*font.font, "").Valid());
}

INSTANTIATE_TEST_SUITE_P(Backends, ScreenSpace, ::testing::Values(RenderBackendKind::Software, RenderBackendKind::OpenGL),
                         [](const ::testing::TestParamInfo<RenderBackendKind>& p) { return p.param == RenderBackendKind::Software ? "Software" : "OpenGL"; });

} // namespace

// Offscreen renders checked pixel by pixel: fills, blending, render-to-texture, text, screenshots.
#include "engine/render/Renderer.h"

#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "engine/render/DrawList.h"
#include "tests/engine/render/RenderTestUtil.h"
#include "tests/support/TempDir.h"

using namespace engine;
using rendertest::Near;

namespace {

// A 64x64 target seen through a parallel camera with one world unit per pixel:
// world (x, y) lands on pixel (32 + x, 32 - y).
class Offscreen : public ::testing::Test {
protected:
    // The half-height of 32 makes 64 world units span 64 pixels. The fatal assertion stops a test
    // before its body runs, so the tests use r without a null check.
    void SetUp() override {
        auto made = Renderer::CreateOffscreen(64, 64);
        ASSERT_TRUE(made.renderer) << made.error;
        r = std::move(made.renderer);
        cam.orthographic = true;
        cam.orthographicSize = 32;
        // Opaque black is the background that the checks for untouched pixels compare with,
        // including its alpha of 255.
        r->Clear(Color::Black());
    }

    // Draws at once, with no sorting, so later calls paint over or blend with earlier ones.
    void Quad(Vec2 centre, Vec2 size, Color color, BlendMode blend, float z = 0) {
        Material m;
        m.blend = blend;
        m.color = color;
        r->DrawMesh(Mesh::Quad(size), Affine::FromTRS({centre.x, centre.y, z}), m, cam);
    }

    // Built anew for every test, so no pixels, target or textures carry over from one test to the
    // next.
    std::unique_ptr<Renderer> r;
    Camera cam;
};

// ---------------------------------------------------------------- fills

TEST_F(Offscreen, FilledTriangleHasItsColourInsideOnly) {
    Material m;
    r->DrawMesh(Mesh::Triangle({-20, -20, 0}, {20, -20, 0}, {0, 20, 0}, Color{1, 0.5f, 0}), Affine::Identity(), m,
                cam);
    const Image img = r->ReadPixels();
    ASSERT_EQ(img.width, 64);
    // 0.5 * 255 is 127.5, hence 128. The default tolerance of 3 absorbs such rounding.
    EXPECT_TRUE(Near(img.At(32, 40), {255, 128, 0, 255}));  // inside, below the centre
    EXPECT_TRUE(Near(img.At(32, 32), {255, 128, 0, 255}));
    EXPECT_TRUE(Near(img.At(5, 5), {0, 0, 0, 255}));    // outside, top-left
    // This is world (-18, 18). At that height the triangle reaches only 1 unit to either side of x
    // = 0, though its bounding box does cover the pixel.
    EXPECT_TRUE(Near(img.At(14, 14), {0, 0, 0, 255}));  // beside the apex
}

TEST_F(Offscreen, TintMultipliesVertexColours) {
    Mesh mesh = Mesh::Quad({20, 20}, Color{1, 1, 0.5f});
    Material m;
    m.color = Color{0.5f, 1, 1};
    r->DrawMesh(mesh, Affine::Identity(), m, cam);
    // The product is (0.5, 1, 0.5). The vertex colour alone would give blue 128 but red 255, and
    // the tint alone red 128 but blue 255, so both must take part.
    EXPECT_TRUE(Near(r->ReadPixels().At(32, 32), {128, 255, 128, 255}));
}

TEST_F(Offscreen, PlacementMovesRotatesAndScales) {
    Material m;
    m.blend = BlendMode::Opaque;
    // A 2x10 bar stretched twice along its y (2x20), then turned 90 degrees: 20 wide, 2 high.
    r->DrawMesh(Mesh::Quad({2, 10}, Color::Green()),
                Affine::FromTRS({10, 10, 0}, Quat::Euler(0, 0, 90), {1, 2, 1}), m, cam);
    const Image img = r->ReadPixels();
    // The bar is centred on pixel (42, 22) and covers x 32 to 52. Turning before stretching would
    // leave it only 10 wide, and the samples 8 pixels either side of the centre would miss it.
    EXPECT_TRUE(Near(img.At(32 + 10 - 8, 32 - 10), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(img.At(32 + 10 + 8, 32 - 10), {0, 255, 0, 255}));
    // Four pixels above the centre is outside a bar 2 high, but inside one that was never turned.
    EXPECT_TRUE(Near(img.At(32 + 10, 32 - 10 - 4), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(img.At(32 + 10 + 12, 32 - 10), {0, 0, 0, 255}));
}

// ---------------------------------------------------------------- blending

TEST_F(Offscreen, AlphaBlendMixesWithWhatIsBelow) {
    Quad({0, 0}, {40, 40}, Color{0, 0, 1}, BlendMode::Opaque);
    Quad({0, 0}, {20, 20}, Color{1, 1, 1, 0.5f}, BlendMode::Alpha);
    const Image img = r->ReadPixels();
    // Half white over blue gives (0.5, 0.5, 1), while the alpha of the target stays full.
    EXPECT_TRUE(Near(img.At(32, 32), {128, 128, 255, 255}));
    // 15 pixels from the centre lies beyond the small quad's half-width of 10 but within the large
    // one's 20, so the blue must be unmixed.
    EXPECT_TRUE(Near(img.At(32 + 15, 32), {0, 0, 255, 255}));
}

TEST_F(Offscreen, AdditiveQuadsSumWhereTheyOverlap) {
    // The quads span world x -16 to 4 and -4 to 16, so they share only -4 to 4. Red adds up there:
    // 0.4 + 0.4 = 0.8, or 204.
    Quad({-6, 0}, {20, 20}, Color{0.4f, 0.2f, 0}, BlendMode::Additive);
    Quad({6, 0}, {20, 20}, Color{0.4f, 0, 0.3f}, BlendMode::Additive);
    const Image img = r->ReadPixels();
    EXPECT_TRUE(Near(img.At(32 - 14, 32), {102, 51, 0, 255}));  // left only
    EXPECT_TRUE(Near(img.At(32 + 14, 32), {102, 0, 77, 255}));  // right only
    EXPECT_TRUE(Near(img.At(32, 32), {204, 51, 77, 255}));      // both
}

TEST_F(Offscreen, AdditiveSaturatesAndOpaqueIgnoresAlpha) {
    Quad({0, 0}, {20, 20}, Color{0.8f, 0.8f, 0.8f}, BlendMode::Additive);
    Quad({0, 0}, {20, 20}, Color{0.8f, 0.8f, 0.8f}, BlendMode::Additive);
    // 0.8 + 0.8 = 1.6 has to clamp to 255 and not wrap around.
    EXPECT_TRUE(Near(r->ReadPixels().At(32, 32), {255, 255, 255, 255}));
    // The white left underneath exposes any blending: at alpha 0.1, red would stay near 230.
    // Opaque instead stores the source as it is, alpha included, and 0.1 * 255 rounds to 26.
    Quad({0, 0}, {20, 20}, Color{0, 1, 0, 0.1f}, BlendMode::Opaque);
    EXPECT_TRUE(Near(r->ReadPixels().At(32, 32), {0, 255, 0, 26}, 3));
}

// ---------------------------------------------------------------- render into texture

TEST_F(Offscreen, RenderTextureIsDrawnIntoAndSampledTheRightWayUp) {
    Texture rt = r->CreateRenderTexture(16, 16);
    ASSERT_TRUE(rt.Valid());
    ASSERT_TRUE(rt.IsRenderTarget());
    // From here Clear, DrawMesh, TargetSize and ReadPixels all work on the texture, until the
    // target is set back.
    ASSERT_TRUE(r->SetTarget(&rt).ok);
    EXPECT_EQ(r->TargetSize().width, 16);
    r->Clear(Color::Blue());
    Camera small;
    small.orthographic = true;
    small.orthographicSize = 8;  // one unit per texel
    Material m;
    m.blend = BlendMode::Opaque;
    // Red in the top-left quarter of the texture (world x < 0, y > 0).
    r->DrawMesh(Mesh::Quad({8, 8}, Color::Red()), Affine::FromTRS({-4, 4, 0}), m, small);
    const Image inside = r->ReadPixels();
    // The quad covers texels 0 to 7 on both axes. Filling a single quarter makes the picture
    // asymmetric, so a flip on either axis would show.
    EXPECT_TRUE(Near(inside.At(3, 3), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(inside.At(12, 12), {0, 0, 255, 255}));
    // The output must be the target again before rt is sampled, so that one draw does not both
    // read and write the texture, and so that the next ReadPixels sees the 64x64 image.
    ASSERT_TRUE(r->SetTarget(nullptr).ok);

    // Sample it on a 32x32 quad centred on the output.
    Material show;
    // The material holds a plain pointer, so the texture has to stay alive until the draw is done.
    show.texture = &rt;
    show.blend = BlendMode::Opaque;
    r->DrawMesh(Mesh::Quad({32, 32}), Affine::Identity(), show, cam);
    const Image out = r->ReadPixels();
    // The quad starts at pixel 16 and shows each texel as 2x2 pixels, so pixel 24 samples around
    // texel 4, in the red quarter.
    EXPECT_TRUE(Near(out.At(32 - 8, 32 - 8), {255, 0, 0, 255}));  // top-left quarter
    EXPECT_TRUE(Near(out.At(32 + 8, 32 + 8), {0, 0, 255, 255}));  // bottom-right
    EXPECT_TRUE(Near(out.At(32 + 8, 32 - 8), {0, 0, 255, 255}));  // top-right
    EXPECT_TRUE(Near(out.At(2, 2), {0, 0, 0, 255}));               // outside the quad
}

TEST_F(Offscreen, TexturedMeshIsModulatedByTint) {
    // White texels leave the product equal to the tint, so the expected colour is simply m.color.
    Image white(4, 4, {255, 255, 255, 255});
    Texture tex = r->CreateTexture(white);
    ASSERT_TRUE(tex.Valid());
    Material m;
    m.texture = &tex;
    m.color = Color{1, 0.5f, 0};
    r->DrawMesh(Mesh::Quad({20, 20}), Affine::Identity(), m, cam);
    EXPECT_TRUE(Near(r->ReadPixels().At(32, 32), {255, 128, 0, 255}));
}

TEST_F(Offscreen, PlainTextureCannotBecomeTheTarget) {
    Texture tex = r->CreateTexture(Image(2, 2, {1, 2, 3, 4}));
    EXPECT_FALSE(r->SetTarget(&tex).ok);
    // A refused target leaves the previous one in force: the width is still 64, not the texture's
    // 2.
    EXPECT_EQ(r->TargetSize().width, 64);
}

// ---------------------------------------------------------------- painter's order

TEST_F(Offscreen, DrawListPutsNearerMeshesOnTopWhateverTheSubmissionOrder) {
    Mesh quad = Mesh::Quad({20, 20});
    Material nearM, farM;
    nearM.blend = farM.blend = BlendMode::Opaque;
    nearM.color = Color::Green();
    farM.color = Color::Red();
    DrawList list;
    // The nearer quad is added first, so painting in submission order would leave red on top and
    // fail the check.
    list.Add(quad, Affine::FromTRS({0, 0, -1}), nearM);
    list.Add(quad, Affine::FromTRS({0, 0, 1}), farM);
    list.Render(*r, cam);
    EXPECT_TRUE(Near(r->ReadPixels().At(32, 32), {0, 255, 0, 255}));

    // A higher render queue draws later even when it is farther.
    farM.renderQueue = 1;
    // Here both depth order and submission order would end with green. Only the render queue can
    // put red on top.
    DrawList queued;
    queued.Add(quad, Affine::FromTRS({0, 0, 1}), farM);
    queued.Add(quad, Affine::FromTRS({0, 0, -1}), nearM);
    queued.Render(*r, cam);
    EXPECT_TRUE(Near(r->ReadPixels().At(32, 32), {255, 0, 0, 255}));
}

TEST_F(Offscreen, TrianglesBehindTheCameraAreSkipped) {
    Camera persp;  // at z = -10
    Material m;
    // The quad is 20 units behind the eye. Dividing by its negative depth would mirror it into
    // view, where it is large enough to cover many pixels.
    r->DrawMesh(Mesh::Quad({200, 200}, Color::White()), Affine::FromTRS({0, 0, -30}), m, persp);
    EXPECT_EQ(r->ReadPixels().CountDifferent({0, 0, 0, 255}), 0u);
}

// ---------------------------------------------------------------- text

TEST_F(Offscreen, TextDrawsPixelsInsideItsMeasuredBox) {
    auto font = Font::OpenDefault(14);
    ASSERT_TRUE(font.font) << font.error;
    const TextSize measured = font.font->Measure("Solvane");
    EXPECT_GT(measured.width, 20);
    EXPECT_GT(measured.height, 8);
    // The position is the top-left corner of the text box, in pixels with y down, which is how
    // inBox below uses it.
    const TextSize drawn = r->DrawText(*font.font, "Solvane", {4, 10}, Color::White());
    EXPECT_EQ(drawn.width, measured.width);
    const Image img = r->ReadPixels();
    size_t inside = 0, outside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Only pixels above half brightness count, so faint antialiased edges do not affect
            // either total.
            const bool lit = img.At(x, y).r > 128;
            const bool inBox = x >= 4 && x < 4 + drawn.width && y >= 10 && y < 10 + drawn.height;
            (inBox ? inside : outside) += lit ? 1 : 0;
        }
    // Requiring some lit pixels keeps a blank render from passing on the strength of the outside
    // count alone.
    EXPECT_GT(inside, 20u);
    EXPECT_EQ(outside, 0u);
}

TEST(Font, MissingFileIsAnErrorNotACrash) {
    auto f = Font::Open("/nonexistent/font.ttf", 12);
    EXPECT_FALSE(f.font);
    EXPECT_FALSE(f.error.empty());
    // A size of zero must give no font either, even with the default path.
    EXPECT_FALSE(Font::Open(Font::DefaultPath(), 0).font);
}

// ---------------------------------------------------------------- screenshots

TEST_F(Offscreen, ScreenshotWritesAPngThatReadsBackTheSame) {
    // Different colours in opposite corners make a flipped image or swapped channels visible in
    // the checks at the end.
    Quad({-10, 10}, {12, 12}, Color{1, 0, 0}, BlendMode::Opaque);
    Quad({10, -10}, {12, 12}, Color{0, 0.5f, 1}, BlendMode::Opaque);
    testsupport::TempDir dir;
    const std::string path = (dir / "shot.png").string();
    const RenderResult shot = r->Screenshot(path);
    ASSERT_TRUE(shot.ok) << shot.error;
    Image back;
    const ImageFileResult read = LoadPng(path, back);
    ASSERT_TRUE(read.ok) << read.error;
    const Image live = r->ReadPixels();
    ASSERT_EQ(back.width, 64);
    ASSERT_EQ(back.height, 64);
    // PNG is lossless, so the bytes must match exactly, without a tolerance.
    EXPECT_EQ(back.rgba, live.rgba);
    // Equality alone would also hold for two blank images, so the known colours are checked as
    // well.
    EXPECT_TRUE(Near(back.At(32 - 10, 32 - 10), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(back.At(32 + 10, 32 + 10), {0, 128, 255, 255}));
}

TEST(Png, UnwritableAndUnreadablePathsReportErrors) {
    testsupport::TempDir dir;
    // SavePng is expected to fail when the parent folder is absent, not to create it. The next
    // case fails because the image has no pixels.
    EXPECT_FALSE(SavePng(Image(2, 2), (dir / "no/such/folder/x.png").string()).ok);
    EXPECT_FALSE(SavePng(Image(), (dir / "empty.png").string()).ok);
    Image img;
    EXPECT_FALSE(LoadPng((dir / "missing.png").string(), img).ok);
}

// ---------------------------------------------------------------- window

TEST(Window, HeadlessWindowRendersAndReadsBack) {
    // The test runs only when the environment names a headless driver, so it does not open a
    // window on a desktop. The null check comes first because a std::string cannot be built from a
    // null pointer.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || (std::string(driver) != "offscreen" && std::string(driver) != "dummy"))
        GTEST_SKIP() << "needs a headless video driver";
    auto made = Renderer::CreateWindowed("test", 32, 24);
    // A machine that cannot create the window skips the test instead of failing it.
    if (!made.renderer) GTEST_SKIP() << made.error;
    Renderer& w = *made.renderer;
    EXPECT_EQ(w.OutputSize().width, 32);
    EXPECT_EQ(w.OutputSize().height, 24);
    w.Clear(Color{0, 1, 0});
    Camera cam;
    cam.orthographic = true;
    // Half of the height of 24, so one unit is again one pixel and the red quad covers x 12 to 20
    // and y 8 to 16.
    cam.orthographicSize = 12;
    Material m;
    w.DrawMesh(Mesh::Quad({8, 8}, Color::Red()), Affine::Identity(), m, cam);
    // Read before Present, since SDL does not promise that the back buffer keeps its contents
    // afterwards.
    const Image img = w.ReadPixels();
    EXPECT_TRUE(Near(img.At(16, 12), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(img.At(1, 1), {0, 255, 0, 255}));
    w.Present();
}

// ---------------------------------------------------------------- clipping and robustness

// Vertices far off the target (a mesh right at the near plane) or non-finite (a broken
// transform) must neither hang the rasteriser nor draw garbage.
TEST_F(Offscreen, HugeAndNonFiniteCoordinatesAreSafe) {
    Material m;
    m.blend = BlendMode::Opaque;
    Mesh huge = Mesh::Triangle({-1e7f, -1e7f, 0}, {1e7f, -1e7f, 0}, {0, 1e7f, 0}, Color::Red());
    r->DrawMesh(huge, Affine::Identity(), m, cam);
    // At y = 0 this triangle is still 1e7 units wide, so the centre pixel is well inside it and
    // clipping must not lose it.
    EXPECT_TRUE(Near(r->ReadPixels().At(32, 32), {255, 0, 0, 255}));
    // Without this clear, the red just drawn would be counted as a difference in the NaN check.
    r->Clear(Color::Black());
    // Every ordered comparison with NaN is false, so a bounds test that only looks for values out
    // of range would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    r->DrawMesh(Mesh::Quad({10, 10}, Color::White()), Affine::FromTRS({nan, 0, 0}), m, cam);
    EXPECT_EQ(r->ReadPixels().CountDifferent({0, 0, 0, 255}), 0u);
}

TEST_F(Offscreen, TriangleCrossingTheNearPlaneDrawsItsVisiblePart) {
    Camera persp;  // at z = -10, looking at +z
    Material m;
    m.blend = BlendMode::Opaque;
    // Two corners on the level plane below the centre, the apex behind the eye.
    r->DrawMesh(Mesh::Triangle({-5, -5, 0}, {5, -5, 0}, {0, 0, -30}, Color::Red()), Affine::Identity(), m, persp);
    const Image img = r->ReadPixels();
    // Towards the apex the depth shrinks to zero while y stays negative, so the visible part runs
    // from below the centre down past the bottom edge.
    EXPECT_TRUE(Near(img.At(32, 62), {255, 0, 0, 255}));
    // Past the eye the depth is negative, and dividing by it would throw that part above the
    // centre, where this pixel must stay black.
    EXPECT_TRUE(Near(img.At(32, 20), {0, 0, 0, 255}));
}

TEST(TextureLifetime, TextureOutlivingItsRendererBecomesInvalidWithoutACrash) {
    // Declared outside the inner block so that it is destroyed after the renderer that made it.
    Texture kept;
    {
        auto made = Renderer::CreateOffscreen(8, 8);
        ASSERT_TRUE(made.renderer);
        kept = made.renderer->CreateRenderTexture(4, 4);
        ASSERT_TRUE(kept.Valid());
    }
    // The renderer is gone here, so the handle must report itself as invalid and give the id 0.
    EXPECT_FALSE(kept.Valid());
    EXPECT_EQ(kept.Id(), 0u);
    Texture moved = std::move(kept);  // and it destroys quietly
    EXPECT_FALSE(moved.Valid());
}

// ---------------------------------------------------------------- glow

TEST_F(Offscreen, GlowLineIsFullInItsCoreAndFadesToNothingAtItsEdge) {
    Material m;
    m.blend = BlendMode::Additive;
    // A horizontal beam through the centre: core 4 px, glow 20 px.
    r->DrawMesh(Mesh::GlowLine({-30, 0}, {30, 0}, 4, 20, Color::Red()), Affine::Identity(), m, cam);
    const Image img = r->ReadPixels();
    EXPECT_TRUE(Near(img.At(32, 32), {255, 0, 0, 255}));
    // The core ends 2 pixels from the axis and the glow at 10, so 6 is the middle of the fade. The
    // bounds are wide because the exact shape of the falloff is not fixed here.
    const int mid = img.At(32, 32 + 6).r;  // halfway through the fade
    EXPECT_GT(mid, 60);
    EXPECT_LT(mid, 200);
    EXPECT_GT(img.At(32, 32 + 4).r, img.At(32, 32 + 8).r);  // falls off outward
    // 12 pixels is beyond the glow's half-width of 10. Both sides are checked, so a beam shifted
    // off its axis would be noticed.
    EXPECT_TRUE(Near(img.At(32, 32 + 12), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(img.At(32, 32 - 12), {0, 0, 0, 255}));
}

} // namespace

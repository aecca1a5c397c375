// The UI drawn offscreen: image colours, a canvas group's alpha, a mask's clip, text in its
// colour, the text textures kept only while their lines are shown, and raw images showing a
// texture and a render texture upright.
#include "tests/engine/ui/UITestSupport.h"

#include "engine/render/Renderer.h"
#include "engine/ui/UIRenderer.h"

using namespace engine;
using namespace engine::ui;
using uitest::UITest;

namespace {

::testing::AssertionResult Near(Rgba8 got, Rgba8 want, int tol = 6) {
    auto d = [](int a, int b) { return std::abs(a - b); };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want ("
                                         << int(want.r) << "," << int(want.g) << "," << int(want.b) << ")";
}

class UIRenderTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        UIScreen::SetSize(200, 200);
        auto made = Renderer::CreateOffscreen(200, 200);
        ASSERT_TRUE(made.renderer) << made.error;
        r = std::move(made.renderer);
        ui = std::make_unique<UIRenderer>(*r);
    }
    void TearDown() override {
        ui.reset();
        r.reset();
        UITest::TearDown();
    }
    engine::Image Render() {
        r->Clear(Color::Black());
        ui->Draw(World::Current());
        return r->ReadPixels();
    }
    std::unique_ptr<Renderer> r;
    std::unique_ptr<UIRenderer> ui;
};

TEST_F(UIRenderTest, ImagesGroupsAndMasksShowAsTheModelSays) {
    SceneObject& canvas = MakeCanvas("C", 0, {200, 200});
    MakeImage(canvas, "Red", {-50, 50}, {60, 60}, Color::Red());
    SceneObject& faded = MakeRect(canvas, "Faded", {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50}, {60, 60});
    faded.AddComponent<CanvasGroup>().alpha = 0.5f;
    MakeImage(faded, "Green", {0, 0}, {60, 60}, Color::Green());
    SceneObject& mask = MakeRect(canvas, "Mask", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -50}, {40, 40});
    mask.AddComponent<RectMask2D>();
    MakeImage(mask, "Blue", {0, 0}, {160, 160}, Color::Blue());
    const engine::Image img = Render();
    // Screen y is up in the UI, down in the image.
    EXPECT_TRUE(Near(img.At(50, 50), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(img.At(150, 50), {0, 128, 0, 255}, 10));
    EXPECT_TRUE(Near(img.At(100, 150), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(img.At(100, 175), {0, 0, 0, 255}));  // clipped: outside the mask
    EXPECT_TRUE(Near(img.At(10, 190), {0, 0, 0, 255}));
}

TEST_F(UIRenderTest, TextDrawsInItsColourAndItsTexturesGoWithItsLines) {
    SceneObject& canvas = MakeCanvas("C", 0, {200, 200});
    SceneObject& o = MakeRect(canvas, "T", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Text& t = o.AddComponent<Text>();
    t.text = "MMMM\nMMMM";
    t.fontSize = 40;
    t.color = Color{1, 1, 0, 1};
    t.alignment = ui::TextAnchor::MiddleCenter;
    engine::Image img = Render();
    size_t yellow = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (img.At(x, y).r > 200 && img.At(x, y).g > 200 && img.At(x, y).b < 60) ++yellow;
    EXPECT_GT(yellow, 500u);
    EXPECT_EQ(ui->CachedTextCount(), 1u);  // both lines read the same: one texture key per line text
    t.text = "A";
    Render();
    EXPECT_EQ(ui->CachedTextCount(), 1u);
    o.SetActive(false);
    img = Render();
    EXPECT_EQ(ui->CachedTextCount(), 0u);
    EXPECT_EQ(img.CountDifferent({0, 0, 0, 255}), 0u);
}

} // namespace

TEST_F(UIRenderTest, RawImageShowsItsTextureUprightAndARenderTextureDrawnBeforehand) {
    // A picture made in code: red on top, blue below.
    engine::Image pic(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) pic.Set(x, y, y < 2 ? Rgba8{255, 0, 0, 255} : Rgba8{0, 0, 255, 255});
    Texture tex = r->CreateTexture(pic);
    SceneObject& canvas = MakeCanvas("C", 0, {200, 200});
    SceneObject& o = MakeRect(canvas, "Pic", {0, 0}, {0, 0}, {50, 100}, {80, 160});
    auto& raw = o.AddComponent<RawImage>();
    raw.texture = &tex;
    // A preview drawn into a render texture before the UI, shown by a second raw image.
    Texture preview = r->CreateRenderTexture(20, 20);
    ASSERT_TRUE(r->SetTarget(&preview).ok);
    r->Clear(Color::Green());
    r->DrawTexture(tex, PixelRect{0, 0, 20, 10});  // the picture squeezed into its top half
    ASSERT_TRUE(r->SetTarget(nullptr).ok);
    SceneObject& p = MakeRect(canvas, "Preview", {0, 0}, {0, 0}, {150, 100}, {60, 60});
    p.AddComponent<RawImage>().texture = &preview;
    SceneObject& none = MakeRect(canvas, "None", {0, 0}, {0, 0}, {150, 180}, {20, 20});
    none.AddComponent<RawImage>();  // no texture: nothing drawn

    const engine::Image img = Render();
    EXPECT_TRUE(Near(img.At(50, 60), {255, 0, 0, 255}));    // the picture's top at the top
    EXPECT_TRUE(Near(img.At(50, 140), {0, 0, 255, 255}));
    // The preview keeps its own up: the picture it holds in its top half, green below.
    EXPECT_TRUE(Near(img.At(150, 76), {255, 0, 0, 255}, 20)) << "preview top";
    EXPECT_TRUE(Near(img.At(150, 92), {0, 0, 255, 255}, 20)) << "preview upper middle";
    EXPECT_TRUE(Near(img.At(150, 115), {0, 255, 0, 255}, 20)) << "preview bottom";
    EXPECT_TRUE(Near(img.At(150, 20), {0, 0, 0, 255}));
    raw.color = Color{1, 1, 1, 0.5f};                        // tinted by its colour's alpha
    const engine::Image half = Render();
    EXPECT_TRUE(Near(half.At(50, 60), {128, 0, 0, 255}, 10));
}

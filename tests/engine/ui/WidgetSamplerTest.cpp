// The widget sampler (assets/ui/WidgetSampler.json) drawn offscreen at 540x960: each kind of
// widget is checked at a few pixels (buttons normal and disabled, toggles on and off, a filled
// bar, an input field with its text, a clipped scroll view of rows cloned from a template, a grid
// of stars, a faded canvas group). With SOLVANE_SCREENSHOT_DIR set the picture is also written
// there as ui_widgets.png (the one in docs/ was made so).
#include "tests/engine/ui/UITestSupport.h"

#include "engine/core/SceneLoader.h"
#include "engine/platform/AssetsFolder.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIRenderer.h"

#include <cstdlib>
#include <filesystem>

using namespace engine;
using namespace engine::ui;
using uitest::UITest;

namespace {

class WidgetSamplerTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        auto made = Renderer::CreateOffscreen(540, 960);
        ASSERT_TRUE(made.renderer) << made.error;
        r_ = std::move(made.renderer);
        ui_ = std::make_unique<UIRenderer>(*r_);
    }
    void TearDown() override {
        ui_.reset();
        r_.reset();
        UITest::TearDown();
    }
    engine::Image Render() {
        r_->Clear(Color::Black());
        ui_->Draw(World::Current());
        return r_->ReadPixels();
    }
    // Pixels within the box (image pixels, y down) that pass `test`.
    template <typename F> static int Count(const engine::Image& img, int x0, int y0, int x1, int y1, F test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (test(img.At(x, y))) ++n;
        return n;
    }
    static bool Near(Rgba8 got, Rgba8 want, int tol = 12) {
        return std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol;
    }
    std::unique_ptr<Renderer> r_;
    std::unique_ptr<UIRenderer> ui_;
};

std::string Show(Rgba8 c) { return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")"; }

} // namespace

TEST_F(WidgetSamplerTest, EachWidgetKindShowsAsItsLayoutSays) {
    SceneObject& sampler = SceneLoader::InstantiateTemplate(AssetsFolder::Path("ui/WidgetSampler.json"));
    SceneObject* content = sampler.FindChild("Levels/Content");
    SceneObject* rowTemplate = sampler.FindChild("Levels/Content/RowTemplate");
    ASSERT_TRUE(content && rowTemplate);
    for (int i = 1; i <= 8; ++i) {
        SceneObject& row = Instantiate(*rowTemplate, content);
        row.FindChild("Label")->GetComponent<Text>()->text = "Level " + std::to_string(i);
        row.SetActive(true);
    }
    Frames(2);
    const engine::Image img = Render();
    if (const char* out = std::getenv("SOLVANE_SCREENSHOT_DIR")) {
        EXPECT_TRUE(SavePng(img, (std::filesystem::path(out) / "ui_widgets.png").string()).ok);
    }

    // Buttons: the normal one in its colour, the disabled one tinted darker and see-through.
    const Rgba8 play = img.At(70, 130), locked = img.At(470, 130);
    EXPECT_TRUE(Near(play, {51, 153, 255, 255})) << Show(play);
    EXPECT_LT(locked.b, 220) << Show(locked);
    EXPECT_GT(locked.b, locked.r + 40) << Show(locked);
    EXPECT_GT(Count(img, 60, 110, 240, 150, [](Rgba8 c) { return c.r > 230 && c.g > 230 && c.b > 230; }), 100);  // "Play"

    // Toggles: the checkmark shows in the box of the one that is on.
    auto green = [](Rgba8 c) { return c.g > 180 && c.r < 160 && c.b < 190; };
    EXPECT_GT(Count(img, 45, 192, 95, 242, green), 150);
    EXPECT_EQ(Count(img, 280, 192, 330, 242, green), 0);

    // The filled bar: 60 % orange, the rest the dark track.
    EXPECT_TRUE(Near(img.At(150, 286), {255, 153, 38, 255})) << Show(img.At(150, 286));
    EXPECT_TRUE(Near(img.At(400, 286), {64, 71, 102, 255})) << Show(img.At(400, 286));

    // The input field shows its text, not its placeholder.
    EXPECT_GT(Count(img, 60, 340, 200, 372, [](Rgba8 c) { return c.r < 90 && c.g < 90; }), 60);
    EXPECT_FALSE(sampler.FindChild("Name/Placeholder")->GetComponent<Text>()->IsActiveAndEnabled());
    EXPECT_TRUE(Near(img.At(470, 355), {237, 240, 247, 255})) << Show(img.At(470, 355));

    // The scroll view: rows inside the viewport, the fourth cut at its bottom edge.
    const Rgba8 row = {77, 87, 128, 255};
    EXPECT_TRUE(Near(img.At(270, 620), row)) << Show(img.At(270, 620));
    EXPECT_FALSE(Near(img.At(270, 648), row)) << Show(img.At(270, 648));
    EXPECT_GT(Count(img, 60, 420, 200, 450, [](Rgba8 c) { return c.r > 230 && c.g > 230; }), 40);  // "Level 1"

    // The grid: full stars gold at their centres, empty ones hollow.
    EXPECT_TRUE(Near(img.At(96, 704), {255, 209, 51, 255}, 20)) << Show(img.At(96, 704));
    EXPECT_FALSE(Near(img.At(444, 704), {179, 184, 204, 255}, 30)) << Show(img.At(444, 704));
    EXPECT_GT(Count(img, 404, 664, 484, 744, [](Rgba8 c) { return c.r > 150 && c.g > 150 && c.b > 170; }), 60);

    // The faded group: the white card at 45 %, lighter than what is behind it, never white.
    const Rgba8 card = img.At(450, 795);
    EXPECT_GT(card.r, 110) << Show(card);
    EXPECT_LT(card.r, 200) << Show(card);
}

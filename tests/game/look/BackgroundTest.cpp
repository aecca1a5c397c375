// The background under the board: grid, rotating or fixed pictures, the sandbox's picture, the
// plane fitted to the view, bad settings, and the picture actually drawn offscreen.
#include "game/look/Background.h"

#include "game/board/Config.h"
#include "game/look/LevelView.h"
#include "game/look/MeshRenderer.h"
#include "tests/game/level/TraceFixture.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace Solvane::test {
namespace {

// A picture of one colour, so the shown one is easy to tell.
engine::Image Flat(uint8_t r, uint8_t g, uint8_t b) { return engine::Image(8, 8, engine::Rgba8{r, g, b, 255}); }

class BackgroundFixture : public TraceFixture {
protected:
    void SetUp() override {
        TraceFixture::SetUp();
        engine::Log::SetEchoToStderr(false);
        GameConf().background = "rotate";
    }
    void TearDown() override {
        engine::Log::SetEchoToStderr(true);
        TraceFixture::TearDown();
    }
    // A background with three pictures (and a sandbox picture unless told otherwise), started.
    BackgroundScript& Make(int pictures = 3, bool sandbox = true) {
        engine::SceneObject& o = engine::SceneObject::Create("Background");
        auto& bg = o.AddComponent<BackgroundScript>();
        for (int i = 0; i < pictures; ++i) bg.backgrounds.push_back(Flat(uint8_t(10 * i), 0, 0));
        if (sandbox) bg.SandboxBackground = Flat(0, 50, 0);
        Step();  // Start
        return bg;
    }
};

TEST_F(BackgroundFixture, RotateShowsTheNextPictureAtEveryLevelStartingWithOne) {
    BackgroundScript& bg = Make();
    std::vector<int> shown;
    for (int level = 0; level < 5; ++level) {
        bg.LevelReady();
        shown.push_back(bg.ShownPicture());
        EXPECT_TRUE(bg.PlaneShown());
        EXPECT_FALSE(bg.GridShown());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1, 2}));
}

TEST_F(BackgroundFixture, SettingsTable) {
    struct Case {
        const char* value;
        int pictures;
        bool grid;   // the grid shows (and the plane does not)
        int picture; // else the picture shown at every level
    };
    const Case cases[] = {
        {"2", 3, false, 2},    {"0", 3, false, 0},   {"grid", 3, true, 0},
        {"3", 3, true, 0},     // past the last picture
        {"-1", 3, true, 0},    {"1x", 3, true, 0},   {"", 3, true, 0}, {"sky", 3, true, 0},
        {"rotate", 0, true, 0}, // nothing to rotate through: no division by zero
        {"0", 0, true, 0},
    };
    for (const Case& c : cases) {
        GameConf().background = c.value;
        BackgroundScript& bg = Make(c.pictures);
        for (int level = 0; level < 3; ++level) {
            bg.LevelReady();
            EXPECT_EQ(bg.GridShown(), c.grid) << c.value;
            EXPECT_EQ(bg.PlaneShown(), !c.grid) << c.value;
            if (!c.grid) {
                EXPECT_EQ(bg.ShownPicture(), c.picture) << c.value;
            }
        }
        engine::Destroy(&bg.Owner());
        Step();
    }
}

TEST_F(BackgroundFixture, NoSettingShowsTheGrid) {
    GameConf().background = std::nullopt;
    BackgroundScript& bg = Make();
    EXPECT_TRUE(bg.GridShown());
}

TEST_F(BackgroundFixture, TheSandboxShowsItsPictureOnlyWhenTheSettingLetsIt) {
    GameConf().background = "grid";
    GameConf().backgroung_pg = false;
    BackgroundScript& bg = Make();
    bg.PlaygroundOpen();
    EXPECT_TRUE(bg.GridShown());
    GameConf().backgroung_pg = true;
    bg.PlaygroundOpen();
    EXPECT_TRUE(bg.PlaneShown());
    EXPECT_EQ(bg.ShownPicture(), -1);
    bg.LevelReady();  // the next level goes back to the setting
    EXPECT_TRUE(bg.GridShown());
}

TEST_F(BackgroundFixture, WithoutASandboxPictureTheSandboxKeepsWhatIsShown) {
    GameConf().background = "1";
    GameConf().backgroung_pg = true;
    BackgroundScript& bg = Make(3, false);
    bg.PlaygroundOpen();
    EXPECT_EQ(bg.ShownPicture(), 1);
}

TEST_F(BackgroundFixture, SecondBackgroundIsRefusedAndTheFirstStays) {
    BackgroundScript& first = Make();
    engine::SceneObject& other = engine::SceneObject::Create("Background2");
    other.AddComponent<BackgroundScript>();
    Step();
    EXPECT_EQ(BackgroundScript::Instance.Get(), &first);
}

TEST(AutoFitScreen, CoversTheViewAtThePlanesDepth) {
    engine::Camera cam;
    cam.position = {0, 3, -10};
    cam.fieldOfView = 60;
    const PlaneFit fit = AutoFitScreen::Fit(cam, 0.5f, 0, 0);
    EXPECT_NEAR(fit.height, 11.547f, 1e-3f);
    EXPECT_NEAR(fit.width, 5.774f, 1e-3f);
    EXPECT_NEAR(fit.height / 10, 1.155f, 1e-3f);
    EXPECT_NEAR(fit.width / 10, 0.577f, 1e-3f);
    // A fixed aspect taller than the view's grows the height, a wider one the width.
    const PlaneFit tall = AutoFitScreen::Fit(cam, 0.5f, 0, 3);
    EXPECT_NEAR(tall.height, 3 * 5.774f, 1e-2f);
    EXPECT_NEAR(tall.width, 5.774f, 1e-3f);
    const PlaneFit wide = AutoFitScreen::Fit(cam, 0.5f, 0, 1);
    EXPECT_NEAR(wide.height, 11.547f, 1e-3f);
    EXPECT_NEAR(wide.width, 11.547f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Drawn
// ---------------------------------------------------------------------------------------------

class DrawnBackground : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::RenderPipeline::Reset();
        ResetGameConf();
        auto made = engine::Renderer::CreateOffscreen(180, 320, {engine::RenderBackendKind::OpenGL});
        ASSERT_TRUE(made.renderer) << made.error;
        renderer_ = std::move(made.renderer);
    }
    void TearDown() override {
        view_.reset();
        ResetGameConf();
        engine::Log::SetEchoToStderr(true);
    }
    engine::Image Draw(const char* setting) {
        GameConf().background = setting;
        view_.reset();  // one view at a time: a second background would be refused
        view_ = std::make_unique<LevelView>(DefaultTemplatesFolder());
        view_->Load(LevelJson({}));
        view_->Step(2);
        view_->Render(*renderer_);
        return renderer_->ReadPixels();
    }
    std::unique_ptr<engine::Renderer> renderer_;
    std::unique_ptr<LevelView> view_;
};

TEST_F(DrawnBackground, ThePictureCoversTheWholeFrameAndTheGridDrawsLines) {
    const engine::Image picture = Draw("0");
    ASSERT_TRUE(BackgroundScript::Instance);
    ASSERT_FALSE(BackgroundScript::Instance->backgrounds.empty()) << "the shipped pictures were not found";
    // Every corner shows the picture, not the board's clear colour; the picture varies.
    const engine::Color clear = LevelView::kBackground;
    const engine::Rgba8 flat{uint8_t(std::lround(clear.r * 255)), uint8_t(std::lround(clear.g * 255)),
                             uint8_t(std::lround(clear.b * 255)), 255};
    std::set<uint32_t> colours;
    for (int y = 0; y < picture.height; y += 4)
        for (int x = 0; x < picture.width; x += 4) {
            const engine::Rgba8 p = picture.At(x, y);
            colours.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
        }
    EXPECT_GT(colours.size(), 20u);
    EXPECT_GT(picture.CountDifferent(flat), size_t(picture.width * picture.height) * 9 / 10);

    const engine::Image grid = Draw("grid");
    // Lines every half unit: along a row, brighter pixels come and go.
    int changes = 0, lo = 255, hi = 0;
    bool bright = false;
    for (int x = 0; x < grid.width; ++x) {
        const engine::Rgba8 p = grid.At(x, grid.height / 2 + 3);
        lo = std::min(lo, int(p.b));
        hi = std::max(hi, int(p.b));
        const bool now = int(p.b) > int(std::lround(clear.b * 255)) + 4;
        changes += now != bright ? 1 : 0;
        bright = now;
    }
    EXPECT_GE(changes, 8) << "grid lines across the frame; blue from " << lo << " to " << hi;
}

} // namespace
} // namespace Solvane::test

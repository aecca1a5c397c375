// The level screenshot before the win screen: the screen read back from a real offscreen
// renderer, saved at a quarter of its size in the data folder, then the win screen.
#include "tests/game/flow/FlowFixture.h"

#include "game/look/LevelView.h"

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace flowtest {
namespace {

using ScreenshotTest = FlowFixture;

TEST_F(ScreenshotTest, TheWinScreenshotIsAQuarterOfTheScreenInTheDataFolder) {
    auto [renderer, error] = engine::Renderer::CreateOffscreen(540, 960);
    ASSERT_TRUE(renderer) << error;
    Step(10);  // the beams are drawn
    Solvane::Game::ReadScreen = [r = renderer.get()] {
        Solvane::RenderLevelScene(*r, engine::World::Current());
        return r->ReadPixels();
    };
    engine::Task<void> shot = Game().SaveScreenshotThenShowWinScreen(1);
    ASSERT_TRUE(Await(shot, 600));
    Solvane::Game::ReadScreen = nullptr;
    engine::Image saved;
    ASSERT_TRUE(engine::LoadPng(Game().GetLevelScreenshotPath(1).string(), saved).ok);
    EXPECT_EQ(saved.width, 135);
    EXPECT_EQ(saved.height, 240);
    // Not a blank picture: the board's pieces and beams are in it.
    EXPECT_GT(saved.CountDifferent(saved.At(0, 0)), 50u);
    EXPECT_EQ(Requests("ShowWinScreen"), 1u);
    EXPECT_EQ(Game().GetLevelScreenshotPath(7).filename(), "screenshot_7.png");
}

} // namespace
} // namespace flowtest

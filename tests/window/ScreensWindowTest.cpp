// ScreensWindowTest.cpp: the game's screens in a real window, driven with the mouse: the privacy
// notice, the intro's tap to start, the HUD over the level, the win screen's continue to the next
// level, twice; then the HUD's menu button to the level-set list, a set's grid and a level picked
// there. Each step is checked by the screen manager's active panels in the log and by a few
// pixels of the frame the program saves on F12.
#include "tests/window/MenuWindowPoints.h"
#include "tests/window/WindowTestSupport.h"

#include "engine/render/Image.h"

#include <regex>

namespace {

using namespace std::chrono_literals;

class ScreensWindowTest : public windowtest::WindowTest {};

// Places on the 540 x 960 window (pixels from the top left).
constexpr int kNoticeContinueX = 270, kNoticeContinueY = 672;
constexpr int kWinContinueX = 270, kWinContinueY = 680;  // the buttons block's top button

} // namespace

TEST_F(ScreensWindowTest, FromTheIntroThroughTwoLevelsWithTheMouse) {
    StartGame({"--verbose"}, 500ms);
    ASSERT_TRUE(WaitForOutput("privacy.show_prompt")) << Output();
    EXPECT_TRUE(WaitForActive("IntroCanvas")) << Output();   // the intro waits behind the notice
    ClickAt(kNoticeContinueX, kNoticeContinueY, 500ms);
    ASSERT_TRUE(WaitForOutput("privacy.user_accept")) << Output();
    EXPECT_FALSE(Count("level.ready")) << "the game started before the tap";

    std::this_thread::sleep_for(1500ms);  // the prompt fades in
    engine::Image intro = Frame();
    EXPECT_TRUE(Near(intro, 270, 810, 255, 209, 64)) << "the gold prompt";
    ClickAt(270, 500, 1s);  // tap to start
    ASSERT_TRUE(WaitForOutput("level.ready")) << Output();
    ASSERT_TRUE(WaitForActive("GameHudCanvas")) << Output();
    EXPECT_FALSE(ActiveNow("IntroCanvas"));

    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Key("s");  // the level's stored solution
        ASSERT_TRUE(WaitForActive("NewWinCanvas")) << Output();
        EXPECT_FALSE(ActiveNow("GameHudCanvas"));
        std::this_thread::sleep_for(2500ms);  // stars, confetti, then the buttons
        engine::Image win = Frame();
        EXPECT_TRUE(Near(win, kWinContinueX, kWinContinueY, 51, 191, 89)) << "the green continue button";
        ClickAt(kWinContinueX, kWinContinueY, 500ms);
        ASSERT_TRUE(WaitForCount("level.ready", size_t(level) + 1)) << Output();
        ASSERT_TRUE(WaitForActive("GameHudCanvas")) << Output();
        EXPECT_FALSE(ActiveNow("NewWinCanvas"));
    }

    // The HUD's menu button: the level-set list over the level (the HUD goes), a set's grid over
    // the list, and a level of it back in play.
    std::this_thread::sleep_for(500ms);
    const engine::Image play = Frame();
    ClickAt(windowtest::kMenuButton.x, windowtest::kMenuButton.y, 500ms);
    ASSERT_TRUE(WaitForActive("NewLevelSetsCanvas")) << Output();
    EXPECT_FALSE(ActiveNow("GameHudCanvas"));
    std::this_thread::sleep_for(500ms);  // the list's entrance
    const engine::Image list = Frame();
    const engine::Rgba8 before = play.At(windowtest::kFirstSetTile.x, windowtest::kFirstSetTile.y);
    const engine::Rgba8 tile = list.At(windowtest::kFirstSetTile.x, windowtest::kFirstSetTile.y);
    EXPECT_FALSE(before.r == tile.r && before.g == tile.g && before.b == tile.b) << "the first set's tile is drawn";
    ClickAt(windowtest::kFirstSetTile.x, windowtest::kFirstSetTile.y, 500ms);
    ASSERT_TRUE(WaitForActive("NewLevelsCanvas")) << Output();
    EXPECT_TRUE(ActiveNow("NewLevelSetsCanvas"));  // the list stays under the grid
    ClickAt(windowtest::kFirstLevelTile.x, windowtest::kFirstLevelTile.y, 500ms);
    ASSERT_TRUE(WaitForOutput("screens: level 1 of set 1 loaded")) << Output();
    ASSERT_TRUE(WaitForActive("GameHudCanvas")) << Output();
    EXPECT_FALSE(ActiveNow("NewLevelsCanvas"));
    EXPECT_FALSE(ActiveNow("NewLevelSetsCanvas"));
    Quit();
}

// MenusWindowTest.cpp: the menus in the real game window, with the mouse: past the privacy notice
// and a first win, the HUD's menu button opens the level-set list, the first set's tile its level
// grid, and a tile loads its level; the list's settings button opens the settings window, whose
// bloom row turns bloom off for this and later runs. Each step is checked by the screen manager's
// active panels in the log.
#include "tests/window/MenuWindowPoints.h"
#include "tests/window/WindowTestSupport.h"

namespace {

using namespace std::chrono_literals;
using windowtest::WindowPoint;

class MenusWindowTest : public windowtest::WindowTest {
protected:
    void Click(WindowPoint p) { ClickAt(p.x, p.y, 400ms); }
};

} // namespace

TEST_F(MenusWindowTest, TheMenuButtonLeadsToALevelAndTheSettingsTakeEffect) {
    StartGame({"--verbose"}, 500ms);
    PressPastNoticeAndIntro();

    // A first win (the stored solution), then the next level (the game's key for it).
    Key("s");
    ASSERT_TRUE(WaitForOutput("level.won")) << Output();
    Key("n");
    ASSERT_TRUE(WaitForCount("level.ready", 2)) << Output();

    // Menu button -> level-set list -> the first set's grid -> level 1.
    Click(windowtest::kMenuButton);
    ASSERT_TRUE(WaitForActive("NewLevelSetsCanvas")) << Output();
    Click(windowtest::kFirstSetTile);
    ASSERT_TRUE(WaitForActive("NewLevelsCanvas")) << Output();
    Click(windowtest::kFirstLevelTile);
    ASSERT_TRUE(WaitForOutput("screens: level 1 of set 1 loaded")) << Output();
    EXPECT_TRUE(WaitForCount("level.ready", 3)) << Output();

    // Menu button -> list -> settings -> bloom off -> done -> back to play.
    ASSERT_TRUE(WaitForActive("GameHudCanvas")) << Output();
    Click(windowtest::kMenuButton);
    ASSERT_TRUE(WaitForActive("NewLevelSetsCanvas")) << Output();
    Click(windowtest::kSettingsButton);
    ASSERT_TRUE(WaitForActive("NewSettingsCanvas")) << Output();
    Click(windowtest::kBloomRow);
    Click(windowtest::kSettingsDone);
    ASSERT_TRUE(WaitForActive("NewLevelSetsCanvas")) << Output();
    EXPECT_FALSE(ActiveNow("NewSettingsCanvas"));
    Click(windowtest::kListClose);
    ASSERT_TRUE(WaitForActive("GameHudCanvas")) << Output();
    EXPECT_FALSE(ActiveNow("NewLevelSetsCanvas"));
    Quit();
    engine::PrefsStore& store = Reopen();
    EXPECT_EQ(store.GetInt("game.bloom_active", -1), 0);  // shipped on; the row turned it off
}

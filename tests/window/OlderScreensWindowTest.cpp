// OlderScreensWindowTest.cpp: the program in a real window with the configuration's `ui3` set to
// an older generation: a won level shows the oldest score panel, whose Next button goes on to
// the next level and whose Retry button plays the level again, all with the mouse. Each step is
// checked by the screen manager's active panels in the log.
#include "tests/window/WindowTestSupport.h"

#include <nlohmann/json.hpp>


namespace {

using namespace std::chrono_literals;

class OlderScreensWindowTest : public windowtest::WindowTest {
protected:
    // Assets whose shipped settings carry ui3 "old".
    void AssetsWithOldScreens() {
        AssetsWithConfig([](nlohmann::ordered_json& config) { config["ui3"] = "old"; }, {"config.android", "config.ios"});
    }
};

// Places on the 540 x 960 window (pixels from the top left).
constexpr int kNoticeContinueX = 270, kNoticeContinueY = 672;
constexpr int kNextX = 270, kNextY = 540;   // the score panel's Next
constexpr int kRetryX = 182, kRetryY = 650; // and its Retry

} // namespace

TEST_F(OlderScreensWindowTest, TheScorePanelGoesOnAndRetriesWithTheMouse) {
    AssetsWithOldScreens();
    StartGame({"--verbose"}, 500ms);
    ASSERT_TRUE(WaitForOutput("privacy.show_prompt")) << Output();
    ClickAt(kNoticeContinueX, kNoticeContinueY, 500ms);
    ASSERT_TRUE(WaitForOutput("privacy.user_accept")) << Output();
    std::this_thread::sleep_for(1500ms);
    ClickAt(270, 500, 1s);  // the intro's tap to start
    ASSERT_TRUE(WaitForCount("level.ready", 1)) << Output();
    ASSERT_TRUE(WaitForActive("GameHudCanvas")) << Output();

    Key("s");  // the level's stored solution
    ASSERT_TRUE(WaitForActive("ScoreMenu")) << Output();
    EXPECT_FALSE(ActiveNow("NewWinCanvas"));
    std::this_thread::sleep_for(800ms);  // its entrance
    ClickAt(kNextX, kNextY, 500ms);
    ASSERT_TRUE(WaitForCount("level.ready", 2)) << Output();
    ASSERT_TRUE(WaitForActive("GameHudCanvas")) << Output();
    EXPECT_FALSE(ActiveNow("ScoreMenu"));

    Key("s");
    ASSERT_TRUE(WaitForActive("ScoreMenu")) << Output();
    std::this_thread::sleep_for(800ms);
    ClickAt(kRetryX, kRetryY, 500ms);
    ASSERT_TRUE(WaitForCount("level.ready", 3)) << Output();
    ASSERT_TRUE(WaitForActive("GameHudCanvas")) << Output();
    EXPECT_FALSE(ActiveNow("ScoreMenu"));
    Quit();
    const auto* report = "\"level\":2";  // retried level 2, not moved on
    EXPECT_NE(Output().find(report), std::string::npos) << Output();
}

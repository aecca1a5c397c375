// OlderScreensWindowTest.cpp: the program in a real window with the configuration's `ui3` set to
// an older generation: a won level shows the oldest score panel, whose Next button goes on to
// the next level and whose Retry button plays the level again, all with the mouse. Each step is
// checked by the screen manager's active panels in the log.
#include "tests/window/WindowTestSupport.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class OlderScreensWindowTest : public windowtest::WindowTest {
protected:
    // Assets whose shipped settings carry ui3 "old" (the rest links to the checkout's).
    void AssetsWithOldScreens() {
        const fs::path repo = fs::path(SOLVANE_SOURCE_DIR) / "assets", assets = dir_.Path() / "assets";
        fs::create_directories(assets / "resources");
        for (const auto& e : fs::directory_iterator(repo))
            if (e.path().filename() != "resources") fs::create_directory_symlink(e.path(), assets / e.path().filename());
        for (const auto& e : fs::directory_iterator(repo / "resources"))
            fs::copy_file(e.path(), assets / "resources" / e.path().filename());
        for (const char* platform : {"config.android", "config.ios"}) {
            nlohmann::ordered_json config = nlohmann::ordered_json::parse(std::ifstream(repo / "resources" / platform));
            config["ui3"] = "old";
            std::ofstream(assets / "resources" / platform) << config.dump(2);
        }
        assets_ = assets.string();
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

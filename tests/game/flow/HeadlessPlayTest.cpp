// `solvane --headless` plays the game's flow without a window: with --autoplay a stand-in player
// wins each shipped level by its stored solution and goes on, through the game's screens; without
// it the first level waits.
#include "HeadlessRunFixture.h"

#include <gtest/gtest.h>

namespace {

using HeadlessPlayTest = flowtest::HeadlessRunFixture;

TEST_F(HeadlessPlayTest, AutoplayWinsTheShippedLevelsInTurn) {
    // The logo, the intro's tap and each win screen's buttons take their time: 1000 frames hold
    // three levels.
    flowtest::Json result = flowtest::Json::parse(Run("--frames 1000 --autoplay"));
    // Every shipped level has its stored solution: the stand-in player wins level after level.
    EXPECT_EQ(result["level_set"], 1);
    EXPECT_GE(result["level"].get<int>(), 3);
    EXPECT_GE(result["levels_won"].get<int>(), 3);
    // The next run starts where this one left off.
    flowtest::Json again = flowtest::Json::parse(Run("--frames 30"));
    EXPECT_EQ(again["level"], result["level"]);
    EXPECT_EQ(again["levels_won"], result["levels_won"]);
}

TEST_F(HeadlessPlayTest, WithoutAPlayerTheFirstLevelWaits) {
    flowtest::Json result = flowtest::Json::parse(Run("--frames 240"));
    EXPECT_EQ(result["level_set"], 1);
    EXPECT_EQ(result["level"], 1);
    EXPECT_EQ(result["levels_won"], 0);
}

// Without a window the game's own screens still run: the logo, the intro the stand-in player taps,
// the HUD over each level and the win screen whose continue it presses, each change logged.
TEST_F(HeadlessPlayTest, TheScreensSwitchWithoutAWindow) {
    flowtest::Json result = flowtest::Json::parse(Run("--frames 600 --autoplay --verbose"));
    EXPECT_GE(result["levels_won"].get<int>(), 1);
    const std::string log = flowtest::ReadAll(dir_.Path() / "err.txt");
    size_t at = 0;
    for (const char* panel : {"LogoTransitionCanvas", "IntroCanvas", "GameHudCanvas", "NewWinCanvas", "GameHudCanvas"}) {
        SCOPED_TRACE(panel);
        // The next "screens: active" line that holds the panel.
        size_t line = log.find("screens: active ", at);
        while (line != std::string::npos) {
            const std::string text = " " + log.substr(line + 16, log.find('\n', line) - line - 16) + " ";
            if (text.find(std::string(" ") + panel + " ") != std::string::npos) break;
            line = log.find("screens: active ", line + 1);
        }
        ASSERT_NE(line, std::string::npos) << log.substr(0, 4000);
        at = line + 1;
    }
}

} // namespace

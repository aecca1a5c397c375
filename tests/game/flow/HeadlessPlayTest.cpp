// `solvane --headless` plays the game's flow without a window: with --autoplay a stand-in player
// wins each shipped level by its stored solution and goes on; without it the first level waits.
#include "HeadlessRunFixture.h"

#include <gtest/gtest.h>

namespace {

using HeadlessPlayTest = flowtest::HeadlessRunFixture;

TEST_F(HeadlessPlayTest, AutoplayWinsTheShippedLevelsInTurn) {
    flowtest::Json result = flowtest::Json::parse(Run("--frames 600 --autoplay"));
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

} // namespace

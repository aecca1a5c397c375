// Stars per level and per set, level and set unlocking, the sandbox unlock, and the rank-up
// progression (whole and one star at a time).
#include "tests/game/flow/FlowFixture.h"

#include "game/flow/RankUpSystem.h"

#include <cmath>

namespace flowtest {
namespace {

using ProgressTest = FlowFixture;
using Solvane::RankUpSystem;

// Looked up afresh at each call. The literal "stars.1.…" keys below hold only while the active set
// is number 1.
LevelSetID ActiveSet() { return Zantic::Zanlib::LevelMapManager::Instance->ActiveLevelSetID; }

TEST_F(ProgressTest, LevelOneIsAlwaysPlayableAndTheOthersStartLocked) {
    // A level's star count also carries its lock: 0 is open with no stars yet, -1 is locked.
    EXPECT_EQ(Stars().GetLevelStars(1, ActiveSet()), 0);
    EXPECT_EQ(Stars().GetLevelStars(2, ActiveSet()), -1);
    EXPECT_EQ(Solvane::SolvaneStarsSystem::LevelKey(2, ActiveSet()), "stars.1.level_2");
    // Without a value in its last field the set ID yields a key with no set number, so the 3 does
    // not show up in it.
    EXPECT_EQ(Solvane::SolvaneStarsSystem::LevelKey(4, LevelSetID{3, "", std::nullopt}), "Level4");
}

TEST_F(ProgressTest, AWinStoresTheLitStarsOnlyWhenTheyBeatTheStoredOnes) {
    struct Case {
        int stored;   // -2: nothing stored
        int lit;
        int expectStored, expectNew, expectTotalGain;
    };
    // The new-star count is the plain difference and may be negative (2 - 3 = -1), while the total
    // never drops. A stored -1 is taken as 0 first, so two lit stars gain 2, not 3.
    const Case cases[] = {
        {3, 2, 3, -1, 0},   // fewer than before: nothing changes
        {1, 3, 3, 2, 2},    // more: the gain is added
        {-1, 2, 2, 2, 2},   // a locked level counts as 0
        {-2, 1, 1, 1, 1},   // nothing stored at all
        {2, 2, 2, 0, 0},    // the same: nothing changes
    };
    // Selects the level that SaveLevelStars writes to, so it must match the level_2 key used in
    // the loop.
    Zantic::Zanlib::InfraState::Instance->ActiveLevelSetLevelNum = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " stored, " + std::to_string(c.lit) + " lit");
        // The row before has left a value under this key, so "nothing stored" needs a real delete.
        if (c.stored == -2) engine::PrefsStore::Main().DeleteKey("stars.1.level_2");
        else ZanticPrefs::SetInt("stars.1.level_2", c.stored);
        // The total carries over from row to row, so each row measures only its own gain.
        const int total = Stars().TotalStarsCollected();
        Stars().CurrStarsInLevel = c.lit;
        Stars().SaveLevelStars();
        // The default -9 matches no expected value, so a missing key cannot pass for a stored one.
        EXPECT_EQ(ZanticPrefs::GetInt("stars.1.level_2", -9), c.expectStored);
        EXPECT_EQ(Stars().CurrNewStarsInLevel, c.expectNew);
        EXPECT_EQ(Stars().TotalStarsCollected() - total, c.expectTotalGain);
    }
}

TEST_F(ProgressTest, UnlockingKeepsStarsAndSetsUnlockOnlyOneWay) {
    ZanticPrefs::SetInt("stars.1.level_3", 2);
    Game().UnlockLevel(3, ActiveSet());
    Game().UnlockLevel(4, ActiveSet());
    EXPECT_EQ(ZanticPrefs::GetInt("stars.1.level_3", -1), 2);
    EXPECT_EQ(ZanticPrefs::GetInt("stars.1.level_4", -1), 0);
    // Set 1 is never locked, whatever its key says.
    ZanticPrefs::SetBool("level_set_locked.1", true);
    EXPECT_FALSE(Solvane::Game::IsLevelSetLocked(ActiveSet()));
    const LevelSetID second = *Zantic::Zanlib::LevelMapManager::Instance->TryGetLevelSetByNum(2);
    EXPECT_TRUE(Solvane::Game::IsLevelSetLocked(second));
    EXPECT_EQ(Game().GetNumUnlockedLevelsInLevelSet(second), 0);
    // `second` was copied before this call and still reads as unlocked afterwards, so the lock is
    // looked up per query and not kept in the ID.
    Solvane::Game::UnlockLevelSet(2);
    EXPECT_FALSE(Solvane::Game::IsLevelSetLocked(second));
    EXPECT_EQ(Game().GetNumUnlockedLevelsInLevelSet(second), 1);  // its first level
    // Counts per set.
    EXPECT_EQ(Game().GetNumCollectedStarsInLevelSet(ActiveSet()), 2);
    EXPECT_EQ(Game().GetTotalNumStarsInLevelSet(ActiveSet()), 20 * 3);
    EXPECT_EQ(Game().GetNumUnlockedLevelsInLevelSet(ActiveSet()), 3);  // 1, 3 and 4
    Game().UnlockAllLevels();
    EXPECT_EQ(Game().GetNumUnlockedLevelsInLevelSet(second), 20);
}

TEST_F(ProgressTest, TheSandboxUnlocksByTheStoredFlagOrTheStarTotal) {
    Solvane::GameConf().sandbox_stars_to_unlock = 3;
    EXPECT_FALSE(Game().SandboxUnlocked());
    Stars().GrantBonusStars(3);
    EXPECT_TRUE(Game().SandboxUnlocked());
    // The star total is compared on each query and leaves the flag untouched, so raising the
    // threshold to 100 locks the sandbox again. Once UnlockSandbox is called, the threshold no
    // longer matters.
    EXPECT_FALSE(state_->SandboxUnlocked.Value());  // by itself, without the flag
    Solvane::GameConf().sandbox_stars_to_unlock = 100;
    EXPECT_FALSE(Game().SandboxUnlocked());
    Game().UnlockSandbox();
    EXPECT_TRUE(Game().SandboxUnlocked());
}

TEST_F(ProgressTest, RanksFollowTheRunningSumOfTheirPoints) {
    RankUpSystem& ranks = *RankUpSystem::Instance.Get();
    ranks.Items = {{"A", "", 5}, {"B", "", 10}, {"C", "", 20}};
    struct Case {
        int total, rank, base;
    };
    // Points of 5, 10 and 20 give running sums of 5, 15 and 35. The base is the last sum reached;
    // at 35 it still moves up, but the index stays at 2, the last rank.
    const Case cases[] = {{0, 0, 0}, {4, 0, 0}, {5, 1, 5}, {14, 1, 5}, {15, 2, 15}, {34, 2, 15}, {35, 2, 35}, {90, 2, 35}};
    int total = 0;
    for (const Case& c : cases) {
        // Grants add up, so each row grants only the step from the previous one, such as 15 - 14 =
        // 1.
        Stars().GrantBonusStars(c.total - total);
        total = c.total;
        (void)ranks.CheckRankedUp(false, false);
        EXPECT_EQ(ranks.RankIndex, c.rank) << c.total;
        EXPECT_EQ(ranks.currRankBasePoints, c.base) << c.total;
    }
    EXPECT_TRUE(ranks.IsMaxRankReached());
}

TEST_F(ProgressTest, TheWinScreensRankUpGoesOneStarAtATime) {
    RankUpSystem& ranks = *RankUpSystem::Instance.Get();
    ranks.Items = {{"A", "", 5}, {"B", "", 10}, {"C", "", 20}};
    Stars().GrantBonusStars(12);
    (void)ranks.CheckRankedUp(false, false);  // rank 1 (5 to 14)
    // Two behind the real total of 12, so two calls catch up and a third has nothing left to add.
    ranks.totalRankPointsIncremental = 10;
    EXPECT_FALSE(ranks.CheckRankedUp(true, true));
    EXPECT_EQ(ranks.totalRankPointsIncremental, 11);
    (void)ranks.CheckRankedUp(true, true);
    EXPECT_EQ(ranks.totalRankPointsIncremental, 12);
    EXPECT_FALSE(ranks.CheckRankedUp(true, true));  // caught up: the total, no change
    EXPECT_EQ(ranks.totalRankPointsIncremental, 12);
    // Rank 1 starts at 5 points and spans B's 10, so 12 points are 0.7 of the way.
    EXPECT_NEAR(ranks.RankProgressIncremental(), (12 - 5) / 10.0f, 1e-6);
    // From 4 to 6 stars the rank changes on the fifth.
    ranks.Items = {{"A", "", 5}, {"B", "", 10}};
    // The index is still 1 from the steps above. Four points lie below A's 5, so it goes back to 0
    // for the next star to count as a change.
    ranks.RankIndex = 0;
    ranks.totalRankPointsIncremental = 4;
    // The total is 12 here, so this grants -6.
    Stars().GrantBonusStars(6 - Stars().TotalStarsCollected());
    EXPECT_TRUE(ranks.CheckRankedUp(true, true));
    EXPECT_EQ(ranks.RankIndex, 1);
    // This step goes from 5 to 6, which stays within rank 1.
    EXPECT_FALSE(ranks.CheckRankedUp(true, true));
}

TEST_F(ProgressTest, TheShippedRanksLoadAndAZeroRankDividesSafely) {
    std::vector<Solvane::RankItemSO> shipped = RankUpSystem::LoadShippedRanks();
    ASSERT_GE(shipped.size(), 1u);
    for (const auto& r : shipped) EXPECT_GT(r.Points, 0) << r.Name;
    RankUpSystem& ranks = *RankUpSystem::Instance.Get();
    // A rank of 0 points leaves a span of zero to divide by; the check below asks only for a
    // finite result, not for a certain value.
    ranks.Items = {{"Zero", "", 0}};
    (void)ranks.CheckRankedUp(false, false);
    EXPECT_TRUE(std::isfinite(ranks.RankProgress()));
}

} // namespace
} // namespace flowtest

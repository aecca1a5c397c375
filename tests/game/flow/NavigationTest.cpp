// Moves between levels on a small map of two sets: across the end of a set (set won, next set
// unlocked, the completion screen and event, the level waiting for the board), skip with the
// rewarded result, previous, a chosen level (locked ones refused), the offline guard, the
// rewarded offer to pause interstitials, and the one serial queue of moves.
#include "tests/game/flow/FlowFixture.h"

#include "framework/ads/IAdsFacade.h"
#include "framework/state/InfraState.h"

#include <deque>

namespace flowtest {
namespace {

using Solvane::StandInScreens;
using Zantic::Zanlib::AdType;

// Level numbers count places inside a set, not file names: set 2, level 1 is json:level_021 and
// set 2, level 3 is json:level_003. Alpha has two levels, so a second win in a row crosses into
// Beta.
nlohmann::ordered_json TwoSets() {
    return nlohmann::ordered_json::parse(R"({"two_sets": {"sets": [
        {"name": "Alpha", "levels": ["json:level_001", "json:level_002"]},
        {"name": "Beta", "levels": ["json:level_021", "json:level_041", "json:level_003"]}]}})");
}

class NavigationTest : public FlowFixture {
protected:
    // The map is chosen in the constructor because GoogleTest constructs the fixture before it
    // calls SetUp.
    NavigationTest() { maps_ = TwoSets(); }
    // Sets are numbered from 1, so Set(1) is Alpha and Set(2) is Beta. The lookup result is
    // dereferenced unchecked, so num must name a set of the map above.
    LevelSetID Set(int num) { return *Zantic::Zanlib::LevelMapManager::Instance->TryGetLevelSetByNum(num); }
};

// Two wins walk from level 1 to level 2 and then over the end of Alpha. The set is then replayed
// from its last level, to tell a first completion from a repeated one.
TEST_F(NavigationTest, TheEndOfASetUnlocksTheNextAndWaitsForTheCompletionScreen) {
    std::vector<int> completed;
    Game().OnLevelSetCompleted.Subscribe([&](LevelSetID s) { completed.push_back(s.Num); });
    EXPECT_TRUE(Solvane::Game::IsLevelSetLocked(Set(2)));
    ASSERT_TRUE(WinAndContinue());
    ASSERT_EQ(LevelNum(), 2);
    ASSERT_TRUE(WinAndContinue());
    // Set 2, level 1 is loaded but not ready: the completion screen hands the board back.
    EXPECT_EQ(SetNum(), 2);
    EXPECT_EQ(LevelNum(), 1);
    EXPECT_EQ(Loader().LevelNameNoCollapse(), "json:level_021");
    EXPECT_FALSE(Game().LevelIsReady());
    EXPECT_EQ(Screens().Current(), StandInScreens::Shown::LevelSetCompleted);
    EXPECT_EQ(completed, std::vector<int>{1});
    EXPECT_TRUE(Solvane::Game::GetLevelSetWon(Set(1)));
    EXPECT_FALSE(Solvane::Game::IsLevelSetLocked(Set(2)));
    // The default of -1 stands for a missing key, so 0 proves that an entry was stored for the
    // newly unlocked level, with no stars won yet.
    EXPECT_EQ(ZanticPrefs::GetInt("stars.2.level_1", -1), 0);
    Screens().Continue();
    EXPECT_TRUE(Game().LevelIsReady());
    EXPECT_TRUE(Game().IsInteractive());
    // Finishing set 1 again moves on without the screen.
    engine::Task<bool> back = Game().LoadSpecificLevel(2, Set(1));
    ASSERT_TRUE(Await(back));
    ASSERT_TRUE(back.Result());
    ASSERT_TRUE(WinAndContinue());
    EXPECT_EQ(SetNum(), 2);
    // Unlike the first crossing, the board is ready with no call to Continue. The event and screen
    // counts below therefore stay at 1.
    EXPECT_TRUE(Game().LevelIsReady());
    EXPECT_EQ(completed.size(), 1u);
    EXPECT_EQ(Requests("ShowLevelSetCompleted"), 1u);
}

// Everything is unlocked first, since Beta starts locked and LoadSpecificLevel would refuse it.
// Level 3 of set 2 is the last slot of the map, so winning it leaves no next set to enter.
TEST_F(NavigationTest, PastTheLastSetTheGameOverSceneLoadsAndTheNumberGoesBackToOne) {
    Game().UnlockAllLevels();
    engine::Task<bool> last = Game().LoadSpecificLevel(3, Set(2));
    ASSERT_TRUE(Await(last));
    ASSERT_TRUE(last.Result());
    ASSERT_EQ(Loader().LevelNameNoCollapse(), "json:level_003");
    ASSERT_TRUE(WinAndContinue());
    EXPECT_TRUE(Game().IsGameOverScene());
    EXPECT_EQ(LevelNum(), 1);
}

// The same skip is asked for twice from level 1, first with the reward withheld and then granted,
// so the reward alone decides whether the level changes.
TEST_F(NavigationTest, SkipNeedsTheReward) {
    system_.reward = false;
    engine::Task<bool> refused = Game().SkipLevelWithAd();
    ASSERT_TRUE(Await(refused));
    EXPECT_FALSE(refused.Result());
    EXPECT_EQ(LevelNum(), 1);
    EXPECT_EQ(Calls("Game_Rewarded(skip_level)"), 1u);
    // Read after the refused try, so that the +1 checked below belongs to the granted skip alone.
    const int skipsBefore = Zantic::Zanlib::InfraState::Instance->SkipLevelCount.Value();

    system_.reward = true;
    engine::Task<bool> skipped = Game().SkipLevelWithAd();
    ASSERT_TRUE(Await(skipped));
    EXPECT_TRUE(skipped.Result());
    EXPECT_EQ(LevelNum(), 2);
    EXPECT_TRUE(Game().LevelIsReady());
    EXPECT_EQ(Zantic::Zanlib::InfraState::Instance->SkipLevelCount.Value(), skipsBefore + 1);
    EXPECT_EQ(Calls("Level_Next(false)"), 1u);  // a skip never shows an interstitial
    EXPECT_EQ(ZanticPrefs::GetInt("stars.1.level_1", -1), -1);  // skipped, not won: no stars stored
}

TEST_F(NavigationTest, PreviousGoesBackOneLevelAndNeverToTheGameOverScene) {
    Game().UnlockAllLevels();
    Game().LoadPrevLevel();  // level 1 of set 1: stays at level 1
    // LoadPrevLevel is not awaited through a task here, so frames are pumped until the queue is
    // empty and the board is ready. Checking the level number sooner could read the state before
    // the move.
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0 && Game().LevelIsReady(); }));
    EXPECT_EQ(LevelNum(), 1);
    EXPECT_FALSE(Game().IsGameOverScene());

    engine::Task<bool> second = Game().LoadSpecificLevel(1, Set(2));
    ASSERT_TRUE(Await(second));
    // Alpha has two levels, so stepping back over the start of Beta must land on set 1, level 2,
    // and not on level 1.
    Game().LoadPrevLevel();  // level 1 of set 2: the last level of set 1
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0 && Game().LevelIsReady(); }));
    EXPECT_EQ(SetNum(), 1);
    EXPECT_EQ(LevelNum(), 2);
    Game().LoadPrevLevel();
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0 && Game().LevelIsReady(); }));
    EXPECT_EQ(LevelNum(), 1);
}

TEST_F(NavigationTest, AChosenLockedLevelIsRefused) {
    struct Case {
        int level, set;
        bool loads;
    };
    // In order: a locked level of an open set, the first level of a locked set, a number past
    // Alpha's two levels, a number below 1, and the level already in play. Only the last may load,
    // so the position is 1 of 1 after every row.
    const Case cases[] = {{2, 1, false}, {1, 2, false}, {5, 1, false}, {0, 1, false}, {1, 1, true}};
    for (const Case& c : cases) {
        engine::Task<bool> chosen = Game().LoadSpecificLevel(c.level, Set(c.set));
        ASSERT_TRUE(Await(chosen));
        EXPECT_EQ(chosen.Result(), c.loads) << c.level << " of " << c.set;
        EXPECT_EQ(LevelNum(), 1);
        EXPECT_EQ(SetNum(), 1);
    }
    // Five requests leave one such call, so the refused choice of level 1 in set 2 did not add a
    // second.
    EXPECT_EQ(Calls("Level_Load(1)"), 1u);
    // Unlocked by a win, level 2 can be chosen.
    ASSERT_TRUE(SolveAndWin());
    engine::Task<bool> chosen = Game().LoadSpecificLevel(2, Set(1));
    ASSERT_TRUE(Await(chosen));
    EXPECT_TRUE(chosen.Result());
    EXPECT_EQ(LevelNum(), 2);
}

TEST_F(NavigationTest, OfflineWithTheAdBlockGuardStaysWithABusyWaitAndAnAlert) {
    // Set before the win, because the flag also changes what a win stores: level 2 gets no stars
    // entry.
    Solvane::GameConf().aab = true;
    engine::Reachability::Set(engine::NetworkReachability::NotReachable);
    ASSERT_TRUE(SolveAndWin());
    EXPECT_EQ(ZanticPrefs::GetInt("stars.1.level_2", -1), -1);  // aab: a win unlocks nothing
    // The move is started but not awaited yet, so that one frame later the busy screen can be seen
    // while the task is still running.
    engine::Task<void> next = Game().LoadNextLevel(true);
    Step();
    EXPECT_TRUE(Screens().Busy());
    ASSERT_TRUE(Await(next, 60 * 4));
    EXPECT_FALSE(Screens().Busy());
    EXPECT_EQ(LevelNum(), 1);
    // The move gave up before this call, and the level number stayed at 1.
    EXPECT_EQ(Calls("Level_Next(true)"), 0u);
    ASSERT_EQ(engine::NativeAlert::Shown().size(), 1u);
    EXPECT_EQ(engine::NativeAlert::Shown()[0].title, "Error");
    EXPECT_EQ(engine::NativeAlert::Shown()[0].message, "Unable to load level. Please check internet connectivity");
    EXPECT_TRUE(Game().IsInteractive());
}

// An ad facade with scripted answers (the ad networks cannot run here).
class ScriptedAds : public Zantic::Zanlib::IAdsFacade {
public:
    // Answers from the two ready flags in an already completed task, and notes each question with
    // its source.
    engine::Task<bool> ShowVideoDryRun(AdType type, std::string source) override {
        asked.push_back((type == AdType::VideoRewarded ? "rewarded:" : "interstitial:") + source);
        return engine::Task<bool>::FromResult(type == AdType::VideoRewarded ? rewardedReady : interstitialReady);
    }
    // No video succeeds here. In the offer test the outcome of watching comes from system_.reward
    // instead.
    engine::Task<bool> ShowVideo(AdType, std::string, bool) override { return engine::Task<bool>::FromResult(false); }
    // Only records the minutes. IsTempDisabled keeps answering false, so a pause shows up in the
    // paused list and nowhere else.
    void TempDisableAds(int minutes) override { paused.push_back(minutes); }
    bool IsTempDisabled() const override { return false; }
    int InterstitialViewsThisSession() const override { return views; }
    void HideBanner() override { ++hides; }
    bool rewardedReady = true, interstitialReady = true;
    int views = 5, hides = 0;
    std::vector<std::string> asked;
    std::vector<int> paused;
};

// The stand-in screens, except that the player takes the rewarded offer.
class TakingOffer : public Solvane::IScreenManager {
public:
    // Keeps a reference without owning it, so the inner screens must outlive this object.
    explicit TakingOffer(Solvane::IScreenManager& inner) : inner_(inner) {}
    void ShowWinScreen() override { inner_.ShowWinScreen(); }
    void ShowLoseScreen() override { inner_.ShowLoseScreen(); }
    void ShowBusy() override { inner_.ShowBusy(); }
    void HideBusy() override { inner_.HideBusy(); }
    void ShowLevelSetCompleted() override { inner_.ShowLevelSetCompleted(); }
    void DoGameHudFromMenu(bool show) override { inner_.DoGameHudFromMenu(show); }
    // Counts the offer and accepts it at once. Whether the pause follows still depends on the
    // reward.
    engine::Task<bool> ShowRVNoAdsCanvas() override { ++offers; return engine::Task<bool>::FromResult(true); }
    void BumpReminderToGoBackToLevel() override {}
    void ShowSkipLevel(bool, bool) override {}
    bool HasHud() const override { return true; }
    void SetLevelsDirty(int) override {}
    int offers = 0;

private:
    Solvane::IScreenManager& inner_;
};

TEST_F(NavigationTest, TheRewardedOfferToPauseInterstitials) {
    struct Case {
        const char* when;
        bool rewardedReady, interstitialReady, reward;
        int views;
        bool offered, paused;
    };
    // An offer needs a mode other than "none", a ready rewarded video and at least 3 interstitial
    // views; "ready" also needs a ready interstitial. So "always" offers without an interstitial
    // while "ready" does not, and 2 views fall short. In the sixth row the offer is taken but the
    // reward fails, so nothing is paused.
    const Case cases[] = {
        {"none", true, true, true, 5, false, false},     {"always", true, false, true, 5, true, true},
        {"always", false, true, true, 5, false, false},  {"ready", true, false, true, 5, false, false},
        {"ready", true, true, true, 5, true, true},      {"always", true, true, false, 5, true, false},
        {"always", true, true, true, 2, false, false},
    };
    TakingOffer offer(Screens());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.when) + " views " + std::to_string(c.views));
        // A fresh facade for each row starts with empty records, while the offer object and the
        // call log carry over, which is why those two are compared as differences.
        ScriptedAds ads;
        ads.rewardedReady = c.rewardedReady;
        ads.interstitialReady = c.interstitialReady;
        ads.views = c.views;
        Zantic::Zanlib::AdsFacade::Install(&ads);
        Solvane::ScreenManager::Install(&offer);
        Solvane::GameConf().rv_disable_when = c.when;
        Solvane::GameConf().rv_disable_min_views = 3;
        Solvane::GameConf().rv_disable_ads_minutes = 30;
        system_.reward = c.reward;
        const int offersBefore = offer.offers;
        const size_t nextWithoutAds = Calls("Level_Next(false)");
        engine::Task<void> next = Game().LoadNextLevel(true);
        ASSERT_TRUE(Await(next));
        EXPECT_EQ(offer.offers - offersBefore, c.offered ? 1 : 0);
        EXPECT_EQ(ads.paused, c.paused ? std::vector<int>{30} : std::vector<int>{});
        // A pause makes this very move go on with false, that is, without an interstitial.
        EXPECT_EQ(Calls("Level_Next(false)") - nextWithoutAds, c.paused ? 1u : 0u);
        // The facade was installed by address and dies at the end of this pass, so it is taken out
        // first.
        Zantic::Zanlib::AdsFacade::Install(nullptr);
        Solvane::ScreenManager::Install(&Screens());
        // Returns to level 1 of set 1, so that each row starts its move from the same place.
        engine::Task<void> back = Game().LoadLevelAsync(1, Set(1), true);
        ASSERT_TRUE(Await(back));
    }
}

// In order, the moves go to level 2 of Alpha, load it again, and go to level 1 of Beta. Awaiting
// the last one is enough, because the two before it must have finished by then.
TEST_F(NavigationTest, MovesRunOneAfterTheOtherThroughOneQueue) {
    Game().UnlockAllLevels();
    // Three moves asked for in one frame: each waits for the one before.
    engine::Task<void> next = Game().LoadNextLevel(false);
    engine::Task<void> restart = Game().RestartLevel();
    engine::Task<bool> chosen = Game().LoadSpecificLevel(1, Set(2));
    EXPECT_EQ(Game().TransitionsPending(), 3);
    EXPECT_FALSE(restart.IsCompleted());
    ASSERT_TRUE(Await(chosen));
    EXPECT_TRUE(next.IsCompleted());
    EXPECT_TRUE(restart.IsCompleted());
    EXPECT_EQ(SetNum(), 2);
    EXPECT_EQ(LevelNum(), 1);
    // Each level was closed before the next one was loaded: one board at a time.
    EXPECT_EQ(Game().GetAllGameElements(true).size(), 5u);
    EXPECT_EQ(Calls("Level_Ready(false)"), 4u);  // the first level, next, restart, chosen
}

} // namespace
} // namespace flowtest

// The level life cycle on the game scene's real objects: start-up to a ready, interactive level
// 1, its stored solution winning it in the frame its orb completes, the stars saved, the win
// screen after the delay, continue, restart, and the frame order the win test relies on.
#include "tests/game/flow/FlowFixture.h"

#include "game/board/DragableWithRuler.h"
#include "game/flow/RankUpSystem.h"
#include "game/look/Orb.h"

#include "framework/state/InfraState.h"

namespace flowtest {
namespace {

using GameFlowTest = FlowFixture;
using Solvane::DragableWithRuler;
using Solvane::StandInScreens;

TEST_F(GameFlowTest, StartUpReadiesLevelOneOfSetOneWithAPiecePreselected) {
    EXPECT_EQ(LevelNum(), 1);
    EXPECT_EQ(SetNum(), 1);
    EXPECT_EQ(Loader().LevelNameNoCollapse(), "json:level_001");
    EXPECT_TRUE(Game().IsInteractive());
    EXPECT_TRUE(Game().HasBagun());
    EXPECT_TRUE(Solvane::GameView::IsInteractive);
    EXPECT_EQ(Calls("Game_Ready()"), 1u);
    EXPECT_EQ(Calls("Level_Ready(false)"), 1u);
    // The level file's pieces are on the board: the mirror is the only movable one, so it is selected.
    EXPECT_EQ(Game().GetAllGameElements(true).size(), 5u);
    ASSERT_EQ(Game().GetAllGameElements(false).size(), 1u);
    ASSERT_TRUE(DragableWithRuler::lastSelected);
    EXPECT_EQ(DragableWithRuler::lastSelected->Owner().Name(), "3-mirror");
    EXPECT_EQ(Requests("DoGameHudFromMenu(true)"), 1u);
    // Nothing is won before the player acts.
    Step(120);
    EXPECT_FALSE(Game().LevelWon());
}

TEST_F(GameFlowTest, TheStoredSolutionWinsInTheFrameTheOrbCompletes) {
    ASSERT_TRUE(Screens().Solve());
    bool sawCompleteBeforeWin = false;
    for (int i = 0; i < 300 && !Game().LevelWon(); ++i) {
        Step();
        // After each frame: complete orbs and the win come together, never one frame apart.
        if (AllOrbsComplete() && !Game().LevelWon()) sawCompleteBeforeWin = true;
    }
    EXPECT_TRUE(Game().LevelWon());
    EXPECT_FALSE(sawCompleteBeforeWin);
    EXPECT_FALSE(Game().IsInteractive());
    EXPECT_FALSE(DragableWithRuler::lastSelected);
    // The statistics go out before the stars are saved: the total is the one before this win.
    EXPECT_EQ(Calls("Level_Won({\"score\":2,\"total_stars\":0,\"win_count\":1,\"lose_count\":0,\"n_moves\":null,"
                    "\"n_rotates\":null,\"first_move\":null,\"first_rotate\":null,\"avg_move_duration\":null,"
                    "\"avg_rotate_duration\":null})"),
              1u);
    // Stars in the prefs store: both of the level's stars lie on the solved path; level 2 unlocked.
    EXPECT_EQ(ZanticPrefs::GetInt("stars.1.level_1", -1), 2);
    EXPECT_EQ(ZanticPrefs::GetInt("stars.1.level_2", -1), 0);
    EXPECT_EQ(Stars().TotalStarsCollected(), 2);
    // The win screen comes WinDelay (1 s) later, not before.
    Step(50);
    EXPECT_EQ(Requests("ShowWinScreen"), 0u);
    ASSERT_TRUE(PumpUntil([&] { return Requests("ShowWinScreen") == 1; }, 30));
    EXPECT_TRUE(Game().WinLoseScreenVisible());
    // Frozen after the win: more frames win nothing more.
    Step(60);
    EXPECT_EQ(Game().win_count, 1);
}

TEST_F(GameFlowTest, ContinueLoadsTheNextLevelAfterTheInterstitialOpportunity) {
    ASSERT_TRUE(WinAndContinue());
    EXPECT_EQ(LevelNum(), 2);
    EXPECT_TRUE(Game().LevelIsReady());
    EXPECT_TRUE(Game().IsInteractive());
    EXPECT_EQ(Calls("Level_Next(true)"), 1u);
    EXPECT_EQ(Loader().LevelNameNoCollapse(), "json:level_002");
    EXPECT_EQ(Game().GetAllGameElements(false).size(), 2u);
    // Only the second level's pieces are on the board.
    EXPECT_EQ(Game().GetAllGameElements(true).size(), 7u);
    EXPECT_EQ(Game().BoardRoot()->ChildCount(), 7u);
}

TEST_F(GameFlowTest, RestartKeepsTheLevelAndReportsItFirst) {
    ASSERT_TRUE(Screens().Solve());
    Step(5);
    engine::Task<void> restart = Game().RestartLevel();
    ASSERT_TRUE(Await(restart));
    EXPECT_EQ(LevelNum(), 1);
    EXPECT_EQ(Calls("Level_Ready(false)"), 2u);
    // The board is the level file's again: the mirror back where the file puts it.
    engine::SceneObject* mirror = engine::World::Current().Find("3-mirror");
    ASSERT_NE(mirror, nullptr);
    EXPECT_FLOAT_EQ(mirror->GetTransform().Position().x, 1.5f);
}

TEST_F(GameFlowTest, ASecondReadyForOneLoadChangesNothing) {
    const size_t readies = Calls("Level_Ready(false)");
    Game().LevelReadyToPlay();
    EXPECT_EQ(Calls("Level_Ready(false)"), readies);
}

TEST_F(GameFlowTest, TheWinTestNeedsAnInteractiveBoard) {
    ASSERT_TRUE(Screens().Solve());
    Game().SetInteractive(false);
    Step(180);
    EXPECT_TRUE(AllOrbsComplete());     // the light still fills the orb
    EXPECT_EQ(Solvane::Orb::TotalOrbs, 0);  // but no orb counts itself
    EXPECT_FALSE(Game().LevelWon());
    Game().SetInteractive(true);
    Step(2);
    EXPECT_TRUE(Game().LevelWon());
}

TEST_F(GameFlowTest, TheDebugKeysWinAndMove) {
    Solvane::Keyboard::Press('w');
    Step();
    EXPECT_TRUE(Game().LevelWon());
    Solvane::Keyboard::Press('n');
    Step();
    ASSERT_TRUE(PumpUntil([&] { return LevelNum() == 2 && Game().LevelIsReady(); }));
    Solvane::Keyboard::Press('p');
    Step();
    ASSERT_TRUE(PumpUntil([&] { return LevelNum() == 1 && Game().LevelIsReady(); }));
}

TEST_F(GameFlowTest, StayOnLevelHandsTheWonBoardBack) {
    ASSERT_TRUE(SolveAndWin());
    ASSERT_TRUE(PumpUntil([&] { return Game().WinLoseScreenVisible(); }, 120));
    Game().StayOnLevel();
    EXPECT_TRUE(Game().IsInteractive());
    EXPECT_FALSE(Game().WinLoseScreenVisible());
    EXPECT_TRUE(Game().LevelWon());  // kept until an orb goes incomplete
}

TEST_F(GameFlowTest, ALossShowsTheLoseScreenAfterTheDelayAndEnterRestarts) {
    Game().PlayerLose();
    EXPECT_TRUE(Game().LevelLost());
    EXPECT_FALSE(Game().IsInteractive());
    Game().PlayerWin();  // a decided level takes no other result
    EXPECT_FALSE(Game().LevelWon());
    ASSERT_TRUE(PumpUntil([&] { return Screens().Current() == StandInScreens::Shown::Lose; }, 120));
    EXPECT_TRUE(Screens().HandleKey('\n'));
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0 && Game().LevelIsReady(); }));
    EXPECT_FALSE(Game().LevelLost());
    EXPECT_EQ(LevelNum(), 1);
}

TEST_F(GameFlowTest, StatisticsCountTheRecordingWhenThereIsOne) {
    Solvane::LevelStats none = Game().GetLevelStats();
    EXPECT_FALSE(none.n_moves.has_value());
    EXPECT_FALSE(none.avg_rotate_duration.has_value());
    Game().currRecording = Solvane::Recording{{"a", 1.5f, 2, "move", {}, {}, std::nullopt, {}},
                                              {"a", 4, 1, "move", {}, {}, std::nullopt, {}}};
    Solvane::LevelStats moves = Game().GetLevelStats();
    EXPECT_EQ(moves.n_moves, 2);
    EXPECT_EQ(moves.n_rotates, 0);
    EXPECT_EQ(moves.first_move, 1.5f);
    EXPECT_FALSE(moves.first_rotate.has_value());
    EXPECT_EQ(moves.avg_move_duration, 1.5f);
    EXPECT_EQ(moves.avg_rotate_duration, 0.0f);
}

TEST_F(GameFlowTest, TheCurrentBoardIsWrittenAsALevelFile) {
    engine::Json doc = engine::Json::parse(Game().SerializeCurrentLevel());
    ASSERT_EQ(doc["level_data"]["items"].size(), 5u);
    EXPECT_EQ(doc["level_data"]["items"][0]["id"], "light_source");
    EXPECT_EQ(doc["level_data"]["items"][0]["uid"], "1-source");
    EXPECT_EQ(doc["level_data"]["items"][2]["uid"], "3-mirror");
}

} // namespace
} // namespace flowtest

namespace flowtest {
namespace {

class SkipButtonTest : public FlowFixture {
protected:
    void Configure(Solvane::Config& conf) override { conf.skip_after_sec = 2; }
    // A desktop install is not from an allowed store: developer mode stands in for one.
    void SetUp() override {
        FlowFixture::SetUp();
        Zantic::Zanlib::InfraState::Instance->ForceDev = true;
    }
};

TEST_F(SkipButtonTest, TheSkipButtonRisesOnceAfterItsTime) {
    EXPECT_FALSE(Game().ShouldSkipBeVisible());
    Step(60);
    EXPECT_EQ(Requests("ShowSkipLevel(true, true)"), 0u);
    Step(70);
    EXPECT_TRUE(Game().ShouldSkipBeVisible());
    EXPECT_EQ(Requests("ShowSkipLevel(true, true)"), 1u);
    Step(60);
    EXPECT_EQ(Requests("ShowSkipLevel(true, true)"), 1u);  // once per level
    Solvane::Keyboard::Press('w');
    Step();
    EXPECT_FALSE(Game().ShouldSkipBeVisible());  // won
}

TEST_F(SkipButtonTest, WhenTheSkipMayShow) {
    struct Case {
        int after;
        bool rewarded;
        bool expect;
    };
    const Case cases[] = {{-1, true, false}, {0, true, true}, {2, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        Solvane::GameConf().skip_after_sec = c.after;
        Solvane::GameConf().ads_show_rewarded = c.rewarded;
        EXPECT_EQ(Game().ShouldSkipBeVisible(), c.expect) << c.after << " " << c.rewarded;
    }
}

using IntroTest = FlowFixture;

TEST_F(IntroTest, TheIntroLoadsWithoutABoardAndClosesAgain) {
    Game().LoadIntro();
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0; }));
    EXPECT_TRUE(Game().IsIntroScene());
    EXPECT_FALSE(Game().IsInteractive());
    EXPECT_FALSE(Game().LevelIsReady());
    EXPECT_FALSE(Solvane::DragableWithRuler::CreateRulers);
    EXPECT_TRUE(Game().GetAllGameElements(true).empty());
    Game().LoadIntro();  // already there: nothing
    EXPECT_EQ(Game().TransitionsPending(), 0);
    Game().CloseIntro();
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0; }));
    EXPECT_FALSE(Game().IsIntroScene());
    EXPECT_TRUE(Solvane::DragableWithRuler::CreateRulers);
}

TEST_F(IntroTest, BloomFollowsTheStoredSetting) {
    std::vector<bool> seen;
    auto sub = Solvane::Game::OnBloomChanged.Subscribe([&](bool on) { seen.push_back(on); });
    const bool was = Solvane::Game::BloomEnabled();
    state_->BloomActive = !was;
    EXPECT_EQ(Solvane::Game::BloomEnabled(), !was);
    EXPECT_EQ(seen, std::vector<bool>{!was});
    (void)Solvane::Game::OnBloomChanged.Unsubscribe(sub);
}

} // namespace
} // namespace flowtest

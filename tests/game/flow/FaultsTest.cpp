// The sound forms of the flow's known faults and unsafe spots, each on the game scene's real
// objects: per-level flags reset when a board is applied (a lost level's custom board is
// winnable), a custom board earns no stars, a result screen of a closed level never shows,
// playback does not outlive its level, the first-run connectivity compares versions as
// numbers, scene levels are whole when their load returns, validation checks the name the
// loader loads, previous never lands on the game-over scene, link ids and names never reach a
// path or a scene unchecked, every move waits in one queue, and bad board values are refused.
#include "tests/game/flow/FlowFixture.h"

#include "tests/support/LoopbackServer.h"

#include "game/board/LightAffectors.h"
#include "game/flow/DeepLinkHandlers.h"
#include "game/level/LevelSerializer.h"

#include "framework/base/IdentitySettings.h"
#include "framework/state/InfraState.h"

#include <sstream>

namespace flowtest {
namespace {

std::string ShippedLevel(const std::string& name) {
    std::ifstream in(engine::AssetsFolder::Path("levels") / (name + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using FaultsTest = FlowFixture;

// F1: a custom board after a loss is a fresh level.
TEST_F(FaultsTest, ACustomBoardAfterALossCanBeWon) {
    Game().PlayerLose();
    ASSERT_TRUE(Game().LevelLost());
    engine::Task<bool> opened = Game().OpenCustomBoard(ShippedLevel("level_002"));
    ASSERT_TRUE(Await(opened));
    ASSERT_TRUE(opened.Result());
    EXPECT_TRUE(Game().IsCustomLevel());
    EXPECT_FALSE(Game().LevelLost());
    EXPECT_FALSE(Game().LevelStarted());
    EXPECT_TRUE(Game().IsInteractive());
    EXPECT_EQ(Game().lose_count, 0);
    Game().ApplySolution("k=3-mirror:p=-2_-5_0:r=0_0_45|k=4-mirror:p=-2_4_0:r=0_0_315");
    EXPECT_TRUE(PumpUntil([&] { return Game().LevelWon(); }, 300));
}

// F2: a custom board borrows the level's number but earns it nothing.
TEST_F(FaultsTest, ACustomBoardsWinGrantsNoStarsAndUnlocksNothing) {
    engine::Task<bool> opened = Game().OpenCustomBoard(ShippedLevel("level_001"));
    ASSERT_TRUE(Await(opened));
    ASSERT_TRUE(SolveAndWin());
    EXPECT_EQ(ZanticPrefs::GetInt("stars.1.level_1", -1), -1);
    EXPECT_EQ(ZanticPrefs::GetInt("stars.1.level_2", -1), -1);
    EXPECT_EQ(Stars().TotalStarsCollected(), 0);
    // "Next" from a custom board plays the same level number again, now as the real level.
    ASSERT_TRUE(PumpUntil([&] { return Game().WinLoseScreenVisible(); }, 120));
    Screens().Continue();
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0 && Game().LevelIsReady(); }));
    EXPECT_EQ(LevelNum(), 1);
    EXPECT_FALSE(Game().IsCustomLevel());
}

// F3: a win screen scheduled for a level that closed is dropped.
TEST_F(FaultsTest, TheWinScreenOfAClosedLevelNeverShows) {
    ASSERT_TRUE(SolveAndWin());
    engine::Task<void> next = Game().LoadNextLevel(true);  // within the win delay
    ASSERT_TRUE(Await(next));
    Step(120);
    EXPECT_EQ(Requests("ShowWinScreen"), 0u);
    EXPECT_FALSE(Game().WinLoseScreenVisible());
    EXPECT_TRUE(Game().IsInteractive());
}

// F4: playback ends with its level.
TEST_F(FaultsTest, PlaybackDoesNotOutliveItsLevel) {
    Game().SetPlaybackMode(true);
    Game().PlayerWin();
    EXPECT_FALSE(Game().LevelWon());  // ignored during playback
    engine::Task<void> restart = Game().RestartLevel();
    ASSERT_TRUE(Await(restart));
    EXPECT_FALSE(Game().PlaybackMode());
    EXPECT_TRUE(SolveAndWin());
}

// F5: the first run's connectivity record compares versions as numbers.
TEST_F(FaultsTest, TheConnectivityRecordComparesVersionsAsNumbers) {
    struct Case {
        const char* earliest;
        bool reachable;
        const char* expect;
    };
    const Case cases[] = {{"9.0", true, "unknown"}, {"100.0", true, "enabled"}, {"13.77", false, "disabled"},
                          {"13.8", true, "enabled"}, {"abc", true, "unknown"}};
    Solvane::GameConf().disable_ads_for_no_connectivity = true;
    auto& infra = *Zantic::Zanlib::InfraState::Instance;
    for (const Case& c : cases) {
        infra.AdsDisabledForNoConnectivity = std::string("unknown");
        infra.EarliestVersion = std::string(c.earliest);
        engine::Reachability::Set(c.reachable ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                              : engine::NetworkReachability::NotReachable);
        Game().DoStart();  // the game began: only the record and the board handed back
        EXPECT_EQ(infra.AdsDisabledForNoConnectivity.Value(), std::optional<std::string>(c.expect)) << c.earliest;
    }
}

// F8 and F10: see LevelLoaderTest (validation) and LevelWriterTest (repeated destroys).

// F12: previous from the first level never loads the game-over scene.
TEST_F(FaultsTest, PreviousFromTheFirstLevelStaysOnALevel) {
    Game().LoadPrevLevel();
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0; }));
    EXPECT_FALSE(Game().IsGameOverScene());
    EXPECT_EQ(LevelNum(), 1);
    EXPECT_TRUE(Game().LevelIsReady());
}

// F12: a downloaded board's recording does not travel on with the next level.
TEST_F(FaultsTest, ABoardsRecordingIsDroppedWhenItsLevelCloses) {
    Game().currRecording = Solvane::Recording{{"3-mirror", 0, 1, "move", {}, {}, std::nullopt, {}}};
    engine::Task<void> restart = Game().RestartLevel();
    ASSERT_TRUE(Await(restart));
    EXPECT_FALSE(Game().currRecording.has_value());
}

// U1: a link's id becomes an address only after its check, escaped, under the level host.
TEST_F(FaultsTest, ALinksBoardIsFetchedFromTheLevelHostAndOpensAsACustomLevel) {
    testsupport::LoopbackServer server;
    server.Route("/board_7", {200, ShippedLevel("level_041")});
    Zantic::Zanlib::IdentitySettings::SetHost("levels", server.BaseUrl());
    Zantic::Zanlib::DeepLinkCallData link;
    link.action = "lvl";
    link.props = {{"cid", "../secrets"}};
    Solvane::GameDeepLinks::SharedBoardHandler(link);  // refused by its check
    link.props = {{"cid", "board_7"}};
    Solvane::GameDeepLinks::SharedBoardHandler(link);
    ASSERT_TRUE(PumpUntil([&] { return Game().IsCustomLevel() && Game().LevelIsReady(); }));
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].path, "/board_7");
    EXPECT_NE(engine::World::Current().Find("5-mirror"), nullptr);
    EXPECT_GE(Requests("ShowBusy"), 1u);
    EXPECT_EQ(Requests("ShowBusy"), Requests("HideBusy"));
    Zantic::Zanlib::IdentitySettings::Reset();
}

// U2: outside names load only levels of the level map, through the queue.
TEST_F(FaultsTest, ALevelByNameMustBeALevelOfTheMap) {
    const size_t scenes = engine::World::Current().LoadedScenes().size();
    for (const char* name : {"Start", "GameOver", "json:../../x", "json:level_999"}) {
        engine::Task<bool> refused = Game().LoadLevelByName(name);
        ASSERT_TRUE(Await(refused));
        EXPECT_FALSE(refused.Result()) << name;
    }
    EXPECT_EQ(engine::World::Current().LoadedScenes().size(), scenes);  // no second game scene
    EXPECT_NE(engine::World::Current().Find("3-mirror"), nullptr);      // the level in play stays
    engine::Task<bool> known = Game().LoadLevelByName("json:level_002");
    ASSERT_TRUE(Await(known));
    EXPECT_TRUE(known.Result());
    EXPECT_TRUE(Game().IsCustomLevel());  // earns its slot no stars
    EXPECT_NE(engine::World::Current().Find("4-mirror"), nullptr);
}

// U3: a link opened during a load waits for it; the loads never share a board.
TEST_F(FaultsTest, ABoardOpenedDuringALoadWaitsForIt) {
    engine::Task<void> next = Game().LoadNextLevel(false);
    engine::Task<bool> board = Game().OpenCustomBoard(ShippedLevel("level_003"));
    EXPECT_FALSE(board.IsCompleted());
    ASSERT_TRUE(Await(board));
    EXPECT_TRUE(next.IsCompleted());
    EXPECT_TRUE(board.Result());
    EXPECT_EQ(Game().BoardRoot()->ChildCount(), 8u);  // level_003's pieces only
    EXPECT_TRUE(Game().IsCustomLevel());
}

// U4: a board with values out of range is refused and the level in play stays.
TEST_F(FaultsTest, ABoardWithBadValuesIsRefusedAndTheLevelStays) {
    const std::string bad[] = {
        R"({"content":{"level_data":{"items":[{"id":"orb","uid":"bad","color_id":99}]}}})",
        R"({"content":{"level_data":{"items":[{"id":"orb","uid":"bad","world_x":1e30}]}}})",
        R"({"content":{"level_data":{"items":[],"record":[{"from":[1,2]}]}}})",
        "not json",
    };
    for (const std::string& text : bad) {
        engine::Task<bool> opened = Game().OpenCustomBoard(text);
        ASSERT_TRUE(Await(opened));
        EXPECT_FALSE(opened.Result()) << text;
        EXPECT_FALSE(Game().IsCustomLevel());
        EXPECT_NE(engine::World::Current().Find("3-mirror"), nullptr) << "the level was closed";
    }
}

// A lost piece kind would make the writer fail: every shipped level is written back whole.
TEST_F(FaultsTest, EveryShippedLevelWritesBackToItsOwnItems) {
    for (const char* name : {"level_001", "level_002", "level_003", "level_021", "level_041"}) {
        engine::Task<bool> opened = Game().OpenCustomBoard(ShippedLevel(name));
        ASSERT_TRUE(Await(opened));
        engine::Json written = engine::Json::parse(Game().SerializeCurrentLevel());
        engine::Json shipped = engine::Json::parse(ShippedLevel(name))["content"];
        ASSERT_EQ(written["level_data"]["items"].size(), shipped["level_data"]["items"].size()) << name;
        for (size_t i = 0; i < shipped["level_data"]["items"].size(); ++i) {
            const auto& a = shipped["level_data"]["items"][i];
            const auto& b = written["level_data"]["items"][i];
            EXPECT_EQ(a["id"], b["id"]);
            EXPECT_EQ(a["uid"], b["uid"]);
            EXPECT_NEAR(a["world_x"].get<double>(), b["world_x"].get<double>(), 1e-5);
            EXPECT_NEAR(a["world_y"].get<double>(), b["world_y"].get<double>(), 1e-5);
            if (!a["color_id"].is_null()) {
                EXPECT_EQ(a["color_id"], b["color_id"]);
            }
        }
    }
}

} // namespace
} // namespace flowtest

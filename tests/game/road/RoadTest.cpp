// The whole road of the game on the program's own objects, in one process as one run: start-up
// through the bootstrap Z (every host a loopback server), level 1 of set 1 ready and interactive,
// its stored solution applied and won in that frame by the win test, the stars in the prefs
// store, the win screen asked for after the delay, continue, the end of a set (set won, the next
// unlocked, the completion event and screen), a restart, a skip with a reward of false and of
// true, a previous level, a chosen locked level refused, and the telemetry of it at the logging
// endpoint. A run is a process (its bootstrap, root state and services exist once), so this
// program holds this one test.
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include "game/board/LightCollector.h"
#include "game/flow/Game.h"
#include "game/flow/GameProgram.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/StandInScreens.h"
#include "game/flow/StarsSystem.h"

#include "framework/base/IGameSystem.h"
#include "framework/boot/GameCentral.h"
#include "framework/state/InfraState.h"
#include "framework/state/ZanticPrefs.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PrefsStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace roadtest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Solvane::StandInScreens;
using Zantic::Zanlib::LevelSetID;
using Zantic::Zanlib::ZanticPrefs;

fs::path RepoAssets() { return fs::path(SOLVANE_SOURCE_DIR) / "assets"; }

// The rewarded videos the player watches: each answer in turn (true when none is left).
class ScriptedRewards : public Zantic::Zanlib::IGameSystem {
public:
    engine::Task<bool> Game_Rewarded(const std::string& source) override {
        asked.push_back(source);
        bool r = answers.empty() ? true : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return engine::Task<bool>::FromResult(r);
    }
    std::vector<bool> answers;
    std::vector<std::string> asked;
};

class Road {
public:
    Road() {
        // The assets of this run: the shipped ones, with a map of two short sets and every host
        // pointing at the loopback server.
        const fs::path assets = dir_.Path() / "assets";
        fs::create_directories(assets / "resources");
        for (const char* shared : {"templates", "sounds", "levels", "scenes"})
            fs::create_directory_symlink(fs::absolute(RepoAssets() / shared), assets / shared);
        for (const auto& e : fs::directory_iterator(RepoAssets() / "resources"))
            fs::copy_file(e.path(), assets / "resources" / e.path().filename());
        Json config = Json::parse(std::ifstream(RepoAssets() / "resources" / "config.android"));
        config["level_map"] = "road";
        config["ads_enabled"] = false; // the rewards below are scripted; no ad system answers too
        std::ofstream(assets / "resources" / "config.android") << config.dump(2);
        std::ofstream(assets / "resources" / "level_sets.android") << R"({"road": {"sets": [
            {"name": "Alpha", "levels": ["json:level_001", "json:level_002"]},
            {"name": "Beta", "levels": ["json:level_021", "json:level_041", "json:level_003", "json:level_404"]}]}})";
        Json identity = Json::parse(std::ifstream(RepoAssets() / "identity.json"));
        for (auto it = identity["hosts"].begin(); it != identity["hosts"].end(); ++it) it.value() = server_.BaseUrl();
        std::ofstream(assets / "identity.json") << identity.dump(2);
        server_.Route("/", {200, R"({"cc":"US"})"});
        server_.Route("/solvane/config.android.json", {403, ""});
        server_.SetDefault({200, "{}"});
        setenv("SOLVANE_ASSETS", assets.c_str(), 1);

        engine::DataFolder::Init(dir_.Path() / "data");
        (void)engine::DataFolder::Ensure(engine::DataFolder::Root());
        EXPECT_TRUE(engine::PrefsStore::Main().Open(engine::DataFolder::PrefsFolder()).persistent);
        engine::Application::SetVersion("0.1.0");
        run_ = std::make_unique<Solvane::GameProgram>(Solvane::GameProgramOptions{.fixedDelta = 1.0 / 60.0});
        Zantic::Zanlib::GameCentral::Get()->Register(&rewards_);
    }

    // Frames until `done`; false after `limit` frames.
    bool Until(const std::function<bool()>& done, int limit = 1200) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            engine::Scheduler::Main().WaitForPosted(std::chrono::milliseconds(2));
            run_->Step();
        }
        return done();
    }
    bool Idle() { return Until([&] { return Game().TransitionsPending() == 0; }); }

    Solvane::Game& Game() { return *Solvane::Game::instance.Get(); }
    StandInScreens& Screens() { return *run_->Screens(); }
    int Level() { return Game().Loader()->LevelNum(); }
    int Set() { return Game().Loader()->LevelSetNum(); }
    LevelSetID SetId(int n) { return *Zantic::Zanlib::LevelMapManager::Instance->TryGetLevelSetByNum(n); }
    size_t Requests(const std::string& r) {
        size_t n = 0;
        for (const auto& x : Screens().Requests()) n += x == r;
        return n;
    }
    bool OrbsComplete() {
        for (auto* lc : engine::FindObjectsOfType<Solvane::LightCollector>())
            if (!lc->Manual && lc->State != Solvane::LightCollectorState::Complete) return false;
        return true;
    }
    // Events that reached the logging endpoint, by name.
    std::vector<Json> Events(const std::string& name) {
        std::vector<Json> out;
        for (const auto& r : server_.RequestsTo("/p1")) {
            if (r.method != "POST") continue;
            Json post = Json::parse(r.body, nullptr, false);
            if (!post.is_object()) continue;
            for (const Json& b : post["beacons"])
                if (b["event"] == name) out.push_back(Json::parse(b["data"].get<std::string>()));
        }
        return out;
    }

    testsupport::TempDir dir_;
    testsupport::LoopbackServer server_;
    ScriptedRewards rewards_;
    std::unique_ptr<Solvane::GameProgram> run_;
};

TEST(RoadTest, TheWholeRoadOnTheProgramsObjects) {
    engine::Log::SetEchoToStderr(false);
    Road road;
    Solvane::Game* game = nullptr;
    std::vector<int> setsCompleted;

    // ---- Start-up: level 1 of set 1, ready and interactive ----
    ASSERT_TRUE(road.Until([&] { return Solvane::Game::instance && road.Game().LevelIsReady(); }));
    game = &road.Game();
    game->OnLevelSetCompleted.Subscribe([&](LevelSetID s) { setsCompleted.push_back(s.Num); });
    EXPECT_EQ(road.Set(), 1);
    EXPECT_EQ(road.Level(), 1);
    EXPECT_TRUE(game->IsInteractive());
    EXPECT_FALSE(game->GetAllGameElements(false).empty());
    EXPECT_TRUE(Zantic::Zanlib::GameCentral::Get()->IsGameReady());

    // ---- The stored solution, won in the frame the orb fills ----
    ASSERT_TRUE(road.Screens().Solve());
    // After every frame the orbs are complete exactly when the level is won.
    bool completeWithoutWin = false;
    ASSERT_TRUE(road.Until([&] {
        completeWithoutWin = completeWithoutWin || (road.OrbsComplete() && !game->LevelWon());
        return game->LevelWon();
    }, 300));
    EXPECT_FALSE(completeWithoutWin);
    EXPECT_TRUE(road.OrbsComplete());
    EXPECT_EQ(ZanticPrefs::GetInt("stars.1.level_1", -1), 2);
    EXPECT_EQ(ZanticPrefs::GetInt("stars.1.level_2", -1), 0);
    EXPECT_EQ(Solvane::StarsSystem::Instance->TotalStarsCollected(), 2);

    // ---- The win screen after the delay, then continue ----
    EXPECT_EQ(road.Requests("ShowWinScreen"), 0u);
    ASSERT_TRUE(road.Until([&] { return road.Requests("ShowWinScreen") == 1; }, 90));
    road.Screens().Continue();
    ASSERT_TRUE(road.Idle());
    EXPECT_EQ(road.Level(), 2);
    EXPECT_TRUE(game->LevelIsReady());

    // ---- Across the end of the set ----
    ASSERT_TRUE(road.Screens().Solve());
    ASSERT_TRUE(road.Until([&] { return road.Requests("ShowWinScreen") == 2; }, 300));
    road.Screens().Continue();
    ASSERT_TRUE(road.Idle());
    EXPECT_EQ(road.Set(), 2);
    EXPECT_EQ(road.Level(), 1);
    EXPECT_EQ(setsCompleted, std::vector<int>{1});
    EXPECT_TRUE(Solvane::Game::GetLevelSetWon(road.SetId(1)));
    EXPECT_FALSE(Solvane::Game::IsLevelSetLocked(road.SetId(2)));
    EXPECT_EQ(road.Requests("ShowLevelSetCompleted"), 1u);
    EXPECT_FALSE(game->LevelIsReady());  // waits for the completion screen
    road.Screens().Continue();
    EXPECT_TRUE(game->LevelIsReady());

    // ---- A restart ----
    engine::Task<void> restart = game->RestartLevel();
    ASSERT_TRUE(road.Until([&] { return restart.IsCompleted(); }));
    EXPECT_EQ(road.Set(), 2);
    EXPECT_EQ(road.Level(), 1);
    EXPECT_TRUE(game->LevelIsReady());

    // ---- A skip: refused without the reward, taken with it ----
    road.rewards_.answers = {false, true};
    engine::Task<bool> noSkip = game->SkipLevelWithAd();
    ASSERT_TRUE(road.Until([&] { return noSkip.IsCompleted(); }));
    EXPECT_FALSE(noSkip.Result());
    EXPECT_EQ(road.Level(), 1);
    engine::Task<bool> skip = game->SkipLevelWithAd();
    ASSERT_TRUE(road.Until([&] { return skip.IsCompleted(); }));
    EXPECT_TRUE(skip.Result());
    EXPECT_EQ(road.Level(), 2);
    EXPECT_EQ(road.rewards_.asked, (std::vector<std::string>{"skip_level", "skip_level"}));

    // ---- The previous level ----
    game->LoadPrevLevel();
    ASSERT_TRUE(road.Idle());
    EXPECT_EQ(road.Level(), 1);
    EXPECT_TRUE(game->LevelIsReady());

    // ---- A chosen locked level is refused ----
    engine::Task<bool> locked = game->LoadSpecificLevel(3, road.SetId(2));
    ASSERT_TRUE(road.Until([&] { return locked.IsCompleted(); }));
    EXPECT_FALSE(locked.Result());
    EXPECT_EQ(road.Level(), 1);

    // ---- What reached the logging endpoint ----
    ASSERT_TRUE(road.Until([&] { return road.Events("level.skip").size() == 1; }, 600));
    EXPECT_EQ(road.Events("level.won").size(), 2u);
    EXPECT_GE(road.Events("level.next").size(), 3u);
    EXPECT_EQ(road.Events("level.restart").size(), 1u);
    std::vector<Json> results = road.Events("game.rewarded_result");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0]["rewardAchieved"], false);
    EXPECT_EQ(results[1]["rewardAchieved"], true);
    std::vector<Json> missing = road.Events("missing_level_files");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_NE(missing[0]["err"].get<std::string>().find("json:level_404"), std::string::npos);

    // ---- The orderly quit keeps the stars on disk ----
    road.run_->Quit("test");
    engine::PrefsStore::Main().Close();
    ASSERT_TRUE(engine::PrefsStore::Main().Open(engine::DataFolder::PrefsFolder()).persistent);
    EXPECT_EQ(ZanticPrefs::GetInt("stars.1.level_1", -1), 2);
    EXPECT_EQ(ZanticPrefs::GetInt("stars.1.level_2", -1), 3);
    EXPECT_FALSE(ZanticPrefs::GetBool("level_set_locked.2", true));
    engine::PrefsStore::Main().Close();
}

} // namespace
} // namespace roadtest

// FlowFixture.h: the game scene without the bootstrap: the prefs store in a temp folder, the root
// state, the life-cycle hub with a recording game system, the game's objects (loader, controller,
// stars, ranks, beams, the stand-in screens) and frames on a manual clock at 60 per second.
// The shipped resources serve unless a test gives its own level maps (`Maps`).
#pragma once

#include "engine/core/Application.h"
#include "tests/framework/boot/StartupTestSupport.h"
#include "tests/support/TempDir.h"

#include "game/board/BoardComponents.h"
#include "game/board/Config.h"
#include "game/board/GameState.h"
#include "game/board/GameView.h"
#include "game/board/LightCollector.h"
#include "game/flow/FrameMarkers.h"
#include "game/flow/Game.h"
#include "game/flow/GameScene.h"
#include "game/flow/Keyboard.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/StandInScreens.h"
#include "game/flow/StarsSystem.h"
#include "game/flow/Z.h"

#include "framework/analytics/BeaconSender.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/TimeUtils.h"
#include "framework/boot/GameCentral.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"
#include "framework/state/ZanticPrefs.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/AssetsFolder.h"
#include "engine/platform/NativeAlert.h"
#include "engine/platform/PrefsStore.h"
#include "engine/platform/Reachability.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace flowtest {

namespace fs = std::filesystem;
using Zantic::Zanlib::LevelSetID;
using Zantic::Zanlib::ZanticPrefs;

class FlowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::Reachability::Reset();
        engine::NativeAlert::Reset();
        ASSERT_TRUE(engine::PrefsStore::Main().Open(dir_.Path() / "prefs").persistent);
        fs::create_directories(dir_.Path() / "data");
        Zantic::Zanlib::StorageUtils::SetDataPath(dir_.Path() / "data");
        Zantic::Zanlib::TimeUtils::ResetForTests();
        Zantic::Zanlib::TimeUtils::InitOnMainThread();
        Zantic::Zanlib::AsyncUtils::InitOnMainThread();
        Zantic::Zanlib::BeaconSender::ResetForTests();
        Solvane::ResetGameConf();
        if (!maps_.is_null()) UseMaps();
        Configure(Solvane::GameConf());
        state_ = std::make_unique<Solvane::State>();
        Solvane::Z::State = state_.get();
        engine::EngineConfig config;
        config.clock = std::make_shared<engine::ManualClock>(0.0, 1'700'000'000'000);
        config.fixedDelta = 1.0 / 60.0;
        engine_ = std::make_unique<engine::Engine>(config);
        Solvane::RegisterGameComponents();
        engine::SceneLoader::BuildScene("Start", [&](engine::Scene& scene) {
            engine::World& world = engine::World::Current();
            world.CreateObject("GameCentral", nullptr, &scene).AddComponent<Zantic::Zanlib::GameCentral>();
            engine::SceneObject& game = world.CreateObject("Game", nullptr, &scene);
            world.CreateObject("FrameStart", &game).AddComponent<Solvane::FrameStart>();
            Solvane::BuildGameObjects(world, game);
            world.CreateObject("FrameEnd", &game).AddComponent<Solvane::FrameEnd>();
        });
        Hub().Register(&system_);
        if (startGame_) {
            ASSERT_TRUE(PumpUntil([&] { return Game().LevelIsReady(); })) << "the first level never became ready";
        }
    }

    void TearDown() override {
        engine_.reset();
        Solvane::Z::State = nullptr;
        state_.reset();
        Solvane::Keyboard::EndFrame();
        Solvane::LevelLoader::SetScenesFolder(std::nullopt);
        Zantic::Zanlib::TextResources::SetRoot(engine::AssetsFolder::Path("resources"));
        Solvane::ResetGameConf();
        engine::PrefsStore::Main().Close();
        engine::NativeAlert::Reset();
        engine::Reachability::Reset();
        engine::Scheduler::Main().Reset();
        engine::Log::SetEchoToStderr(true);
    }

    // Per test: configuration before the scene exists.
    virtual void Configure(Solvane::Config& conf) { (void)conf; }

    // ---- Level maps of a test: a resource folder with the shipped files and these maps ----
    void UseMaps() {
        const fs::path root = dir_.Path() / "resources";
        fs::create_directories(root);
        for (const auto& entry : fs::directory_iterator(engine::AssetsFolder::Path("resources")))
            if (entry.is_regular_file()) fs::copy_file(entry.path(), root / entry.path().filename());
        std::ofstream(root / "level_sets.android") << maps_.dump(2);
        Zantic::Zanlib::TextResources::SetRoot(root);
        Solvane::GameConf().level_map = maps_.begin().key();
    }

    // ---- Frames ----
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine_->Step();
            Solvane::Keyboard::EndFrame();
        }
    }
    // Frames until `done` (waiting briefly for workers between frames); false after `limit` frames.
    bool PumpUntil(const std::function<bool()>& done, int limit = 1200) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            engine::Scheduler::Main().WaitForPosted(std::chrono::milliseconds(2));
            Step();
        }
        return done();
    }
    // Frames until the task completes.
    template <typename T> bool Await(const engine::Task<T>& task, int limit = 1200) {
        return PumpUntil([&] { return task.IsCompleted(); }, limit);
    }

    // ---- Reads ----
    Solvane::Game& Game() { return *Solvane::Game::instance.Get(); }
    Solvane::LevelLoader& Loader() { return *Game().Loader(); }
    Solvane::StandInScreens& Screens() { return *engine::FindObjectOfType<Solvane::StandInScreens>(true); }
    Zantic::Zanlib::GameCentral& Hub() { return *Zantic::Zanlib::GameCentral::Get(); }
    Solvane::StarsSystem& Stars() { return *Solvane::StarsSystem::Instance.Get(); }
    int LevelNum() { return Loader().LevelNum(); }
    int SetNum() { return Loader().LevelSetNum(); }
    // How often the screens were asked for `request`.
    size_t Requests(const std::string& request) {
        size_t n = 0;
        for (const auto& r : Screens().Requests()) n += r == request;
        return n;
    }
    size_t Calls(const std::string& call) {
        size_t n = 0;
        for (const auto& c : log_) n += c == "sys:" + call;
        return n;
    }
    // Every collector of the board is complete.
    bool AllOrbsComplete() {
        bool any = false;
        for (auto* lc : engine::FindObjectsOfType<Solvane::LightCollector>())
            if (!lc->Manual) {
                any = true;
                if (lc->State != Solvane::LightCollectorState::Complete) return false;
            }
        return any;
    }
    // Solves the level in play by its stored solution and runs frames until the win.
    bool SolveAndWin() {
        if (!Screens().Solve()) return false;
        return PumpUntil([&] { return Game().LevelWon(); }, 600);
    }
    // Wins, waits for the win screen, continues, and waits for the next level (or screen).
    bool WinAndContinue() {
        if (!SolveAndWin()) return false;
        if (!PumpUntil([&] { return Screens().Current() == Solvane::StandInScreens::Shown::Win; }, 200)) return false;
        Screens().Continue();
        return PumpUntil([&] { return Game().TransitionsPending() == 0; });
    }

    testsupport::TempDir dir_;
    std::unique_ptr<Solvane::State> state_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::string> log_;
    startuptest::RecordingSystem system_{"sys", log_};
    bool startGame_ = true;                         // wait for the first level in SetUp
    nlohmann::ordered_json maps_;                  // the test's level maps (null: shipped)
};

} // namespace flowtest

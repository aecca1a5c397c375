// ConsoleOverLevelTest.cpp: the developers' console over a level of the running game, drawn
// offscreen through the real renderer and GUI: the game controller's five operations in the
// "applicative" group (unlocking every level, videos for "admin" past the ad policy, the rating
// request closing the console first), the root state's
// panel with a value typed into it reaching the state, and the picture of it all. With
// SOLVANE_SCREENSHOT_DIR set the picture is also written there as admin_console.png (the one in
// docs/ was made so). A run is a process, so this program holds this one test.
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include "game/board/GameState.h"
#include "game/flow/Game.h"
#include "game/flow/GameProgram.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/Z.h"
#include "game/look/LevelView.h"

#include "framework/admin/AdminCanvas.h"
#include "framework/admin/AdminConsoleHost.h"
#include "framework/ads/IAdsFacade.h"
#include "framework/state/InfraState.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PrefsStore.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Zantic::Zanlib::AdminCanvas;
using Zantic::Zanlib::Rect;

constexpr int kW = 540, kH = 960;

// The ad facade as the console's operations reach it: the videos asked for.
struct RecordingAds : Zantic::Zanlib::NoAdSource {
    std::vector<std::string> shows;
    engine::Task<bool> ShowVideo(Zantic::Zanlib::AdType type, std::string source, bool bypass) override {
        shows.push_back(std::to_string(int(type)) + ":" + source + (bypass ? ":bypass" : ""));
        return engine::Task<bool>::FromResult(false);
    }
};

// The console's segment whose button or label reads `text` is found by walking the tree: the
// ButtonSegments of the "applicative" group are plain segments, so these look them up by order.
Rect CentreOf(const Zantic::Zanlib::SegmentPtr& seg) { return seg->GetRect(); }

TEST(ConsoleOverLevel, TheGamesOperationsAndTheStatePanelOverALevel) {
    engine::Log::SetEchoToStderr(false);
    testsupport::TempDir dir;
    testsupport::LoopbackServer server;
    const fs::path repo = fs::path(SOLVANE_SOURCE_DIR) / "assets";
    const fs::path assets = dir.Path() / "assets";
    fs::create_directories(assets);
    for (const auto& e : fs::directory_iterator(repo))
        if (e.path().filename() != "identity.json") fs::create_directory_symlink(fs::absolute(e.path()), assets / e.path().filename());
    nlohmann::ordered_json identity = nlohmann::ordered_json::parse(std::ifstream(repo / "identity.json"));
    for (auto it = identity["hosts"].begin(); it != identity["hosts"].end(); ++it) it.value() = server.BaseUrl();
    std::ofstream(assets / "identity.json") << identity.dump(2);
    server.SetDefault({200, "{}"});
    setenv("SOLVANE_ASSETS", assets.c_str(), 1);
    engine::DataFolder::Init(dir.Path() / "data");
    (void)engine::DataFolder::Ensure(engine::DataFolder::Root());
    ASSERT_TRUE(engine::PrefsStore::Main().Open(engine::DataFolder::PrefsFolder()).persistent);
    engine::Application::SetVersion("0.1.0");

    RecordingAds ads;
    Zantic::Zanlib::AdsFacade::Install(&ads);
    auto [renderer, error] = engine::Renderer::CreateOffscreen(kW, kH);
    ASSERT_TRUE(renderer) << error;
    Solvane::GameProgram run({.fixedDelta = 1.0 / 60.0});
    Zantic::Zanlib::AdminConsoleHost console;
    auto frame = [&, &screen = renderer] {  // clang 14 cannot capture a structured binding
        engine::Scheduler::Main().WaitForPosted(std::chrono::milliseconds(1));
        run.Step();
        Solvane::RenderLevelScene(*screen, run.GetEngine().GetWorld());
        console.Frame(*screen, 1.0f / 60);
    };
    auto until = [&](const std::function<bool()>& done, int limit = 1500) {
        for (int i = 0; i < limit && !done(); ++i) frame();
        return done();
    };
    auto click = [&](float x, float y) {
        console.Gui().MouseMove(x, y);
        console.Gui().MouseButton(0, true);
        console.Gui().MouseButton(0, false);
        for (int i = 0; i < 4; ++i) frame();
    };
    ASSERT_TRUE(until([] { return Solvane::Game::instance && Solvane::Game::instance->LevelIsReady(); }));
    for (int i = 0; i < 90; ++i) frame();  // let the beams reach their orbs

    AdminCanvas* canvas = AdminCanvas::Get();
    ASSERT_TRUE(canvas);
    canvas->SetMainPanelActive(true);
    frame();
    // The controller's operations, built at the first opening in its declaration order.
    auto applicative = canvas->ApplicativeSeg()->Children();
    ASSERT_EQ(applicative.size(), 5u);
    EXPECT_EQ(canvas->InfraSeg()->Children().size(), 4u);  // the console's row, Config, State, logs

    // "Execute Game.UnlockAllLevels()": the first of them.
    Solvane::Game& game = *Solvane::Game::instance.Get();
    const auto lastSet = *Zantic::Zanlib::LevelMapManager::Instance->TryGetLevelSetByNum(
        Zantic::Zanlib::LevelMapManager::Instance->AllLevelSetIDs().size());
    const int lastLevel = Zantic::Zanlib::LevelMapManager::Instance->GetNumLevelsInSet(lastSet);
    EXPECT_FALSE(game.IsLevelUnlocked(lastLevel, lastSet));
    Rect r = CentreOf(applicative[0]);
    click(r.x + r.width / 2, r.y + r.height / 2);
    EXPECT_TRUE(game.IsLevelUnlocked(lastLevel, lastSet));
    // "Execute Game.ShowInterstitial()" and "Execute Game.ShowRewarded()": videos for "admin"
    // past the policy's safeguards.
    for (int i : {1, 2}) {
        Rect b = CentreOf(applicative[size_t(i)]);
        click(b.x + b.width / 2, b.y + b.height / 2);
    }
    EXPECT_EQ(ads.shows, (std::vector<std::string>{"2:admin:bypass", "3:admin:bypass"}));
    // "Execute Game.RequestRatingIfNeededOur()" closes the console before asking.
    Rect rating = CentreOf(applicative[3]);
    click(rating.x + rating.width / 2, rating.y + rating.height / 2);
    EXPECT_FALSE(canvas->IsMainPanelActive());
    canvas->SetMainPanelActive(true);
    frame();

    // "Show State" (the third infra row): the root state's panel; win_delay is its 14th row.
    Rect state = CentreOf(canvas->InfraSeg()->Children()[2]);
    click(state.x + state.width / 2, state.y + state.height / 2);
    ASSERT_EQ(canvas->ModalsStack().size(), 1u);
    auto panel = canvas->ModalsStack().back();
    ASSERT_GE(panel->Children().size(), 14u);
    Rect winDelay = panel->Children()[13]->GetRect();
    click(winDelay.x + winDelay.width * 0.75f, winDelay.y + winDelay.height / 2);
    // Select-all as a keyboard sends it: the modifier goes down first and up last.
    console.Gui().Key(224 /* SDL_SCANCODE_LCTRL */, true);
    console.Gui().Key(4 /* SDL_SCANCODE_A */, true);
    frame();
    console.Gui().Key(4, false);
    console.Gui().Key(224, false);
    frame();
    console.Gui().Text("1.75");
    for (int i = 0; i < 4; ++i) frame();
    auto* root = dynamic_cast<Solvane::State*>(Zantic::Zanlib::StateBase::GetRootState());
    ASSERT_TRUE(root);
    EXPECT_FLOAT_EQ(root->WinDelay.Value(), 1.75f);
    EXPECT_EQ(engine::PrefsStore::Main().GetFloat("game.win_delay"), 1.75f);

    // The picture: the bar's grey buttons at the top, the panel's light background, and the
    // level's dark board showing through below its rows.
    console.Gui().MouseMove(-100, -100);
    for (int i = 0; i < 3; ++i) frame();
    engine::Image shot = renderer->ReadPixels();
    const engine::Rgba8 bar = shot.At(20, 20);
    EXPECT_NEAR(bar.r, 204, 12);  // ButtonStyle (0.8, 0.8, 0.8)
    EXPECT_NEAR(bar.g, 204, 12);
    size_t text = 0;
    for (int y = 100; y < 400; ++y)
        for (int x = 30; x < 270; ++x) text += shot.At(x, y).r < 100 ? 1 : 0;
    EXPECT_GT(text, 200u);  // the labels' dark text
    if (const char* out = std::getenv("SOLVANE_SCREENSHOT_DIR"); out && *out) {
        EXPECT_TRUE(engine::SavePng(shot, (fs::path(out) / "admin_console.png").string()).ok);
    }

    canvas->SetMainPanelActive(false);
    run.Quit("test");
    Zantic::Zanlib::AdsFacade::Install(nullptr);
    engine::PrefsStore::Main().Close();
    unsetenv("SOLVANE_ASSETS");
}

} // namespace

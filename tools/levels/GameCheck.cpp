/*
 * Runs the real game frame by frame and judges a level by the game's own win test. The constructor
 * builds the scene and pumps frames until the game is ready, and the checks rely on that. Check
 * and CheckNamed differ only in the task that opens the level; Prove then drives that task, the
 * settling, the solution and the count to the win. The settings, the state pointer, the scheduler
 * and the log switch are shared by the whole process, so the destructor takes them down in a fixed
 * order.
 */
#include "tools/levels/GameCheck.h"

#include "game/board/Config.h"
#include "game/board/GameState.h"
#include "game/flow/FrameMarkers.h"
#include "game/flow/Game.h"
#include "game/flow/GameScene.h"
#include "game/flow/Keyboard.h"
#include "game/flow/Z.h"
#include "game/look/Star.h"

#include "framework/analytics/BeaconSender.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/TimeUtils.h"
#include "framework/boot/GameCentral.h"
#include "framework/state/StorageUtils.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace levels {

namespace fs = std::filesystem;

namespace {

// Dereferences the instance unchecked, so it may be called only once the scene holds a Game; the
// constructor's wait tests the pointer first.
Solvane::Game& TheGame() { return *Solvane::Game::instance.Get(); }

fs::path MakeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "solvane-levels-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so afterwards `pattern` is the name of
    // the folder it made.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

} // namespace

GameCheck::GameCheck() : dir_(MakeTempDir()) {
    engine::Log::SetEchoToStderr(false);
    fs::create_directories(dir_ / "data");
    // Set before the state and the scene exist, so that nothing they do runs against another data
    // folder.
    Zantic::Zanlib::StorageUtils::SetDataPath(dir_ / "data");
    Zantic::Zanlib::TimeUtils::InitOnMainThread();
    Zantic::Zanlib::AsyncUtils::InitOnMainThread();
    Solvane::ResetGameConf();
    state_ = std::make_unique<Solvane::State>();
    Solvane::Z::State = state_.get();
    // A player who saw both gesture demonstrations on some other level: none runs here, so no
    // demonstration moves a piece while a board is checked.
    state_->MoveTutLevel = kSeenDemonstrationsLevel;
    state_->RotateTutLevel = kSeenDemonstrationsLevel;
    engine::EngineConfig config;
    config.clock = std::make_shared<engine::ManualClock>(0.0, 1'700'000'000'000);
    config.fixedDelta = 1.0 / 60.0;
    engine_ = std::make_unique<engine::Engine>(config);
    Solvane::RegisterGameComponents();
    engine::SceneLoader::BuildScene("Start", [&](engine::Scene& scene) {
        engine::World& world = engine::World::Current();
        world.CreateObject("GameCentral", nullptr, &scene).AddComponent<Zantic::Zanlib::GameCentral>();
        engine::SceneObject& game = world.CreateObject("Game", nullptr, &scene);
        // The markers are created before and after the game's own objects, so they bracket them in
        // creation order.
        world.CreateObject("FrameStart", &game).AddComponent<Solvane::FrameStart>();
        Solvane::BuildGameObjects(world, game);
        world.CreateObject("FrameEnd", &game).AddComponent<Solvane::FrameEnd>();
    });
    if (!PumpUntil([] { return Solvane::Game::instance.Get() && TheGame().LevelIsReady(); }, 1200))
        throw std::runtime_error("the game never became ready");
}

GameCheck::~GameCheck() {
    // The engine goes first, while the state its scene uses is still alive; the global pointer is
    // cleared before the state it points to is freed.
    engine_.reset();
    Solvane::Z::State = nullptr;
    state_.reset();
    Solvane::Keyboard::EndFrame();
    Solvane::ResetGameConf();
    engine::Scheduler::Main().Reset();
    std::error_code ec;
    // The error_code form does not throw on a file system error, which a destructor could not let
    // out.
    fs::remove_all(dir_, ec);
    engine::Log::SetEchoToStderr(true);
}

void GameCheck::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine_->Step();
        Solvane::Keyboard::EndFrame();
    }
}

// Tests `done` before each frame and once more after the last, so success on the final frame still
// counts. Game time moves only by Step; the wait of up to a millisecond gives work on other
// threads some real time to post its results.
bool GameCheck::PumpUntil(bool (*done)(), int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        engine::Scheduler::Main().WaitForPosted(std::chrono::milliseconds(1));
        Step(1);
    }
    return done();
}

CheckResult GameCheck::Check(const std::string& levelFile, const std::string& solution) {
    return Prove(TheGame().OpenCustomBoard(levelFile), solution);
}

CheckResult GameCheck::CheckNamed(const std::string& levelName, const std::string& solution) {
    return Prove(TheGame().LoadLevelByName(levelName), solution);
}

CheckResult GameCheck::Prove(engine::Task<bool> open, const std::string& solution) {
    CheckResult r;
    // PumpUntil takes a plain function pointer, so the lambda cannot capture `open`; this pointer
    // carries it and is set anew on each call.
    static engine::Task<bool>* opening = nullptr;
    opening = &open;
    // Result is read only when the pump reports completion, because the left side of the || is
    // tested first.
    if (!PumpUntil([] { return opening->IsCompleted(); }, 1200) || !open.Result()) {
        r.problem = "the level does not load";
        return r;
    }
    Step(kSettleFrames);
    if (TheGame().LevelWon()) {
        r.problem = "won at its start";
        return r;
    }
    try {
        TheGame().ApplySolution(solution);
    } catch (const std::exception& e) {
        r.problem = std::string("the solution cannot be read: ") + e.what();
        return r;
    }
    // The win is tested before each step, so framesToWin is the number of frames actually run: 0
    // if applying the solution wins at once, at most 300, which is five seconds at 60 frames per
    // second.
    for (; r.framesToWin < kWinFrames && !TheGame().LevelWon(); ++r.framesToWin) Step(1);
    // The stars of the level, under the board root or in the level scene.
    for (Solvane::Star* s : engine::FindObjectsOfType<Solvane::Star>(true)) {
        ++r.stars;
        r.starsLit += s->State();
    }
    // Tested after the count, so a result that fails here still reports its stars.
    if (!TheGame().LevelWon()) {
        r.problem = "not won by its solution";
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace levels

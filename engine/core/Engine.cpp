/*
 * Sets up one run, drives its frames and takes it down again. The constructor puts the clock and
 * world into process-wide slots before it runs any hook, and the destructor empties those slots.
 * Start-up hooks live outside every Engine, so they carry over from run to run, and one for the
 * earliest stage must be added before construction. After a quit, Step does nothing, but the world
 * and its objects stay until the destructor.
 */
#include "engine/core/Engine.h"

#include "engine/async/Assert.h"
#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
Engine* gCurrent = nullptr;

struct StartupHooks {
    std::vector<std::function<void()>> earliest;
    std::vector<std::function<void()>> beforeFirstScene;
};
// A function-local static is built on first use, so hooks can be added from other static
// initialisers whatever their order.
StartupHooks& Hooks() {
    static StartupHooks h;
    return h;
}
} // namespace

// ---- Life of the engine ----

Engine::Engine(EngineConfig config)
    : config_(config), clock_(config.clock ? config.clock : std::make_shared<SystemClock>()),
      world_(std::make_unique<World>()) {
    ENGINE_ASSERT_MAIN_THREAD();
    gCurrent = this;
    Time::InstallClock(clock_);
    World::SetCurrent(world_.get());
    lastFrameClock_ = clock_->MonotonicSeconds();
    if (!MainThread::IsInitialized()) MainThread::Init();
    SetUnobservedExceptionHandler([](std::exception_ptr error) {
        Log::Error("Unobserved task exception: " + DescribeException(error));
    });
    Application::ClearQuitRequest();
    Application::SetPlaying(true);
    SceneLoader::ResetFirstLoad();
    SceneLoader::BeforeFirstSceneLoad().Clear();
    // The callback captures this, so the destructor has to clear the event before the Engine is
    // gone.
    SceneLoader::BeforeFirstSceneLoad().Subscribe([this] { RunStage(StartupStage::BeforeFirstScene); });
    RunStage(StartupStage::Earliest);
}

Engine::~Engine() {
    world_.reset();  // objects get OnDisable/OnDestroy while the engine is still installed
    World::SetCurrent(nullptr);
    SceneLoader::BeforeFirstSceneLoad().Clear();
    SetUnobservedExceptionHandler({});
    // Pending continuations and timers belong to this run and its clock; a later Engine starts clean.
    Scheduler::Main().Reset();
    Application::SetPlaying(false);
    Time::InstallClock(nullptr);
    // Leaves the pointer alone if it already names another Engine.
    if (gCurrent == this) gCurrent = nullptr;
}

Engine* Engine::Current() { return gCurrent; }

void Engine::AddStartupHook(StartupStage stage, std::function<void()> hook) {
    auto& h = Hooks();
    (stage == StartupStage::Earliest ? h.earliest : h.beforeFirstScene).push_back(std::move(hook));
}

void Engine::ClearStartupHooks() {
    Hooks().earliest.clear();
    Hooks().beforeFirstScene.clear();
}

void Engine::RunStage(StartupStage stage) {
    if (stage == StartupStage::BeforeFirstScene) {
        if (beforeFirstSceneDone_) return;
        // Both the scene loader's event and the first Step lead here. The flag is set before the
        // hooks run, so a hook that triggers this stage again returns at once.
        beforeFirstSceneDone_ = true;
    }
    // A copy, because a hook may register another and make the vector reallocate; one added to the
    // stage now running waits for the next Engine.
    auto hooks = stage == StartupStage::Earliest ? Hooks().earliest : Hooks().beforeFirstScene;
    for (auto& hook : hooks) {
        try {
            hook();
        } catch (const std::exception& e) {
            // A hook that throws a standard exception is logged and the remaining hooks still run.
            Log::Write(LogType::Exception, std::string("start-up hook: ") + e.what());
        }
    }
}

// ---- The frame ----

void Engine::Step() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (quit_) return;
    RunStage(StartupStage::BeforeFirstScene);

    // Stepped tests then see real-time delays and Unix stamps move with the frames.
    if (config_.fixedDelta > 0 && config_.advanceManualClock)
        if (auto* manual = dynamic_cast<ManualClock*>(clock_.get())) manual->Advance(config_.fixedDelta);
    // Read after the manual clock has moved, so this frame's time already includes its own delta.
    double now = clock_->MonotonicSeconds();
    // With the default limit a 2-second stall counts as a third of a second, and a clock that
    // steps back counts as 0. A fixed delta bypasses this value.
    double measured = std::clamp(now - lastFrameClock_, 0.0, config_.maxDelta);
    lastFrameClock_ = now;
    float unscaled = static_cast<float>(config_.fixedDelta > 0 ? config_.fixedDelta : measured);
    float scaled = Time::BeginFrame(unscaled);

    if (inputHook_) inputHook_();
    // Continuations run before the component steps, so this frame's Update sees what they changed.
    Scheduler::Main().RunFrame(FrameTime{static_cast<uint64_t>(Time::FrameCount()), Time::RealtimeSinceStartup(),
                                         Time::TimeSinceStart(), Time::TimeScale()});
    world_->RunStarts();
    world_->RunUpdate();
    world_->RunLateUpdate();
    TweenManager::Instance().Update(scaled, unscaled);
    world_->RunPreRender();
    if (renderHook_) renderHook_();
    world_->RunPostRender();
    world_->RunEndOfFrame();

    // Checked last, so a frame in which quitting is requested still finishes all its steps.
    if (Application::QuitRequested()) Quit();
}

void Engine::RunFrames(int frames) {
    ENGINE_ASSERT_MAIN_THREAD();
    for (int i = 0; i < frames && !quit_; ++i) Step();
}

void Engine::NotifyFocus(bool focused) {
    ENGINE_ASSERT_MAIN_THREAD();
    world_->NotifyFocus(focused);
}
void Engine::NotifyPause(bool paused) {
    ENGINE_ASSERT_MAIN_THREAD();
    world_->NotifyPause(paused);
}

void Engine::Quit() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (quit_) return;
    // Set before the callbacks, so a component that calls Quit from OnApplicationQuit does not
    // start a second round. The playing flag drops only after they have run.
    quit_ = true;
    world_->NotifyQuit();
    Application::SetPlaying(false);
}

} // namespace engine

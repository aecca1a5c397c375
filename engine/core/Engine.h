// Engine.h: the frame loop. One Step() runs one frame:
//   time      Time values for the frame (measured from the clock, or the fixed delta)
//   input     the input hook
//   tasks     the async scheduler's frame drain (posted continuations, due delays)
//   start     Start of components enabled since the last frame
//   update    Update, by script order
//   late      LateUpdate
//   tweens    the tween manager, with the scaled and unscaled delta
//   render    OnPreRender, the render hook, OnPostRender
//   end       OnEndOfFrame, then the deferred destroys; a quit request ends the run here
// Constructing an Engine installs its clock into Time, its World as the current one, and the
// unobserved-task-exception handler (writing to Log::Error), and runs the earliest start-up hooks;
// the "before first scene" hooks run just before the first scene load (or the first frame).
// Destroying it destroys every object (with callbacks) and clears the main scheduler's pending
// work and timers, which belong to that run's clock.
// Main thread only; one Engine at a time.
#pragma once

#include "engine/core/Clock.h"
#include "engine/core/World.h"

#include <functional>
#include <memory>

namespace engine {

enum class StartupStage {
    Earliest,          // before anything else, when the Engine is made
    BeforeFirstScene,  // just before the first scene loads
};

struct EngineConfig {
    std::shared_ptr<Clock> clock;   // null: the system clock
    double fixedDelta = 0.0;        // > 0: every frame lasts exactly this many seconds
    double maxDelta = 1.0 / 3.0;    // a measured frame longer than this counts as this long
    bool advanceManualClock = true; // with a fixed delta, a ManualClock moves by it each frame
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine, or null.
    static Engine* Current();

    // Runs one frame.
    void Step();
    // Runs `frames` frames, stopping early when the run has quit.
    void RunFrames(int frames);
    // Frame length from now on (0: measured from the clock).
    void SetFixedDelta(double seconds) { config_.fixedDelta = seconds > 0 ? seconds : 0; }

    // Platform notices, forwarded to every live component.
    void NotifyFocus(bool focused);
    void NotifyPause(bool paused);
    // Ends the run: OnApplicationQuit to every awoken component, then isPlaying is false.
    // Runs once; later calls do nothing.
    void Quit();
    bool HasQuit() const { return quit_; }

    World& GetWorld() { return *world_; }
    Clock& GetClock() { return *clock_; }

    // Called at the input step of each frame (the input module hooks in here).
    void SetInputHook(std::function<void()> hook) { inputHook_ = std::move(hook); }
    // Called between OnPreRender and OnPostRender (the renderer hooks in here).
    void SetRenderHook(std::function<void()> hook) { renderHook_ = std::move(hook); }

    // Registers a start-up callback; it runs at that stage of every Engine made afterwards.
    static void AddStartupHook(StartupStage stage, std::function<void()> hook);
    // Forgets every start-up hook (tests).
    static void ClearStartupHooks();

private:
    void RunStage(StartupStage stage);

    EngineConfig config_;                   // frame timing
    std::shared_ptr<Clock> clock_;          // never null
    std::unique_ptr<World> world_;          // the scenes of this run
    double lastFrameClock_ = 0;             // clock reading at the previous frame
    bool beforeFirstSceneDone_ = false;     // the second start-up stage has run
    bool quit_ = false;                     // Quit has run
    std::function<void()> inputHook_;       // input step
    std::function<void()> renderHook_;      // render step
};

} // namespace engine

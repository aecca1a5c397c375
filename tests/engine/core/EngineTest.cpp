// The frame loop: time across frames, the clock, the task scheduler's place, start-up hooks.
#include "tests/engine/core/CoreTestSupport.h"

#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include <gmock/gmock.h>

#include <thread>

using namespace engine;
using namespace coretest;
using ::testing::ElementsAre;

namespace {

class EngineTest : public CoreTest {};

// A float, while the fixture gives the engine the double 1.0 / 60.0, so comparisons allow for
// rounding.
constexpr float kDt = 1.0f / 60.0f;

// ---- Time ----

TEST_F(EngineTest, FixedDeltaAndTimeScaleAcrossFrames) {
    EXPECT_EQ(Time::FrameCount(), 0);
    engine_->RunFrames(3);
    EXPECT_EQ(Time::FrameCount(), 3);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), kDt);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), kDt);
    EXPECT_NEAR(Time::TimeSinceStart(), 3 * kDt, 1e-6);

    Time::SetTimeScale(0.5f);
    engine_->RunFrames(2);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), kDt * 0.5f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), kDt);
    // Three frames at full scale and two at half make 3 + 2 * 0.5 = 4 frame lengths of game time,
    // against 5 unscaled.
    EXPECT_NEAR(Time::TimeSinceStart(), 4 * kDt, 1e-6);
    EXPECT_NEAR(Time::UnscaledTime(), 5 * kDt, 1e-6);

    Time::SetTimeScale(0);
    // At scale zero the frame still runs, but game time stays at 4 frame lengths.
    engine_->Step();
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_NEAR(Time::TimeSinceStart(), 4 * kDt, 1e-6);

    Time::SetTimeScale(-2);  // a negative scale would run game time backwards
    EXPECT_EQ(Time::TimeScale(), 0.0f);
}

TEST_F(EngineTest, MeasuredDeltaComesFromTheClockAndLongFramesAreCapped) {
    // A fixed delta of zero switches the engine to measuring each frame on the clock.
    engine_->SetFixedDelta(0);
    clock_->Advance(0.1);
    engine_->Step();
    EXPECT_NEAR(Time::UnscaledDeltaTime(), 0.1, 1e-6);
    // The clock has not moved since the last frame, so the measured delta is zero and not a repeat
    // of 0.1.
    engine_->Step();
    EXPECT_EQ(Time::UnscaledDeltaTime(), 0.0f);
    clock_->Advance(30);  // a stall: the frame counts as the cap, not as 30 seconds
    engine_->Step();
    EXPECT_NEAR(Time::UnscaledDeltaTime(), 1.0 / 3.0, 1e-6);
    // The cap applies to the frame's delta only. Real time keeps the whole stall: 0.1 + 30 = 30.1.
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 30.1, 1e-9);
}

TEST_F(EngineTest, RealtimeIsMonotonicAndReadableFromAnyThreadWhileUnixTimeIsTheWallClock) {
    clock_->Advance(2.5);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 2.5, 1e-9);  // no frame needed
    int64_t unix0 = Time::UnixMs();
    clock_->SetUnixMs(unix0 - 3'600'000);  // the user sets the clock back an hour
    EXPECT_EQ(Time::UnixMs(), unix0 - 3'600'000);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 2.5, 1e-9);

    // Starts at a value the clock cannot give, so a thread that wrote nothing would fail the
    // check. The join below makes reading these plain variables valid.
    double fromThread = -1;
    int64_t unixFromThread = 0;
    std::thread t([&] {
        fromThread = Time::RealtimeSinceStartup();
        unixFromThread = Time::UnixMs();
    });
    t.join();
    EXPECT_NEAR(fromThread, 2.5, 1e-9);
    EXPECT_EQ(unixFromThread, unix0 - 3'600'000);
}

TEST_F(EngineTest, FixedFramesMoveAManualClockSoRealTimeDelaysComplete) {
    int64_t unix0 = Time::UnixMs();
    // 500 ms is 30 frames at 60 per second: after 10 frames (167 ms) the delay is pending, after
    // 60 (one second) it is done.
    Task<void> delay = DelayRealtime(500);
    engine_->RunFrames(10);
    EXPECT_FALSE(delay.IsCompleted());
    engine_->RunFrames(50);
    EXPECT_TRUE(delay.IsCompleted());
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.0, 1e-9);
    // A frame is 16.67 ms. Rounding each one to 17 would give 1020 after 60 frames, so the
    // fractions have to be carried over.
    EXPECT_EQ(Time::UnixMs(), unix0 + 1000);  // no rounding drift over many small steps
}

// ---- Order within a frame ----

Task<void> ResumeNextFrame() {
    co_await Yield();
    Journal().push_back("task:resumed");
}

TEST_F(EngineTest, TaskContinuationsRunAfterInputAndBeforeStartAndUpdate) {
    engine_->SetInputHook([] { Journal().push_back("input"); });
    engine_->SetRenderHook([] { Journal().push_back("render"); });
    Task<void> task = ResumeNextFrame();
    SceneObject::Create("A").AddComponent<Probe>("a");
    // The probe's Awake and OnEnable have already run by now; clearing the journal leaves only the
    // steps of the frame itself.
    Journal().clear();
    engine_->Step();
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_THAT(Journal(), ElementsAre("input", "task:resumed", "a:Start", "a:Update", "a:LateUpdate", "render",
                                       "a:OnEndOfFrame"));
}

TEST_F(EngineTest, TweensMoveAfterLateUpdateOnScaledOrUnscaledTime) {
    float scaled = 0, unscaled = 0, seenInLateUpdate = -1;
    Tweens::To(&scaled, 1.0f, 1.0f).SetEase(Ease::Linear);
    // SetUpdate(true) puts this tween on unscaled time, so the time scale set below does not slow
    // it down.
    Tweens::To(&unscaled, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    auto& p = SceneObject::Create("A").AddComponent<Probe>("a");
    // Keeps the value as it stands during Update, to compare with the value at the end of the same
    // frame.
    p.onUpdate = [&](Probe&) { seenInLateUpdate = scaled; };
    Time::SetTimeScale(0.5f);
    engine_->RunFrames(30);  // half a second of frames; the tween's own start rule may take one
    // Half a second of frames at scale 0.5 is a quarter of the one-second tween. The tolerance is
    // one frame's step, which is half as long in scaled time.
    EXPECT_NEAR(scaled, 0.25f, kDt * 0.5f + 1e-4f);
    EXPECT_NEAR(unscaled, 0.5f, kDt + 1e-4f);
    EXPECT_LT(seenInLateUpdate, scaled);  // this frame's tween step came after Update
    // Both tweens are only part of the way and write to local floats. They have to be gone before
    // the function returns.
    TweenManager::Instance().KillAll();
}

TEST_F(EngineTest, DroppedFaultedTaskIsWrittenToTheErrorLog) {
    std::vector<std::string> errors;
    int id = Log::AddListener([&](const std::string& msg, const std::string&, LogType type) {
        if (type == LogType::Error) errors.push_back(msg);
    });
    {
        // Nobody awaits the task. Its error can surface only when the source and the task are
        // destroyed at the closing brace, so the listener stays until after this block.
        TaskCompletionSource<int> tcs;
        Task<int> dropped = tcs.GetTask();
        ASSERT_TRUE(tcs.TrySetException(std::make_exception_ptr(std::runtime_error("lost reply"))));
    }
    Log::RemoveListener(id);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("lost reply"));
}

// ---- Start-up hooks ----

TEST_F(EngineTest, StartupHooksRunOnceEachAtTheirStage) {
    // Hooks run when an engine is constructed or gets its first scene, so the fixture's engine is
    // dropped and a new one made once they are in place.
    engine_.reset();
    Engine::ClearStartupHooks();
    Engine::AddStartupHook(StartupStage::Earliest, [] { Journal().push_back("hook:earliest"); });
    Engine::AddStartupHook(StartupStage::BeforeFirstScene, [] { Journal().push_back("hook:scene"); });
    Journal().clear();

    engine_ = std::make_unique<Engine>(EngineConfig{clock_, kDt});
    // Construction runs the earliest stage only; the other waits for a scene.
    EXPECT_THAT(Journal(), ElementsAre("hook:earliest"));
    SceneLoader::LoadSceneJson(
        {{"name", "S"}, {"objects", Json::array({{{"name", "X"}, {"components", Json::array({{{"type", "Probe"}, {"fields", {{"label", "x"}}}}})}}})}},
        LoadSceneMode::Single);
    // The second load must not raise the scene hook again: it appears once in the list below,
    // ahead of the first object's Awake.
    SceneLoader::LoadSceneJson({{"name", "T"}}, LoadSceneMode::Additive);
    engine_->Step();
    EXPECT_THAT(Journal(), ElementsAre("hook:earliest", "hook:scene", "x:Awake", "x:OnEnable", "x:Start", "x:Update",
                                       "x:LateUpdate", "x:OnEndOfFrame"));

    // Without a scene, the second stage runs at the first frame.
    engine_.reset();
    // The hooks stay registered after an engine ends, so the new engine runs each of them once
    // more.
    Journal().clear();
    engine_ = std::make_unique<Engine>(EngineConfig{clock_, kDt});
    engine_->RunFrames(2);
    EXPECT_THAT(Journal(), ElementsAre("hook:earliest", "hook:scene"));
    // The hook list is static. Left filled, it would write to the journal in later tests.
    Engine::ClearStartupHooks();
}

TEST_F(EngineTest, ASceneBuiltInCodeRunsTheFirstSceneHookBeforeItsObjectsExist) {
    engine_.reset();
    Engine::ClearStartupHooks();
    size_t objectsAtHook = 99;
    Engine::AddStartupHook(StartupStage::BeforeFirstScene, [&] {
        objectsAtHook = World::Current().ComponentCount();
        Journal().push_back("hook:scene");
    });
    Journal().clear();
    engine_ = std::make_unique<Engine>(EngineConfig{clock_, kDt});
    // B is created first, but its probe has order 10 and A's has -500, so the early probe leads in
    // every phase. The line "built" ahead of the first Awake shows that no component wakes until
    // the builder has returned.
    Scene& first = SceneLoader::BuildScene("First", [](Scene& scene) {
        World& world = World::Current();
        world.CreateObject("B", nullptr, &scene).AddComponent<LateProbe>("late");
        world.CreateObject("A", nullptr, &scene).AddComponent<EarlyProbe>("early");
        Journal().push_back("built");
    });
    EXPECT_EQ(objectsAtHook, 0u);
    EXPECT_EQ(&World::Current().ActiveScene(), &first);
    EXPECT_EQ(first.RootCount(), 2u);
    // A second build (and a later file load) does not raise the hook again.
    SceneLoader::BuildScene("Second", [](Scene&) {}, LoadSceneMode::Additive);
    SceneLoader::LoadSceneJson({{"name", "Third"}}, LoadSceneMode::Additive);
    engine_->Step();
    EXPECT_THAT(Journal(), ElementsAre("hook:scene", "built", "early:Awake", "early:OnEnable", "late:Awake", "late:OnEnable",
                                       "early:Start", "late:Start", "early:Update", "late:Update", "early:LateUpdate",
                                       "late:LateUpdate", "early:OnEndOfFrame", "late:OnEndOfFrame"));
    // Needed here above all because the hook refers to the local objectsAtHook, which ends with
    // this test.
    Engine::ClearStartupHooks();
}

TEST_F(EngineTest, AFailedSceneBuildLeavesNothingAndWakesNothing) {
    Scene& before = World::Current().ActiveScene();
    // The builder throws after it has added an object with a probe. Since waking waits for the
    // builder to finish, the journal stays empty and the half-built scene can be removed without
    // callbacks.
    EXPECT_THROW(SceneLoader::BuildScene("Broken",
                                         [](Scene& scene) {
                                             World::Current().CreateObject("X", nullptr, &scene).AddComponent<Probe>("x");
                                             throw SceneError("half built");
                                         }),
                 SceneError);
    EXPECT_TRUE(Journal().empty()) << "nothing of the failed build woke";
    EXPECT_EQ(World::Current().FindScene("Broken"), nullptr);
    EXPECT_EQ(World::Current().Find("X"), nullptr);
    EXPECT_EQ(&World::Current().ActiveScene(), &before);
}

TEST_F(EngineTest, EngineTeardownDestroysEveryObjectWithCallbacks) {
    SceneObject::Create("A").AddComponent<Probe>("a");
    auto& kept = SceneObject::Create("K");
    kept.AddComponent<Probe>("k");
    // Surviving scene loads does not mean surviving the engine: the kept object gets its OnDestroy
    // at teardown, exactly once like the other.
    DontDestroyOnLoad(&kept);
    engine_->Step();
    engine_.reset();
    EXPECT_EQ(CountOf("a", "OnDestroy"), 1);
    EXPECT_EQ(CountOf("k", "OnDestroy"), 1);
}

} // namespace

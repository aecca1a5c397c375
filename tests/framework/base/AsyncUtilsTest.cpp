// Tests of AsyncUtils: the main-thread record, thread-pool runs, and the frame waits.
#include "framework/base/AsyncUtils.h"

#include "engine/async/TaskCompletionSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Time.h"
#include "framework/base/DebugX.h"
#include "framework/base/TimeUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Zantic::Zanlib;
using engine::Task;

namespace {

// Drives the main scheduler by hand on a manual clock, so delays pass without real waiting.
// Scheduler, clock and main-thread record are process-wide, which is why they are reset around
// each test.
class AsyncUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Scheduler::Main().Reset();
        clock_ = std::make_shared<engine::ManualClock>(0.0);
        engine::Time::InstallClock(clock_);
        engine::Time::SetTimeScale(1.0f);
        DebugX::Reset();
        // Leaves the main thread unknown. A test that needs it must call InitOnMainThread itself.
        AsyncUtils::ResetForTests();
        TimeUtils::ResetForTests();
    }
    void TearDown() override {
        engine::Scheduler::Main().Reset();
        engine::Time::InstallClock(nullptr);
        AsyncUtils::ResetForTests();
    }
    // One frame of `dt` real seconds at the current time scale.
    void Step(double dt = 1.0 / 60.0) {
        // The clock moves before the frame runs, so code that reads the clock and code that reads
        // the frame's time see the same step.
        clock_->Advance(dt);
        float scale = engine::Time::TimeScale();
        time_.frame += 1;
        time_.realTime += dt;
        // Scaled time grows by the scale in force at this step: a step of 1.0 at scale 0.5 adds
        // 0.5.
        time_.scaledTime += dt * scale;
        time_.timeScale = scale;
        engine::Scheduler::Main().RunFrame(time_);
    }
    // For work that ends on a real worker thread. Each round waits up to 50 ms for a post to the
    // main scheduler and then runs a frame; the limit of 2000 rounds turns a hang into a false
    // result.
    template <typename Pred> bool PumpUntil(Pred done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            engine::Scheduler::Main().WaitForPosted(std::chrono::milliseconds(50));
            Step();
        }
        return done();
    }

    std::shared_ptr<engine::ManualClock> clock_;
    // Kept between steps because the frame number and both times add up over the test.
    engine::FrameTime time_;
};

// ---------------------------------------------------------------------------------------------
// Main thread
// ---------------------------------------------------------------------------------------------

TEST_F(AsyncUtilsTest, MainThreadUnknownThrowsUnlessAllowed) {
    // With no main thread recorded, the plain call throws instead of guessing. Passing true turns
    // the unknown state into a false answer, for AssertMainThread as well.
    try {
        AsyncUtils::IsMainThread();
        FAIL() << "must throw before InitOnMainThread";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "AsyncUtils.InitOnMainThread() was never called");
    }
    EXPECT_FALSE(AsyncUtils::IsMainThread(true));
    EXPECT_THROW(AsyncUtils::AssertMainThread("Save"), std::runtime_error);
    EXPECT_FALSE(AsyncUtils::AssertMainThread("Save", true));
}

TEST_F(AsyncUtilsTest, InitRecordsTheThreadAndSetsTheMark) {
    AsyncUtils::InitOnMainThread();
    EXPECT_NE(AsyncUtils::MainThreadId(), -1);
    EXPECT_TRUE(AsyncUtils::IsMainThread());
    EXPECT_TRUE(AsyncUtils::AssertMainThread("Save"));
    EXPECT_TRUE(DebugX::IsMarkSet("MainThreadId"));

    // Both flags start as true, so the false values checked below must have been written by the
    // worker.
    bool onMain = true;
    std::string message;
    bool returned = true;
    std::thread worker([&] {
        onMain = AsyncUtils::IsMainThread();
        returned = AsyncUtils::AssertMainThread("Save", true);
        // Caught inside the worker, since an exception that leaves a thread's function ends the
        // process.
        try { AsyncUtils::AssertMainThread("Save"); } catch (const NotOnMainThreadError& e) { message = e.what(); }
    });
    // The join also orders the worker's writes before the reads below, so the plain variables need
    // no lock.
    worker.join();
    EXPECT_FALSE(onMain);
    EXPECT_FALSE(returned);
    EXPECT_EQ(message, "Operation Save was executed from outside the main thread");
}

// Sets the flag only after the switch, so the flag tells whether the await went straight through.
// The pointed-to bool must live until the coroutine has finished.
Task<void> SwitchAndFlag(bool* flag) {
    co_await AsyncUtils::SwitchToMainThread();
    *flag = true;
}

// While the main thread is unknown, the switch is queued for a frame even though this is the right
// thread. Once it is recorded, the same await continues inside the call.
TEST_F(AsyncUtilsTest, SwitchToMainThreadIsInlineOnMainAndWaitsAFrameWhileUnknown) {
    bool early = false;
    SwitchAndFlag(&early); // main thread not recorded yet: never inline
    EXPECT_FALSE(early);
    AsyncUtils::InitOnMainThread();
    Step();
    EXPECT_TRUE(early);

    bool inlineFlag = false;
    SwitchAndFlag(&inlineFlag);
    EXPECT_TRUE(inlineFlag);
}

// ---------------------------------------------------------------------------------------------
// Thread pool
// ---------------------------------------------------------------------------------------------

TEST_F(AsyncUtilsTest, RunOnThreadPoolRunsOnAWorkerAndCompletesOnMain) {
    // Recording this thread first lets the completion be checked against it below.
    AsyncUtils::InitOnMainThread();
    std::thread::id ranOn;
    Task<int> t = AsyncUtils::RunOnThreadPool([&] { ranOn = std::this_thread::get_id(); return 3; }, true, "job");
    std::thread::id resumedOn;
    // The continuation notes its own thread: the function runs on a worker, but whatever waits on
    // the task resumes on main.
    t.OnCompleted([&] { resumedOn = std::this_thread::get_id(); });
    ASSERT_TRUE(PumpUntil([&] { return t.IsCompleted(); }));
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    EXPECT_EQ(t.Result(), 3);
}

// With false as the second argument the function runs on the calling thread, so no frame is needed
// before the task is complete.
TEST_F(AsyncUtilsTest, RunOnThreadPoolInlineIsCompleteWhenTheCallReturns) {
    AsyncUtils::InitOnMainThread();
    std::thread::id ranOn;
    Task<void> t = AsyncUtils::RunOnThreadPool([&] { ranOn = std::this_thread::get_id(); }, false, "inline");
    EXPECT_TRUE(t.IsSucceeded());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(AsyncUtilsTest, RunOnThreadPoolFailureSurfacesOnMainAsTheSameObject) {
    AsyncUtils::InitOnMainThread();
    std::exception_ptr thrown;
    Task<void> t = AsyncUtils::RunOnThreadPool([&] {
        // The bare throw passes on the current exception object, which lets the test compare
        // pointers to show that the task holds that object and not a copy.
        try { throw std::runtime_error("worker failed"); }
        catch (...) { thrown = std::current_exception(); throw; }
    });
    ASSERT_TRUE(PumpUntil([&] { return t.IsCompleted(); }));
    ASSERT_TRUE(t.IsFaulted());
    EXPECT_EQ(t.Exception(), thrown);
}

// ---------------------------------------------------------------------------------------------
// Waits
// ---------------------------------------------------------------------------------------------

TEST_F(AsyncUtilsTest, TinyOrZeroRealtimeDelaysCompleteAtOnceEvenWithTheFrameSkip) {
    EXPECT_TRUE(AsyncUtils::DelayRealtimeMs(0, true).IsSucceeded());
    EXPECT_TRUE(AsyncUtils::DelayRealtimeMs(-5, true).IsSucceeded());
    // 0.00000005 s is 0.00005 ms, small enough to be treated like zero.
    EXPECT_TRUE(AsyncUtils::DelayRealtimeSec(0.00000005f, true).IsSucceeded());
}

// At time scale 0 scaled time stands still, so the wait can end only by real time. The delay of 1
// ms is over after the step of 0.5 s.
TEST_F(AsyncUtilsTest, RealtimeDelayIgnoresTheTimeScaleAndCompletesInALaterFrame) {
    engine::Time::SetTimeScale(0.0f);
    Task<void> d = AsyncUtils::DelayRealtimeSec(0.001f, true);
    EXPECT_FALSE(d.IsCompleted());
    Step(0.5);
    EXPECT_TRUE(d.IsSucceeded());
}

TEST_F(AsyncUtilsTest, ScaledWaitsFollowTheTimeScale) {
    engine::Time::SetTimeScale(0.5f);
    // A step of zero length hands the new scale to the scheduler without moving time.
    Step(0.0);
    Task<void> scaled = AsyncUtils::WaitForSeconds(1.0f);
    Task<void> unscaled = AsyncUtils::WaitForSecondsUnscaled(1.0f); // 0.5 s of scaled time
    // One real second adds 0.5 s of scaled time. That is enough for the unscaled wait, turned into
    // 1.0 * 0.5 = 0.5 s, but only half of the scaled wait, which needs a second step.
    Step(1.0);
    EXPECT_FALSE(scaled.IsCompleted());
    EXPECT_TRUE(unscaled.IsSucceeded());
    Step(1.0);
    EXPECT_TRUE(scaled.IsSucceeded());

    // A negative time does not throw from the call itself; the error sits in the returned task and
    // comes out when the result is read.
    Task<void> negative = AsyncUtils::WaitForSeconds(-1.0f);
    ASSERT_TRUE(negative.IsFaulted());
    EXPECT_THROW(negative.Result(), std::out_of_range);

    engine::Time::SetTimeScale(0.0f);
    // At scale 0 the wait becomes 3.0 * 0 = 0 s of scaled time, so it ends with the next frame and
    // not after three real seconds.
    Task<void> paused = AsyncUtils::WaitForSecondsUnscaled(3.0f);
    EXPECT_FALSE(paused.IsCompleted()) << "ends at the first poll, not inside the call";
    Step();
    EXPECT_TRUE(paused.IsSucceeded());
}

// The body runs once inside the call, and a false return ends the loop there, without a frame.
TEST_F(AsyncUtilsTest, YieldingLoopCallsAtOnceThenOncePerFrame) {
    std::vector<std::pair<int32_t, float>> calls;
    Task<void> once = AsyncUtils::YieldingLoopWhile([&](YieldingLoopContext& c) {
        calls.emplace_back(c.IterationId, c.RealtimeSinceLoopStart);
        return false;
    });
    EXPECT_TRUE(once.IsSucceeded());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, 0);
    EXPECT_EQ(calls[0].second, 0.0f);

    calls.clear();
    Task<void> thrice = AsyncUtils::YieldingLoopWhile([&](YieldingLoopContext& c) {
        calls.emplace_back(c.IterationId, c.RealtimeSinceLoopStart);
        // True for ids 0 and 1 and false for 2 makes three calls: one at once and one in each of
        // the two steps, at 0, 0.25 and 0.5 s.
        return c.IterationId < 2;
    });
    EXPECT_EQ(calls.size(), 1u);
    Step(0.25);
    Step(0.25);
    EXPECT_TRUE(thrice.IsSucceeded());
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].first, 1);
    EXPECT_FLOAT_EQ(calls[1].second, 0.25f);
    EXPECT_FLOAT_EQ(calls[2].second, 0.5f);
}

// Id 0 runs inside the call and id 1 throws during the step. The exception ends up in the task and
// does not escape from the frame.
TEST_F(AsyncUtilsTest, YieldingLoopFailureFailsTheTask) {
    Task<void> t = AsyncUtils::YieldingLoopWhile([](YieldingLoopContext& c) -> bool {
        if (c.IterationId == 1) throw std::logic_error("body");
        return true;
    });
    Step();
    ASSERT_TRUE(t.IsFaulted());
    EXPECT_THROW(t.Result(), std::logic_error);
}

TEST_F(AsyncUtilsTest, WhenAllSkipsNullsAndStartsFunctionsFirst) {
    engine::TaskCompletionSource<void> gate;
    // A default-constructed task counts as null and is skipped, so the result hangs on the gate
    // alone. With nothing but nulls it is complete at once.
    Task<void> one = AsyncUtils::WhenAll(std::vector<Task<void>>{Task<void>(), gate.GetTask()});
    EXPECT_FALSE(one.IsCompleted());
    ASSERT_TRUE(gate.TrySetResult());
    EXPECT_TRUE(one.IsSucceeded());
    EXPECT_TRUE(AsyncUtils::WhenAll(std::vector<Task<void>>{Task<void>(), Task<void>()}).IsSucceeded());

    int started = 0;
    std::vector<std::function<Task<void>()>> funcs{
        [&] { ++started; return AsyncUtils::DelayRealtimeMs(10); }, nullptr,
        [&] { ++started; return AsyncUtils::DelayRealtimeMs(20); }};
    Task<void> all = AsyncUtils::WhenAll(std::move(funcs));
    // Both functions have been started before any wait, so the delays of 10 and 20 ms run side by
    // side: after 15 ms one is still open, after 30 ms both are done.
    EXPECT_EQ(started, 2);
    Step(0.015);
    EXPECT_FALSE(all.IsCompleted());
    Step(0.015);
    EXPECT_TRUE(all.IsSucceeded());
}

} // namespace

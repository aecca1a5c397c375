// Tests of the frame scheduler: drain order, Yield, delays on both clocks, the main-thread switch.
#include "engine/async/Scheduler.h"
#include "tests/engine/async/FramePump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Checks when queued work runs on the main scheduler by logging each resumption and stepping
// frames by hand. A coroutine runs inside its call up to its first suspension, and after that only
// Step moves it on. Step advances real time by its first argument and scaled time by that times
// the scale, then runs one frame. The fixture resets the scheduler around each test, so no queued
// item or timer leaks into the next.
class SchedulerTest : public asynctest::AsyncTest {};

// The digit counts the frames passed: 0 is logged inside the call, 1 and 2 after one and two
// frames.
Task<void> YieldTwice(std::vector<std::string>* log, std::string name) {
    log->push_back(name + "0");
    co_await Yield();
    log->push_back(name + "1");
    co_await Yield();
    log->push_back(name + "2");
}

Task<void> DelayThenLog(int64_t ms, TimeBase base, std::vector<std::string>* log, std::string name) {
    co_await Delay(ms, base);
    log->push_back(name);
}

TEST_F(SchedulerTest, YieldMeansTheNextFrameAndKeepsStartOrder) {
    std::vector<std::string> log;
    // The returned handle is dropped at once; the queued resumption is enough to keep the
    // coroutine going.
    YieldTwice(&log, "a");
    YieldTwice(&log, "b");
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0"}));
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0", "a1", "b1"}));
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0", "a1", "b1", "a2", "b2"}));
}

TEST_F(SchedulerTest, ItemsPostedDuringTheDrainRunNextFrame) {
    std::vector<int> ran;
    Scheduler::Main().Post([&] {
        ran.push_back(1);
        // This item is queued while the frame is draining, so it waits for the next Step.
        // Otherwise an item that reposts itself could keep a frame from ending.
        Scheduler::Main().Post([&] { ran.push_back(3); });
    });
    Scheduler::Main().Post([&] { ran.push_back(2); });
    Step();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    Step();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(SchedulerTest, AThrowingItemIsReportedAndTheFrameGoesOn) {
    bool after = false;
    // The exception is caught around the single item and passed to the unobserved-failure handler,
    // so the item behind it still runs.
    Scheduler::Main().Post([] { throw std::runtime_error("item"); });
    Scheduler::Main().Post([&] { after = true; });
    EXPECT_NO_THROW(Step());
    EXPECT_TRUE(after);
    ASSERT_EQ(Unobserved().size(), 1u);
    EXPECT_EQ(DescribeException(Unobserved()[0]), "item");
}

TEST_F(SchedulerTest, ZeroDelayCompletesAtOnceAndNegativeFails) {
    EXPECT_TRUE(DelayRealtime(0).IsSucceeded());
    EXPECT_TRUE(DelayScaled(0).IsSucceeded());
    // The call itself doesn't throw; the error is stored in the returned task and comes out of
    // Result().
    Task<void> neg = DelayScaled(-1);
    ASSERT_TRUE(neg.IsFaulted());
    EXPECT_THROW(neg.Result(), std::out_of_range);
}

TEST_F(SchedulerTest, RealtimeDelayFiresAtTheFirstFrameReachingItsDeadline) {
    std::vector<std::string> log;
    DelayThenLog(100, TimeBase::Realtime, &log, "r");
    Step(0.05);
    EXPECT_TRUE(log.empty());
    // Real time is now 0.099 s, just short of the 0.1 s deadline; the next step of 0.001 s reaches
    // it.
    Step(0.049);
    EXPECT_TRUE(log.empty());
    Step(0.001);
    EXPECT_EQ(log, std::vector<std::string>{"r"});
}

TEST_F(SchedulerTest, ScaledDelayFollowsTheTimeScaleAndRealtimeIgnoresIt) {
    std::vector<std::string> log;
    DelayThenLog(100, TimeBase::Scaled, &log, "scaled");
    DelayThenLog(100, TimeBase::Realtime, &log, "real");
    Step(0.1, 0.0f); // paused game: only real time moves
    EXPECT_EQ(log, std::vector<std::string>{"real"});
    // Scaled time grows by 0.1 * 0.5 = 0.05 s, half of the delay, so a second such step is needed.
    Step(0.1, 0.5f);
    EXPECT_EQ(log, std::vector<std::string>{"real"});
    Step(0.1, 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(SchedulerTest, DelaysDueInTheSameFrameRunInDeadlineOrder) {
    std::vector<std::string> log;
    DelayThenLog(30, TimeBase::Realtime, &log, "late");
    DelayThenLog(10, TimeBase::Realtime, &log, "early");
    // Shares its 30 ms deadline with "late"; equal deadlines run in the order they were started.
    DelayThenLog(30, TimeBase::Realtime, &log, "late2");
    Step(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "late", "late2"}));
}

TEST_F(SchedulerTest, DelayIsMeasuredFromTheLastFrame) {
    Step(5.0); // the game has run a while
    // The delay starts at the last frame's time, 5.0 s, so it is due at 6.0 s. Counted from zero,
    // it would be overdue at the first step.
    Task<void> d = DelayRealtime(1000);
    Step(0.5);
    EXPECT_FALSE(d.IsCompleted());
    Step(0.5);
    EXPECT_TRUE(d.IsSucceeded());
}

TEST_F(SchedulerTest, SwitchToMainThreadOnMainIsInline) {
    bool past = false;
    // The flag is a parameter, not a capture, because parameters are copied into the coroutine
    // frame while captures stay in the lambda object.
    auto body = [](bool* flag) -> Task<void> {
        co_await SwitchToMainThread();
        *flag = true;
    };
    body(&past);
    EXPECT_TRUE(past);
}

} // namespace

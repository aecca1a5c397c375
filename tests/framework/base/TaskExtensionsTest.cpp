// Tests of TaskExtensions: wait-handle tasks and time-outs that leave the task running.
#include "framework/base/TaskExtensions.h"

#include "engine/async/Scheduler.h"
#include "engine/async/TaskCompletionSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace Zantic::Zanlib;
using engine::Task;

namespace {

// Tests wait-handle tasks and time-outs without waiting in real time. Step advances a frame time
// by hand and runs one frame of the main scheduler, and time-outs fall due by that time. The
// scheduler is shared by the whole process, so it is reset before and after each test to keep
// timers and queued work from carrying over.
class TaskExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Scheduler::Main().Reset();
        engine::MainThread::Init();
    }
    void TearDown() override { engine::Scheduler::Main().Reset(); }
    void Step(double dt) {
        time_.frame += 1;
        time_.realTime += dt;
        time_.scaledTime += dt;
        engine::Scheduler::Main().RunFrame(time_);
    }
    engine::FrameTime time_;
};

TEST_F(TaskExtensionsTest, WithTimeoutFailsAfterTheTimeAndTheTaskRunsOn) {
    engine::TaskCompletionSource<int> slow;
    Task<int> bounded = TaskExtensions::WithTimeout(slow.GetTask(), 100);
    // Two steps of 0.05 s add up to the limit of 100 ms: the first leaves the task pending, and
    // the second reaches the limit exactly and must already fail it.
    Step(0.05);
    EXPECT_FALSE(bounded.IsCompleted());
    Step(0.05);
    ASSERT_TRUE(bounded.IsFaulted());
    try {
        // Result rethrows the stored failure; FAIL covers the case that it returns normally.
        bounded.Result();
        FAIL();
    } catch (const engine::TimeoutException& e) {
        EXPECT_STREQ(e.what(), "The operation has timed out.");
    }
    EXPECT_TRUE(slow.TrySetResult(1)) << "the inner task was not stopped";
}

TEST_F(TaskExtensionsTest, MaxTimeoutStartsNoTimer) {
    engine::TaskCompletionSource<int> slow;
    Task<int> bounded = TaskExtensions::WithTimeout(slow.GetTask(), TaskExtensions::NoTimeout);
    EXPECT_EQ(engine::Scheduler::Main().TimerCount(), 0u);
    // With no timer pending, even a frame of a million seconds leaves the task waiting; its own
    // result ends it.
    Step(1e6);
    EXPECT_FALSE(bounded.IsCompleted());
    ASSERT_TRUE(slow.TrySetResult(4));
    EXPECT_EQ(bounded.Result(), 4);
}

TEST_F(TaskExtensionsTest, WithTimeoutPassesTheTasksOwnFailure) {
    engine::TaskCompletionSource<int> failing;
    Task<int> bounded = TaskExtensions::WithTimeout(failing.GetTask(), 100);
    ASSERT_TRUE(failing.TrySetException(std::logic_error("own")));
    // No step is needed: the inner failure passes through at once and keeps its type, with no
    // TimeoutException in its place.
    EXPECT_THROW(bounded.Result(), std::logic_error);
}

TEST_F(TaskExtensionsTest, AsTaskCompletesOnMainWhenSignalledFromAWorker) {
    auto handle = std::make_shared<engine::WaitHandle>();
    Task<void> t = TaskExtensions::AsTask(handle, std::chrono::milliseconds(10'000));
    std::thread setter([&] { handle->Set(); });
    // After the join the signal has certainly been given, so the task is still pending only
    // because no frame has run.
    setter.join();
    EXPECT_FALSE(t.IsCompleted()) << "completion waits for the main thread's frame";
    Step(0.01);
    EXPECT_TRUE(t.IsSucceeded());
}

TEST_F(TaskExtensionsTest, AsTaskIsCancelledAtTheTimeout) {
    auto handle = std::make_shared<engine::WaitHandle>();
    Task<void> t = TaskExtensions::AsTask(handle, std::chrono::milliseconds(50));
    // 0.05 s equals the limit of 50 ms. The task ends as cancelled here, whereas WithTimeout ends
    // its task as faulted.
    Step(0.05);
    EXPECT_TRUE(t.IsCanceled());
    handle->Set(); // too late: no change, and the wait was unregistered
    EXPECT_TRUE(t.IsCanceled());
}

TEST_F(TaskExtensionsTest, AsTaskOfASignalledHandleCompletesAtOnce) {
    auto handle = std::make_shared<engine::WaitHandle>(true);
    EXPECT_TRUE(TaskExtensions::AsTask(handle).IsSucceeded());
}

} // namespace

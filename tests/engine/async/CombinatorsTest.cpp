// Tests of WhenAll, WhenAny and WithTimeout.
#include "engine/async/Combinators.h"
#include "tests/engine/async/FramePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Checks combined and time-limited tasks by finishing hand-held completion sources in a chosen
// order and looking at the combined task after each step. Setting a source resumes its waiters
// inside the set call, so cases without a timer need no frame. The delay and timeout cases call
// the fixture's Step to move the clock. Failures that nobody read end up in the fixture's list,
// which shows whether a combinator counted as their observer.
class CombinatorsTest : public asynctest::AsyncTest {};

TEST_F(CombinatorsTest, WhenAllFailsWithTheFirstFailureInArrayOrderAfterAllEnd) {
    TaskCompletionSource<int> a, b, c;
    Task<std::vector<int>> all = WhenAll(std::vector<Task<int>>{a.GetTask(), b.GetTask(), c.GetTask()});
    // The tasks end in reverse: c fails first in time, then b, then a succeeds. Expecting "second"
    // therefore shows that array position picks the failure, not the time it happened.
    ASSERT_TRUE(c.TrySetException(std::runtime_error("third")));
    ASSERT_TRUE(b.TrySetException(std::runtime_error("second")));
    EXPECT_FALSE(all.IsCompleted()) << "waits for every task";
    ASSERT_TRUE(a.TrySetResult(1));
    ASSERT_TRUE(all.IsFaulted());
    EXPECT_EQ(DescribeException(all.Exception()), "second");
    all = {};
    EXPECT_TRUE(Unobserved().empty()) << "every inner failure counts as observed";
}

TEST_F(CombinatorsTest, WhenAllSkipsEmptyTasksAndKeepsPositions) {
    TaskCompletionSource<int> b;
    // Slot 0 is empty, slot 1 pending and slot 2 already complete. The empty slot still yields a
    // default value, giving {0, 2, 3}, so result indices match input indices.
    Task<std::vector<int>> all = WhenAll(std::vector<Task<int>>{Task<int>(), b.GetTask(), Task<int>::FromResult(3)});
    ASSERT_TRUE(b.TrySetResult(2));
    ASSERT_TRUE(all.IsSucceeded());
    EXPECT_EQ(all.Result(), (std::vector<int>{0, 2, 3}));

    // With nothing to wait for, the combined task is already successful when the call returns.
    EXPECT_TRUE(WhenAll(std::vector<Task<void>>{Task<void>(), Task<void>()}).IsSucceeded());
    EXPECT_TRUE(WhenAll(std::vector<Task<void>>{}).IsSucceeded());
}

TEST_F(CombinatorsTest, WhenAllCancelsOnlyWhenNothingFailed) {
    TaskCompletionSource<void> a, b;
    Task<void> all = WhenAll(std::vector<Task<void>>{a.GetTask(), b.GetTask()});
    // The cancellation is first both in time and in the array, yet the later failure decides the
    // outcome.
    ASSERT_TRUE(a.TrySetCanceled());
    ASSERT_TRUE(b.TrySetException(std::runtime_error("fault")));
    EXPECT_TRUE(all.IsFaulted());

    EXPECT_TRUE(WhenAll(std::vector<Task<void>>{Task<void>::Canceled(), CompletedTask()}).IsCanceled());
}

// The gate is taken by value, and setting the caller's copy still resumes this coroutine because
// copies share one task. The log is a raw pointer and must outlive the coroutine.
Task<void> Recorded(std::vector<std::string>* log, std::string name, TaskCompletionSource<void> gate) {
    log->push_back("start " + name);
    co_await gate.GetTask();
    log->push_back("end " + name);
}

TEST_F(CombinatorsTest, WhenAllOfFunctionsStartsEveryFunctionBeforeWaiting) {
    std::vector<std::string> log;
    TaskCompletionSource<void> g1, g2;
    // Invoking an empty std::function would throw std::bad_function_call, so the nullptr entry has
    // to be skipped rather than called.
    std::vector<std::function<Task<void>()>> funcs{
        [&] { return Recorded(&log, "1", g1); },
        nullptr,
        [&] { return Recorded(&log, "2", g2); },
    };
    Task<void> all = WhenAll(std::move(funcs));
    // Both starts are logged while both gates are still closed; running the functions one after
    // another would leave "start 2" out here.
    EXPECT_EQ(log, (std::vector<std::string>{"start 1", "start 2"}));
    ASSERT_TRUE(g2.TrySetResult());
    ASSERT_TRUE(g1.TrySetResult());
    EXPECT_TRUE(all.IsSucceeded());
}

TEST_F(CombinatorsTest, VariadicWhenAllMixesResultTypes) {
    TaskCompletionSource<int> a;
    TaskCompletionSource<void> b;
    // The combined task is a Task<void>, so it carries no values; a's result has to be read from
    // a's own task.
    Task<void> all = WhenAll(a.GetTask(), b.GetTask());
    ASSERT_TRUE(a.TrySetResult(1));
    EXPECT_FALSE(all.IsCompleted());
    ASSERT_TRUE(b.TrySetResult());
    EXPECT_TRUE(all.IsSucceeded());
}

TEST_F(CombinatorsTest, WhenAnyGivesTheFirstToFinish) {
    TaskCompletionSource<int> a, b;
    Task<Task<int>> any = WhenAny(std::vector<Task<int>>{a.GetTask(), b.GetTask()});
    // b finishes first, so the outer Result() is b's task and the inner one its value, 2.
    // Finishing a afterwards doesn't replace the winner.
    ASSERT_TRUE(b.TrySetResult(2));
    ASSERT_TRUE(a.TrySetResult(1));
    ASSERT_TRUE(any.IsSucceeded());
    EXPECT_EQ(any.Result().Result(), 2);

    // The step of 0.2 s passes the 100 ms delay but not the 500 ms one, so the winning index is 1.
    Task<size_t> idx = WhenAnyIndex(DelayRealtime(500), DelayRealtime(100));
    Step(0.2);
    ASSERT_TRUE(idx.IsSucceeded());
    EXPECT_EQ(idx.Result(), 1u);

    // An array holding only empty tasks has no possible winner, so the result fails instead of
    // staying pending forever.
    EXPECT_TRUE(WhenAny(std::vector<Task<int>>{Task<int>()}).IsFaulted());
}

Task<void> SlowWork(TaskCompletionSource<void> gate, bool* finished) {
    co_await gate.GetTask();
    *finished = true;
}

TEST_F(CombinatorsTest, TimeoutFailsTheWaitButLeavesTheInnerTaskRunning) {
    TaskCompletionSource<void> gate;
    bool finished = false;
    Task<void> inner = SlowWork(gate, &finished);
    Task<void> bounded = WithTimeout(inner, 100);
    // The step brings the clock exactly to the 100 ms limit, which already counts as timed out.
    Step(0.1);
    ASSERT_TRUE(bounded.IsFaulted());
    EXPECT_THROW(bounded.Result(), TimeoutException);
    EXPECT_FALSE(inner.IsCompleted());
    // The timeout ended only the wait, so the inner coroutine is still suspended at its gate and
    // runs to its end here.
    ASSERT_TRUE(gate.TrySetResult());
    EXPECT_TRUE(finished);
    EXPECT_TRUE(inner.IsSucceeded());
}

TEST_F(CombinatorsTest, TimeoutPassesTheInnerOutcomeWhenItComesFirst) {
    TaskCompletionSource<int> ok;
    Task<int> v = WithTimeout(ok.GetTask(), 100);
    ASSERT_TRUE(ok.TrySetResult(9));
    EXPECT_EQ(v.Result(), 9);

    TaskCompletionSource<int> bad;
    Task<int> f = WithTimeout(bad.GetTask(), 100);
    ASSERT_TRUE(bad.TrySetException(std::runtime_error("inner")));
    EXPECT_EQ(DescribeException(f.Exception()), "inner");
    Step(1.0); // the timer firing later changes nothing
    EXPECT_TRUE(f.IsFaulted());
    EXPECT_EQ(DescribeException(f.Exception()), "inner");
}

TEST_F(CombinatorsTest, InnerFailureAfterATimeoutIsReportedAsUnobserved) {
    TaskCompletionSource<int> late;
    Task<int> bounded = WithTimeout(late.GetTask(), 10);
    Step(0.1);
    EXPECT_THROW(bounded.Result(), TimeoutException);
    ASSERT_TRUE(late.TrySetException(std::runtime_error("late failure")));
    // The failure came after the wait had ended, so nothing has read it. Letting go of the inner
    // task is what makes it count as unobserved.
    late = TaskCompletionSource<int>(); // last handle to the inner task goes away
    ASSERT_EQ(Unobserved().size(), 1u);
    EXPECT_EQ(DescribeException(Unobserved()[0]), "late failure");
}

} // namespace

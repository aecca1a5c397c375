// Tests of Task: hot start, inline continuation, failures and cancellation, dropped tasks.
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "tests/engine/async/FramePump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Checks the life of a single task: its body starts inside the call, suspends on an unfinished
// task and resumes inside the call that completes it. Small coroutines log their progress or
// throw, and a completion source serves as the gate that lets them go on. No test steps a frame,
// since none of this passes through the scheduler. The fixture's list of unobserved failures shows
// which errors were never read, so handle lifetimes matter in those tests.
class TaskTest : public asynctest::AsyncTest {};

Task<int> Immediate(std::vector<std::string>* log) {
    log->push_back("body");
    co_return 7;
}

// The source is held by value, so the suspended frame keeps its own handle to the task it waits
// for.
Task<int> WaitOn(Task<int> source, std::vector<std::string>* log, std::string name) {
    log->push_back(name + ".before");
    int v = co_await source;
    log->push_back(name + ".after");
    co_return v * 2;
}

Task<void> ThrowAfter(Task<void> gate, std::shared_ptr<std::runtime_error> error) {
    co_await gate;
    // This throws a copy of the pointed-to error, so identity has to be checked between the stored
    // exception pointers, not against the caller's object.
    throw *error;
}

Task<void> Rethrower(Task<void> inner, std::exception_ptr* seen) {
    try {
        co_await inner;
    } catch (...) {
        *seen = std::current_exception();
        // A bare throw passes on the same exception object; throwing a new one would break the
        // pointer comparisons in the tests.
        throw;
    }
}

Task<void> CancelAfter(Task<void> gate) {
    co_await gate;
    // Cancellation travels as an exception inside the coroutine, but the task ends as canceled,
    // not faulted.
    throw TaskCanceledException();
}

// A unique_ptr can't be copied, so this only works if the value is moved into the task.
Task<std::unique_ptr<int>> MoveOnly() { co_return std::make_unique<int>(5); }

TEST_F(TaskTest, BodyRunsInsideTheCallAndCompletesWithoutSuspending) {
    std::vector<std::string> log;
    Task<int> t = Immediate(&log);
    ASSERT_EQ(log, std::vector<std::string>{"body"});
    EXPECT_TRUE(t.IsSucceeded());
    EXPECT_EQ(t.Result(), 7);
}

TEST_F(TaskTest, RunsToFirstSuspensionThenResumesInsideTheSetCall) {
    std::vector<std::string> log;
    TaskCompletionSource<int> tcs;
    Task<int> t = WaitOn(tcs.GetTask(), &log, "a");
    EXPECT_EQ(log, std::vector<std::string>{"a.before"});
    EXPECT_FALSE(t.IsCompleted());

    // The waiter resumes before this call returns, which puts "a.after" ahead of "after set" in
    // the log; the result is 21 * 2 = 42.
    ASSERT_TRUE(tcs.TrySetResult(21));
    log.push_back("after set");
    EXPECT_EQ(log, (std::vector<std::string>{"a.before", "a.after", "after set"}));
    EXPECT_EQ(t.Result(), 42);
}

TEST_F(TaskTest, AwaitingACompletedTaskContinuesInline) {
    std::vector<std::string> log;
    Task<int> t = WaitOn(Task<int>::FromResult(3), &log, "x");
    EXPECT_EQ(log, (std::vector<std::string>{"x.before", "x.after"}));
    EXPECT_EQ(t.Result(), 6);
}

TEST_F(TaskTest, DroppedTaskKeepsRunningAndFinishesLater) {
    std::vector<std::string> log;
    TaskCompletionSource<int> tcs;
    WaitOn(tcs.GetTask(), &log, "dropped"); // handle discarded at once
    // No handle to the waiting coroutine is left, yet completing the source still resumes it and
    // runs it to its end.
    ASSERT_TRUE(tcs.TrySetResult(1));
    EXPECT_EQ(log, (std::vector<std::string>{"dropped.before", "dropped.after"}));
    EXPECT_TRUE(Unobserved().empty());
}

TEST_F(TaskTest, FailureIsRethrownAsTheSameObject) {
    TaskCompletionSource<void> gate;
    auto original = std::make_shared<std::runtime_error>("boom");
    std::exception_ptr seenInside;
    Task<void> thrower = ThrowAfter(gate.GetTask(), original);
    Task<void> outer = Rethrower(thrower, &seenInside);
    ASSERT_TRUE(gate.TrySetResult());

    ASSERT_TRUE(outer.IsFaulted());
    std::exception_ptr a = thrower.Exception();
    std::exception_ptr b = outer.Exception();
    // Compares the exception caught inside the outer coroutine with the one stored in the inner
    // task; the next check extends this to the outer task.
    EXPECT_EQ(a, seenInside);
    EXPECT_EQ(a, b);
    try {
        outer.Result();
        FAIL() << "Result() must rethrow";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "boom");
        // Comparing addresses shows that both rethrows deliver one object, not equal copies.
        try { std::rethrow_exception(a); } catch (const std::runtime_error& same) { EXPECT_EQ(&e, &same); }
    }
}

TEST_F(TaskTest, ThrowingCancellationEndsAsCanceledAndAwaitersSeeIt) {
    TaskCompletionSource<void> gate;
    Task<void> t = CancelAfter(gate.GetTask());
    std::exception_ptr seen;
    // The catch-all in this coroutine sees the cancellation like any other exception and rethrows
    // it, so the outer task ends canceled too.
    Task<void> outer = Rethrower(t, &seen);
    ASSERT_TRUE(gate.TrySetResult());
    EXPECT_TRUE(t.IsCanceled());
    EXPECT_TRUE(outer.IsCanceled());
    EXPECT_THROW(t.Result(), TaskCanceledException);
    // A canceled task has no stored failure, so a null here doesn't mean success; the state has to
    // be asked separately.
    EXPECT_EQ(t.Exception(), nullptr);
    EXPECT_TRUE(Unobserved().empty()) << "cancellation is not an unobserved failure";
}

TEST_F(TaskTest, ExceptionOfADroppedTaskReachesTheHandlerOnce) {
    TaskCompletionSource<void> gate;
    // The temporary handle is gone after this statement, but the coroutine still waits at its
    // gate, so there is nothing to report yet.
    ThrowAfter(gate.GetTask(), std::make_shared<std::runtime_error>("lost"));
    EXPECT_TRUE(Unobserved().empty());
    // The coroutine throws inside this call. The error must go to the handler and not escape to
    // whoever completed the gate.
    EXPECT_NO_THROW(EXPECT_TRUE(gate.TrySetResult()));
    auto seen = Unobserved();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(DescribeException(seen[0]), "lost");
}

TEST_F(TaskTest, ObservedFailureIsNotReported) {
    TaskCompletionSource<void> gate;
    {
        Task<void> t = ThrowAfter(gate.GetTask(), std::make_shared<std::runtime_error>("seen"));
        ASSERT_TRUE(gate.TrySetResult());
        // Reading the result marks the failure as observed, so destroying the handle at the end of
        // the scope reports nothing.
        EXPECT_THROW(t.Result(), std::runtime_error);
    }
    EXPECT_TRUE(Unobserved().empty());
}

TEST_F(TaskTest, ReadingAPendingOrEmptyTaskIsALogicError) {
    TaskCompletionSource<int> tcs;
    // Reading a pending task throws instead of blocking; waiting here would hang, since this same
    // thread would have to complete it.
    EXPECT_THROW(tcs.GetTask().Result(), std::logic_error);
    EXPECT_THROW(Task<int>().Result(), std::logic_error);
    // Asking an empty task for its state is allowed and gives false; only reading its result
    // throws.
    EXPECT_FALSE(Task<int>().IsCompleted());
}

TEST_F(TaskTest, MoveOnlyResultsPassThrough) {
    Task<std::unique_ptr<int>> t = MoveOnly();
    ASSERT_TRUE(t.IsSucceeded());
    EXPECT_EQ(*t.Result(), 5);
}

TEST_F(TaskTest, CompletionSourceFirstResultWinsAndAllAwaitersResumeInOrder) {
    std::vector<std::string> log;
    TaskCompletionSource<int> tcs;
    Task<int> a = WaitOn(tcs.GetTask(), &log, "a");
    // Each GetTask call gives a handle to the same task, so one completion resumes both waiters,
    // in the order they began waiting.
    Task<int> b = WaitOn(tcs.GetTask(), &log, "b");
    EXPECT_TRUE(tcs.TrySetResult(5));
    // The first outcome is final: later attempts return false without throwing and leave the value
    // at 5, so both waiters give 10.
    EXPECT_FALSE(tcs.TrySetResult(6));
    EXPECT_FALSE(tcs.TrySetException(std::runtime_error("late")));
    EXPECT_FALSE(tcs.TrySetCanceled());
    EXPECT_EQ(log, (std::vector<std::string>{"a.before", "b.before", "a.after", "b.after"}));
    EXPECT_EQ(a.Result(), 10);
    EXPECT_EQ(b.Result(), 10);
}

TEST_F(TaskTest, CompletionSourceCancellationAndFailure) {
    TaskCompletionSource<int> canceled;
    EXPECT_TRUE(canceled.TrySetCanceled());
    // The task can still be fetched after the source was completed and shows the final state at
    // once.
    EXPECT_TRUE(canceled.GetTask().IsCanceled());

    TaskCompletionSource<int> failed;
    // The exception keeps its concrete type on the way through the source, so callers can catch
    // std::out_of_range itself.
    EXPECT_TRUE(failed.TrySetException(std::out_of_range("range")));
    EXPECT_THROW(failed.GetTask().Result(), std::out_of_range);
}

} // namespace

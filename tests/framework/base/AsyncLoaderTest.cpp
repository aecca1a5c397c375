// Tests of AsyncLoader: one getter run, kept value or failure, first-read flag.
#include "framework/base/AsyncLoader.h"

#include "engine/async/TaskCompletionSource.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Zantic::Zanlib;
using engine::Task;

namespace {

// Counts its runs and hands out a task that stays open until the test completes pending, which
// lets a test look at the loader in the middle of a load.
struct Getter {
    int calls = 0;
    engine::TaskCompletionSource<std::string> pending;
    Task<std::string> operator()() {
        ++calls;
        return pending.GetTask();
    }
};

TEST(AsyncLoaderTest, ConcurrentCallersShareOneRunAndTheValue) {
    Getter g;
    // The lambda refers to g instead of handing it over, so the calls and the pending source seen
    // by the loader are the ones the test inspects.
    AsyncLoader<std::string> loader([&] { return g(); });
    EXPECT_EQ(g.calls, 0) << "the constructor runs nothing";
    Task<std::string> a = loader.WaitForValue();
    Task<std::string> b = loader.WaitForValue();
    EXPECT_EQ(g.calls, 1);
    EXPECT_FALSE(loader.IsLoadComplete());
    // Completing the source finishes the load and both waiting tasks inside this call; no frame
    // has to run in between.
    ASSERT_TRUE(g.pending.TrySetResult("DE"));
    EXPECT_TRUE(loader.IsLoadComplete());
    EXPECT_EQ(a.Result(), "DE");
    EXPECT_EQ(b.Result(), "DE");
    Task<std::string> c = loader.WaitForValue();
    EXPECT_TRUE(c.IsSucceeded()) << "a loaded value comes at once";
    EXPECT_EQ(c.Result(), "DE");
    EXPECT_EQ(g.calls, 1);
}

// Comparing exception_ptr values checks for the same exception object, not just an equal message.
// The getter is not run again after a failure, so g.calls stays at 1.
TEST(AsyncLoaderTest, FailureIsKeptForGoodAsTheSameObject) {
    Getter g;
    AsyncLoader<std::string> loader([&] { return g(); });
    Task<std::string> first = loader.WaitForValue();
    Task<std::string> waiting = loader.WaitForValue();
    ASSERT_TRUE(g.pending.TrySetException(std::runtime_error("lookup failed")));
    ASSERT_TRUE(first.IsFaulted());
    ASSERT_TRUE(waiting.IsFaulted());
    std::exception_ptr e1 = first.Exception();
    EXPECT_EQ(waiting.Exception(), e1);

    Task<std::string> later = loader.WaitForValue();
    ASSERT_TRUE(later.IsFaulted()) << "fails at once, no retry";
    EXPECT_EQ(later.Exception(), e1);
    EXPECT_TRUE(loader.IsLoadComplete());
    EXPECT_EQ(g.calls, 1);

    // WaitForResult succeeds even though the load failed, and carries the exception as data. The
    // flag is false because the first WaitForValue call already started the run.
    Task<AsyncLoader<std::string>::Result> r = loader.WaitForResult();
    ASSERT_TRUE(r.IsSucceeded());
    EXPECT_EQ(r.Result().ThrownException, e1);
    EXPECT_FALSE(r.Result().IsFirstRead);
}

// The flag belongs to the call that started the getter. r2 joined the same run and gets the same
// value, but is not the first read.
TEST(AsyncLoaderTest, WaitForResultMarksOnlyTheRunningCallAsFirstRead) {
    Getter g;
    AsyncLoader<std::string> loader([&] { return g(); });
    auto r1 = loader.WaitForResult();
    auto r2 = loader.WaitForResult();
    ASSERT_TRUE(g.pending.TrySetResult("IL"));
    EXPECT_TRUE(r1.Result().IsFirstRead);
    EXPECT_EQ(r1.Result().Value, "IL");
    EXPECT_FALSE(r2.Result().IsFirstRead);
    EXPECT_EQ(r2.Result().Value, "IL");
    EXPECT_FALSE(loader.WaitForResult().Result().IsFirstRead);
}

// The getter throws before it returns any task, and the loader treats that like a failed task:
// WaitForResult reports it, while WaitForValue rethrows it when the result is read.
TEST(AsyncLoaderTest, FailedFirstResultIsReportedInTheRecordNotThrown) {
    AsyncLoader<int> loader([]() -> Task<int> { throw std::invalid_argument("sync throw"); });
    auto r = loader.WaitForResult();
    ASSERT_TRUE(r.IsSucceeded());
    EXPECT_TRUE(r.Result().IsFirstRead);
    ASSERT_TRUE(r.Result().ThrownException);
    EXPECT_THROW(loader.WaitForValue().Result(), std::invalid_argument);
}

// RequestValue returns no task to the caller, so a failed load must not reach the handler for
// unobserved exceptions.
TEST(AsyncLoaderTest, RequestValueStartsTheLoadAndKeepsItsFailureQuiet) {
    std::vector<std::string> unobserved;
    engine::SetUnobservedExceptionHandler([&](std::exception_ptr e) { unobserved.push_back(engine::DescribeException(e)); });
    {
        Getter g;
        AsyncLoader<std::string> loader([&] { return g(); });
        loader.RequestValue();
        EXPECT_EQ(g.calls, 1);
        ASSERT_TRUE(g.pending.TrySetException(std::runtime_error("offline")));
        EXPECT_TRUE(loader.IsLoadComplete());
        EXPECT_THROW(loader.WaitForValue().Result(), std::runtime_error);
    }
    // The handler refers to the local vector, so it must be removed before the test returns. The
    // block above has already destroyed the loader and getter, so a report made on their
    // destruction would be in the list by now.
    engine::SetUnobservedExceptionHandler({});
    EXPECT_TRUE(unobserved.empty());
}

} // namespace

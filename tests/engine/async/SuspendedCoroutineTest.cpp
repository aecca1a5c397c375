// Suspended coroutines whose resumption can no longer come are destroyed, not left holding their
// memory: a post or a timer dropped by a scheduler reset, a task source dropped unfinished, and
// every coroutine awaiting one of those. A coroutine whose resumption does come still runs to its
// end. A frame's destruction shows in the destructor of one of its locals (the sanitizer build
// would also report a frame left behind as a leak).
#include "engine/async/AsyncOperation.h"
#include "engine/async/Combinators.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/async/ThreadPool.h"
#include "tests/engine/async/FramePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace engine;

namespace {

class SuspendedCoroutineTest : public asynctest::AsyncTest {};

using Log = std::vector<std::string>;

// Notes its own end in the log: a local of the coroutine under test.
struct EndMark {
    Log* log;
    std::string name;
    ~EndMark() { log->push_back(name); }
};

Task<int> WaitOn(Task<int> inner, Log* log, std::string name) {
    EndMark mark{log, std::move(name)};
    const int v = co_await inner;
    log->push_back("resumed " + mark.name);
    co_return v + 1;
}

Task<int> YieldOnce(Log* log) {
    EndMark mark{log, "yielder"};
    co_await Yield();
    co_return 1;
}

Task<int> Sleep(Log* log) {
    EndMark mark{log, "sleeper"};
    co_await DelayRealtime(60'000);
    co_return 1;
}

Task<int> AwaitOperation(AsyncOperation* op, Log* log) {
    EndMark mark{log, "operation waiter"};
    co_await op->AsTask();
    co_return 1;
}

Task<int> SwitchToPoolAndBack(Log* log) {
    EndMark mark{log, "pool hopper"};
    co_await SwitchToThreadPool();
    co_await SwitchToMainThread();
    co_return 2;
}

} // namespace

// Each way a resumption is lost: the coroutine waiting on it, then the one awaiting that one,
// are destroyed at once; neither resumes, their tasks stay pending, and nothing is reported.
TEST_F(SuspendedCoroutineTest, ACoroutineWhoseResumptionIsLostIsDestroyedWithItsAwaiters) {
    std::optional<TaskCompletionSource<int>> source;
    auto operation = std::make_unique<AsyncOperation>();
    struct Case {
        const char* name;
        std::function<Task<int>(Log&)> start;  // the inner wait
        std::function<void()> lose;            // loses its resumption
        Log destroyed;                         // the frames' ends, in order
    };
    const std::vector<Case> cases = {
        {"a post dropped by a scheduler reset", [](Log& log) { return YieldOnce(&log); },
         [] { Scheduler::Main().Reset(); }, {"yielder", "outer"}},
        {"a timer dropped by a scheduler reset", [](Log& log) { return Sleep(&log); },
         [] { Scheduler::Main().Reset(); }, {"sleeper", "outer"}},
        {"the last task source dropped unfinished",
         [&source](Log&) {
             source.emplace();
             return source->GetTask();
         },
         [&source] { source.reset(); }, {"outer"}},
        {"an operation its owner abandoned",
         [&operation](Log& log) { return AwaitOperation(operation.get(), &log); },
         [&operation] { operation->Abandon(); }, {"operation waiter", "outer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        Task<int> inner = c.start(log);
        Task<int> outer = WaitOn(inner, &log, "outer");
        ASSERT_TRUE(log.empty());
        c.lose();
        EXPECT_EQ(log, c.destroyed);
        EXPECT_FALSE(outer.IsCompleted());
        EXPECT_FALSE(inner.IsCompleted());
        Step();
        EXPECT_EQ(log, c.destroyed);
        EXPECT_TRUE(Unobserved().empty());
    }
}

// The same coroutines run to their end when their resumption comes, also when what they await is
// already complete, and a source that completed its task may go without harming its awaiters.
TEST_F(SuspendedCoroutineTest, ACoroutineWhoseResumptionComesRunsToItsEnd) {
    Log log;
    Task<int> y = WaitOn(YieldOnce(&log), &log, "outer");
    ASSERT_TRUE(PumpUntil([&] { return y.IsCompleted(); }));
    EXPECT_EQ(y.Result(), 2);
    EXPECT_EQ(log, (Log{"yielder", "resumed outer", "outer"}));

    log.clear();
    Task<int> done = WaitOn(Task<int>::FromResult(41), &log, "at once");
    EXPECT_EQ(done.Result(), 42);
    EXPECT_EQ(log, (Log{"resumed at once", "at once"}));

    log.clear();
    Task<int> fromSource;
    {
        TaskCompletionSource<int> tcs;
        fromSource = WaitOn(tcs.GetTask(), &log, "sourced");
        ASSERT_TRUE(tcs.TrySetResult(6));
    }
    EXPECT_EQ(fromSource.Result(), 7);
    EXPECT_EQ(log, (Log{"resumed sourced", "sourced"}));

    log.clear();
    Task<int> hop = SwitchToPoolAndBack(&log);
    ASSERT_TRUE(PumpUntil([&] { return hop.IsCompleted(); }));
    EXPECT_EQ(hop.Result(), 2);
    EXPECT_EQ(log, (Log{"pool hopper"}));
    EXPECT_TRUE(Unobserved().empty());
}

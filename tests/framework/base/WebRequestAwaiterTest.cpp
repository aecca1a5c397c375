// Tests of WebRequestAwaiter with a hand-completed operation.
#include "framework/base/WebRequestAwaiter.h"

#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace Zantic::Zanlib;
using engine::Task;

namespace {

Task<void> AwaitOp(engine::AsyncOperation* op, int* stage) {
    *stage = 1;
    co_await GetAwaiter(*op);
    *stage = 2;
}

TEST(WebRequestAwaiterTest, ResumesInsideTheCompletion) {
    engine::AsyncOperation op;
    int stage = 0;
    Task<void> t = AwaitOp(&op, &stage);
    EXPECT_EQ(stage, 1);
    op.Complete();
    EXPECT_EQ(stage, 2);
    EXPECT_TRUE(t.IsSucceeded());
}

TEST(WebRequestAwaiterTest, AlreadyDoneOperationCompletesAtOnce) {
    engine::AsyncOperation op;
    op.Complete();
    WebRequestAwaiter awaiter(op); // the handler runs during registration and finds no continuation
    EXPECT_TRUE(awaiter.IsCompleted());
    int stage = 0;
    Task<void> t = AwaitOp(&op, &stage);
    EXPECT_EQ(stage, 2);
}

TEST(WebRequestAwaiterTest, AnAwaiterDroppedBeforeCompletionIsHarmless) {
    engine::AsyncOperation op;
    { WebRequestAwaiter unused(op); }
    EXPECT_NO_FATAL_FAILURE(op.Complete());
    EXPECT_TRUE(op.IsDone());
}

TEST(WebRequestAwaiterTest, CompletionOffTheMainThreadResumesOnMain) {
    engine::Scheduler::Main().Reset();
    engine::MainThread::Init();
    engine::AsyncOperation op;
    std::thread::id resumedOn;
    auto body = [](engine::AsyncOperation* o, std::thread::id* on) -> Task<void> {
        co_await GetAwaiter(*o);
        *on = std::this_thread::get_id();
    };
    Task<void> t = body(&op, &resumedOn);
    std::thread worker([&] { op.Complete(); });
    worker.join();
    EXPECT_FALSE(t.IsCompleted());
    engine::Scheduler::Main().RunFrame(engine::FrameTime{1, 0.1, 0.1, 1.0f});
    EXPECT_TRUE(t.IsSucceeded());
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    engine::Scheduler::Main().Reset();
}

// A waiting coroutine lives in the operation's handler, not in itself: when the operation can no
// longer complete (abandoned, or gone), the coroutine is destroyed instead of left suspended
// holding its own resumption. Its task stays pending; only completion resumes it.
TEST(WebRequestAwaiterTest, AWaitingCoroutineEndsWhenItsOperationCanNoLongerComplete) {
    struct Case {
        const char* name;
        bool abandonFirst;  // abandoned between the awaiter's making and the await
        std::function<void(std::unique_ptr<engine::AsyncOperation>&)> end;
        bool resumed;
    };
    const std::vector<Case> cases = {
        {"completed", false, [](auto& op) { op->Complete(); }, true},
        {"abandoned while awaited", false, [](auto& op) { op->Abandon(); }, false},
        {"destroyed while awaited", false, [](auto& op) { op.reset(); }, false},
        {"abandoned before the await", true, [](auto&) {}, false},
    };
    auto body = [](engine::AsyncOperation* o, bool abandonFirst, int* stage) -> Task<void> {
        WebRequestAwaiter awaiter = GetAwaiter(*o);
        if (abandonFirst) o->Abandon();
        co_await awaiter;
        *stage = 2;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t framesBefore = engine::LiveTaskFrames();
        auto op = std::make_unique<engine::AsyncOperation>();
        int stage = 0;
        Task<void> t = body(op.get(), c.abandonFirst, &stage);
        c.end(op);
        EXPECT_EQ(stage, c.resumed ? 2 : 0);
        EXPECT_EQ(t.IsSucceeded(), c.resumed);
        EXPECT_EQ(t.IsCompleted(), c.resumed);
        EXPECT_EQ(engine::LiveTaskFrames(), framesBefore);
    }
}

// Code handed to an awaiter of an abandoned operation is dropped, never run; on a done one it runs.
TEST(WebRequestAwaiterTest, AContinuationAfterTheEndRunsOnlyIfTheOperationIsDone) {
    for (bool done : {true, false}) {
        SCOPED_TRACE(done ? "done" : "abandoned");
        engine::AsyncOperation op;
        WebRequestAwaiter awaiter(op);
        done ? op.Complete() : op.Abandon();
        auto marker = std::make_shared<int>(0);
        std::weak_ptr<int> alive = marker;
        awaiter.OnCompleted([marker] { *marker = 1; });
        EXPECT_EQ(*marker, done ? 1 : 0);
        marker.reset();
        EXPECT_TRUE(alive.expired()); // kept by nothing: neither run later nor leaked
    }
}

} // namespace

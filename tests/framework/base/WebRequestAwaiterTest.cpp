// Tests of WebRequestAwaiter with a hand-completed operation.
#include "framework/base/WebRequestAwaiter.h"

#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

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

} // namespace

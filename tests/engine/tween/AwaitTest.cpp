// Awaiting tweens from coroutines: resumed on completion and on kill, never left hanging.
#include "TweenTestSupport.h"

#include "engine/async/Task.h"

using namespace engine;
using tweentest::Linear;

namespace {

class AwaitTest : public tweentest::TweenFixture {};

// Awaits `t` and records whether it had completed or was killed.
Task<void> AwaitAndRecord(Tween t, std::vector<std::string>* log) {
    // The handle is a by-value parameter, so it lives in the coroutine frame and can still be
    // asked how the tween ended after it is dead. The log is a raw pointer and must outlive the
    // task.
    co_await t;
    log->push_back(t.IsComplete() ? "completed" : "killed");
}

// Plays two tweens one after the other by awaiting.
Task<void> Chain(float* v) {
    // The second tween is not created until the first has ended, so it starts from the 1 left in
    // v.
    co_await Linear(v, 1, 0.5f);
    co_await Linear(v, 0, 0.5f);
}

TEST_F(AwaitTest, ResumesWhenTheTweenCompletes) {
    float v = 0;
    auto t = Linear(&v, 1, 1);
    auto task = AwaitAndRecord(t, &log_);
    // Three steps reach 0.75 s of a 1 s tween; the fourth completes it.
    Step(3, 0.25f);
    EXPECT_FALSE(task.IsCompleted());
    Step(1, 0.25f);
    EXPECT_TRUE(task.IsSucceeded());
    EXPECT_EQ(log_, (std::vector<std::string>{"completed"}));
}

TEST_F(AwaitTest, ResumesWhenKilledWithOrWithoutComplete) {
    float a = 0, b = 0;
    auto ta = Linear(&a, 1, 1);
    auto tb = Linear(&b, 1, 1);
    auto wa = AwaitAndRecord(ta, &log_);
    auto wb = AwaitAndRecord(tb, &log_);
    // Awaiters resume inside Kill, without a step, so the log follows the order of the kills.
    // Kill(true) finishes the tween first and therefore records "completed".
    ta.Kill();
    tb.Kill(true);
    EXPECT_TRUE(wa.IsSucceeded());
    EXPECT_TRUE(wb.IsSucceeded());
    EXPECT_EQ(log_, (std::vector<std::string>{"killed", "completed"}));
}

TEST_F(AwaitTest, KillAllReleasesEveryAwaiterIncludingEndlessAndNested) {
    float a = 0, b = 0;
    // Endless loops never complete, so a kill is the only way to release this awaiter.
    auto endless = Linear(&a, 1, 1).SetLoops(-1, LoopType::Yoyo);
    Tween nested = Linear(&b, 1, 1);
    auto seq = Tweens::NewSequence();
    seq.Append(nested);
    auto w1 = AwaitAndRecord(endless, &log_);
    auto w2 = AwaitAndRecord(seq, &log_);
    auto w3 = AwaitAndRecord(nested, &log_);
    Step(2, 0.25f);
    TweenManager::Instance().KillAll();
    EXPECT_TRUE(w1.IsCompleted());
    EXPECT_TRUE(w2.IsCompleted());
    EXPECT_TRUE(w3.IsCompleted());
    // Only the count is checked; the order in which KillAll releases them is left open.
    EXPECT_EQ(log_.size(), 3u);
}

TEST_F(AwaitTest, AwaitingADeadOrEmptyHandleContinuesAtOnce) {
    float v = 0;
    auto t = Linear(&v, 1, 1);
    t.Kill();
    auto w = AwaitAndRecord(t, &log_);
    EXPECT_TRUE(w.IsSucceeded());
    // A default handle refers to no tween, and awaiting it must not suspend.
    auto w2 = AwaitAndRecord(Tween(), &log_);
    EXPECT_TRUE(w2.IsSucceeded());
}

TEST_F(AwaitTest, ACoroutineChainsTweensFrameByFrame) {
    float v = 0;
    auto task = Chain(&v);
    Step(2, 0.25f);
    EXPECT_EQ(v, 1);
    // The second tween was made inside the update: it first moves on the next one.
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    Step(1, 0.25f);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(task.IsSucceeded());
}

TEST_F(AwaitTest, CompletionCallbacksAndAwaitersBothRun) {
    float v = 0;
    int callbacks = 0;
    // OnComplete adds a callback rather than replacing the earlier one.
    auto t = Linear(&v, 1, 0.5f).OnComplete([&] { ++callbacks; }).OnComplete([&] { ++callbacks; });
    auto w = AwaitAndRecord(t, &log_);
    Step(2, 0.25f);
    EXPECT_EQ(callbacks, 2);
    EXPECT_TRUE(w.IsSucceeded());
}

} // namespace

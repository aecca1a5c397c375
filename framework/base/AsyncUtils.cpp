// AsyncUtils.cpp: main-thread record and the frame waits.
#include "framework/base/AsyncUtils.h"

#include "engine/core/Time.h"
#include "framework/base/DebugX.h"
#include "framework/base/TimeUtils.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------------------------------------
// Main thread
// ---------------------------------------------------------------------------------------------

namespace {
// -1 means unknown. Ids are handed out from 1 upward, so no thread matches the unknown state by
// accident.
std::atomic<int32_t> gMainThreadId{-1};
std::atomic<int32_t> gNextThreadId{1};

// float milliseconds truncated toward zero, kept inside the 32-bit range.
int32_t TruncateMs(double ms) {
    // NaN would slip through both range tests below and reach the cast, where converting it to an
    // integer is undefined.
    if (std::isnan(ms)) return 0;
    if (ms >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (ms <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    // Drops the fraction: 1999.9 gives 1999, and 0.5 and -0.5 both give 0.
    return static_cast<int32_t>(ms);
}
} // namespace

int32_t AsyncUtils::MainThreadId() { return gMainThreadId.load(std::memory_order_acquire); }
void AsyncUtils::SetMainThreadId(int32_t id) { gMainThreadId.store(id, std::memory_order_release); }

int32_t AsyncUtils::CurrentThreadId() {
    // The initializer runs once per thread, on its first call, so the number stays the same for
    // that thread afterwards.
    thread_local int32_t id = gNextThreadId.fetch_add(1);
    return id;
}

void AsyncUtils::InitOnMainThread() {
    SetMainThreadId(CurrentThreadId());
    engine::MainThread::Init();
    // Marked last, once both the framework and the engine know the main thread.
    DebugX::MarkSet("MainThreadId");
}

bool AsyncUtils::IsMainThread(bool returnFalseIfUnknown) {
    int32_t main = MainThreadId();
    if (main == -1) {
        if (returnFalseIfUnknown) return false;
        throw std::runtime_error("AsyncUtils.InitOnMainThread() was never called");
    }
    return CurrentThreadId() == main;
}

bool AsyncUtils::AssertMainThread(const std::string& operationName, bool noException) {
    // While the main thread is unknown, noException makes this log and return false; without it,
    // IsMainThread throws its own std::runtime_error and NotOnMainThreadError is not reached.
    if (IsMainThread(noException)) return true;
    std::string message = "Operation " + operationName + " was executed from outside the main thread";
    if (noException) {
        DebugX::LogError(message);
        return false;
    }
    throw NotOnMainThreadError(message);
}

void AsyncUtils::AssertMainThreadEditorOnly() {
    if (!IsMainThread(true)) DebugX::LogError("Operation was executed from outside the main thread");
}

void AsyncUtils::ResetForTests() { SetMainThreadId(-1); }

bool SwitchToMainThreadAwaitable::Awaiter::IsCompleted() const {
    // While the main thread is unknown this compares with -1 and is false, so the continuation is
    // queued even on the thread that will become the main one.
    return AsyncUtils::CurrentThreadId() == AsyncUtils::MainThreadId();
}

void SwitchToMainThreadAwaitable::Awaiter::OnCompleted(std::function<void()> continuation) const {
    engine::Scheduler::Main().Post(std::move(continuation));
}

// ---------------------------------------------------------------------------------------------
// Waits
// ---------------------------------------------------------------------------------------------

engine::Task<void> AsyncUtils::WhenAll(std::vector<engine::Task<void>> tasks) {
    return engine::WhenAll(std::move(tasks));
}

engine::Task<void> AsyncUtils::WhenAll(std::vector<std::function<engine::Task<void>()>> tasks) {
    return engine::WhenAll(std::move(tasks));
}

namespace {
engine::Task<void> DelayRealtimeWholeMs(int32_t ms, bool makeSureToSkipAFrame) {
    uint64_t frame = engine::Scheduler::Main().Now().frame;
    co_await engine::DelayRealtime(ms);
    // A short wait can end in the frame it began in; the frame number taken before the wait
    // reveals that, and one yield then moves on to the next.
    if (makeSureToSkipAFrame && engine::Scheduler::Main().Now().frame == frame) co_await engine::Yield();
}

// A scaled-time delay that, like a polled timer, ends no earlier than the next frame at 0 ms.
engine::Task<void> ScaledDelay(int32_t ms) {
    // Only exactly 0 takes this path. WaitForSeconds(0.0005) is cut from 0.5 ms to 0 and waits one
    // frame, while a negative number goes on to DelayScaled.
    if (ms == 0) co_await engine::Yield();
    else co_await engine::DelayScaled(ms);
}
} // namespace

engine::Task<void> AsyncUtils::DelayRealtimeSec(float timeSec, bool makeSureToSkipAFrame) {
    // Written as a negated comparison so that NaN also completes at once. This return comes before
    // makeSureToSkipAFrame is used, so no frame passes here.
    if (!(timeSec > 1e-7f)) return engine::CompletedTask();
    return DelayRealtimeWholeMs(TruncateMs(static_cast<double>(timeSec * 1000.0f)), makeSureToSkipAFrame);
}

engine::Task<void> AsyncUtils::DelayRealtimeMs(int32_t timeMs, bool makeSureToSkipAFrame) {
    if (timeMs <= 0) return engine::CompletedTask();
    return DelayRealtimeWholeMs(timeMs, makeSureToSkipAFrame);
}

engine::Task<void> AsyncUtils::WaitForSeconds(float seconds) {
    return ScaledDelay(TruncateMs(static_cast<double>(seconds * 1000.0f)));
}

engine::Task<void> AsyncUtils::WaitForSecondsUnscaled(float seconds) {
    // Read once, at the start: at scale 0.5, 2 seconds become 1000 scaled ms, which last 2 real
    // seconds. A later change of scale stretches or shortens the wait.
    float scale = engine::Time::TimeScale();
    return ScaledDelay(TruncateMs(static_cast<double>(scale * seconds * 1000.0f)));
}

namespace {
// Takes the function by value, so the coroutine keeps it alive across its yields after the caller
// has returned.
engine::Task<void> RunYieldingLoop(std::function<bool(YieldingLoopContext&)> func) {
    YieldingLoopContext ctx;
    ctx.RealtimeSinceStartupAtLoopStart = TimeUtils::RealtimeSinceStartup();
    for (;;) {
        if (ctx.IterationId > 0)
            ctx.RealtimeSinceLoopStart = TimeUtils::RealtimeSinceStartup() - ctx.RealtimeSinceStartupAtLoopStart;
        bool again = func(ctx);
        ctx.IterationId += 1;
        // Tested before the yield, so the last call ends the loop within its own frame. A body
        // returning true, true, false sees IterationId 0, 1 and 2, with two yields between.
        if (!again) co_return;
        co_await engine::Yield();
    }
}
} // namespace

engine::Task<void> AsyncUtils::YieldingLoopWhile(std::function<bool(YieldingLoopContext&)> func) {
    return RunYieldingLoop(std::move(func));
}

// Only a failure held by the task is dropped with it. An exception from the call itself, such as
// std::bad_function_call for an empty action, reaches the caller.
void AsyncUtils::StartAsyncRunNoAwait(const std::function<engine::Task<void>()>& action) {
    (void)action();
}

} // namespace Zantic::Zanlib

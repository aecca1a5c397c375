// AsyncUtils.h: the main-thread record, moving work to a worker and back, and the framework's waits.
//
// Two kinds of code run here: the main thread's frame loop and the shared thread pool. Every task
// below completes on the main thread, inside the engine scheduler's per-frame drain (frame waits
// complete only while frames run). Call TimeUtils::InitOnMainThread and then
// AsyncUtils::InitOnMainThread on the main thread before anything else.
#pragma once

#include "engine/async/Combinators.h"
#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/async/ThreadPool.h"
#include "framework/base/ProfilingUtils.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Zantic::Zanlib {

// Thrown by AssertMainThread off the main thread.
class NotOnMainThreadError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// ---------------------------------------------------------------------------------------------
// Profiling seam
// ---------------------------------------------------------------------------------------------

// The profiling section that thread-pool runs open (outer on the caller, ".Inner" on the worker).
// A scope: opened by the constructor, closed by the destructor.
class ThreadPoolProfileScope {
public:
    ThreadPoolProfileScope(std::string_view name, bool enabled, int flushIntervalMs)
        : section_(ProfilingUtils::ProfileSection(std::string(name), enabled, flushIntervalMs)) {}

private:
    ProfilingUtils::Section section_; // ends with the scope
};

// ---------------------------------------------------------------------------------------------
// Awaitables and loop context
// ---------------------------------------------------------------------------------------------

// What `AsyncUtils::SwitchToMainThread()` returns.
class SwitchToMainThreadAwaitable {
public:
    class Awaiter {
    public:
        // Exactly when the calling thread is the recorded main thread (false while unknown).
        bool IsCompleted() const;
        void GetResult() const {}
        // Queues `continuation` for the next frame's drain on the main thread.
        void OnCompleted(std::function<void()> continuation) const;
        void UnsafeOnCompleted(std::function<void()> continuation) const { OnCompleted(std::move(continuation)); }

        bool await_ready() const { return IsCompleted(); }
        void await_suspend(std::coroutine_handle<> h) const { OnCompleted(engine::detail::OwnedResume(h)); }
        void await_resume() const {}
    };
    Awaiter GetAwaiter() const { return {}; }
    Awaiter operator co_await() const { return {}; }
};

// The state a YieldingLoopWhile body sees.
struct YieldingLoopContext {
    float RealtimeSinceStartupAtLoopStart = 0; // TimeUtils::RealtimeSinceStartup when the loop began
    float RealtimeSinceLoopStart = 0;          // seconds since the loop began; 0 on the first call
    int32_t IterationId = 0;                   // completed calls of the body; 0 on the first call
};

// ---------------------------------------------------------------------------------------------
// AsyncUtils
// ---------------------------------------------------------------------------------------------

class AsyncUtils {
public:
    // The main thread's id; -1 until InitOnMainThread.
    static int32_t MainThreadId();
    static void SetMainThreadId(int32_t id);
    // A small id of the calling thread (stable for its life; never -1).
    static int32_t CurrentThreadId();

    // Records the calling thread as the main thread (also for the engine), then marks "MainThreadId".
    static void InitOnMainThread();
    // Whether the calling thread is the main thread. Throws when it is unknown, unless
    // `returnFalseIfUnknown`.
    static bool IsMainThread(bool returnFalseIfUnknown = false);
    // True on the main thread; otherwise throws NotOnMainThreadError, or with `noException` logs the
    // error and returns false.
    static bool AssertMainThread(const std::string& operationName, bool noException = false);
    // Logs an error when not (known to be) on the main thread; never throws.
    static void AssertMainThreadEditorOnly();
    // Continues inline on the main thread, else at the next frame on the main thread.
    static SwitchToMainThreadAwaitable SwitchToMainThread() { return {}; }

    // Runs `func` on a worker (or inline when `runOnWorkerThread` is false) and completes on the
    // main thread with its value or its failure (the same exception object). Profiled under `name`.
    template <typename F>
    static auto RunOnThreadPool(F func, bool runOnWorkerThread = true, std::optional<std::string> name = std::nullopt)
        -> engine::Task<std::invoke_result_t<F&>>;

    // Waits for every non-empty task; then fails with the first failure in array order.
    static engine::Task<void> WhenAll(std::vector<engine::Task<void>> tasks);
    // Starts every non-empty function's task in order, then waits for all as above.
    static engine::Task<void> WhenAll(std::vector<std::function<engine::Task<void>()>> tasks);

    // Real-time wait; at once when `timeSec` is not above 1e-7. With `makeSureToSkipAFrame`, at
    // least one frame passes.
    static engine::Task<void> DelayRealtimeSec(float timeSec, bool makeSureToSkipAFrame = false);
    // Real-time wait; at once when `timeMs` <= 0.
    static engine::Task<void> DelayRealtimeMs(int32_t timeMs, bool makeSureToSkipAFrame = false);
    // Wait in scaled game time; a negative duration fails with std::out_of_range.
    static engine::Task<void> WaitForSeconds(float seconds);
    // About `seconds` of real time, measured in scaled time at the time scale read now.
    static engine::Task<void> WaitForSecondsUnscaled(float seconds);
    // Calls `func` now, then once per frame while it returns true. A throw fails the task.
    static engine::Task<void> YieldingLoopWhile(std::function<bool(YieldingLoopContext&)> func);
    // Calls `action` and drops its task (its failure goes to the unobserved-exception handler).
    static void StartAsyncRunNoAwait(const std::function<engine::Task<void>()>& action);

    // Forgets the main thread (tests).
    static void ResetForTests();

private:
    template <typename R, typename F>
    static engine::Task<R> RunOnThreadPoolImpl(F func, bool runOnWorkerThread, std::optional<std::string> name);
};

// ---------------------------------------------------------------------------------------------
// RunOnThreadPool
// ---------------------------------------------------------------------------------------------

template <typename F>
auto AsyncUtils::RunOnThreadPool(F func, bool runOnWorkerThread, std::optional<std::string> name)
    -> engine::Task<std::invoke_result_t<F&>> {
    return RunOnThreadPoolImpl<std::invoke_result_t<F&>>(std::move(func), runOnWorkerThread, std::move(name));
}

template <typename R, typename F>
engine::Task<R> AsyncUtils::RunOnThreadPoolImpl(F func, bool runOnWorkerThread, std::optional<std::string> name) {
    // Closed on every path: its destructor runs before the task publishes its outcome.
    ThreadPoolProfileScope outer(name ? *name : std::string(), name.has_value(), 0);
    if (runOnWorkerThread) co_await engine::SwitchToThreadPool();
    std::exception_ptr error;
    std::optional<engine::detail::Stored<R>> value;
    {
        ThreadPoolProfileScope inner(name ? *name + ".Inner" : std::string(), name.has_value() && runOnWorkerThread, 0);
        try {
            if constexpr (std::is_void_v<R>) { func(); value.emplace(); }
            else value.emplace(func());
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (runOnWorkerThread) co_await SwitchToMainThread();
    if (error) std::rethrow_exception(error);
    if constexpr (std::is_void_v<R>) co_return;
    else co_return std::move(*value);
}

} // namespace Zantic::Zanlib

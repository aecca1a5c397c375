// Scheduler.h: the main thread's frame scheduler and the frame awaitables.
//
// The engine calls `Scheduler::Main().RunFrame(time)` once per frame, at one fixed point of the
// update step. Each call first takes everything posted so far, then the timers that are due, and
// runs them in that order. Items posted while it runs wait for the next call, so `Yield()` always
// means the next frame. Posting is thread-safe: a worker hands work to the main thread by posting.
//
// Delays are polled against the `FrameTime` of each call, never against a system clock, so tests
// drive them with hand-made frame times. A delay is measured from the time of the last frame run.
#pragma once

#include "engine/async/Task.h"

#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Frame time and the scheduler
// ---------------------------------------------------------------------------------------------

// What the frame loop tells the scheduler about the frame being run.
struct FrameTime {
    uint64_t frame = 0;      // frame count
    double realTime = 0.0;   // real seconds since start-up (monotonic, ignores the time scale)
    double scaledTime = 0.0; // game seconds since start-up (follows the time scale)
    float timeScale = 1.0f;  // the time scale of this frame
};

// Which clock a delay is measured on.
enum class TimeBase { Realtime, Scaled };

class Scheduler {
public:
    // The main thread's scheduler.
    static Scheduler& Main();

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs what was posted before this call, then the timers due at `time`. Main thread only.
    void RunFrame(const FrameTime& time);
    // Queues `fn` for the next RunFrame (thread-safe). A throwing item is reported, not propagated.
    void Post(std::function<void()> fn);
    // Calls `fn` in the first RunFrame whose clock reads at least now + `seconds` (thread-safe).
    void AddTimer(TimeBase base, double seconds, std::function<void()> fn);

    // The time of the last RunFrame (zero before the first).
    FrameTime Now() const;
    // Items posted and not yet run.
    size_t PendingCount() const;
    // Timers not yet fired.
    size_t TimerCount() const;
    // Blocks until something is posted or `timeout` passes; whether something is pending. For
    // headless loops and tests that wait on worker threads without spinning.
    bool WaitForPosted(std::chrono::milliseconds timeout);
    // Drops every pending item and timer and resets the time (tests).
    void Reset();

private:
    struct Timer {
        TimeBase base;             // clock
        double deadline;           // clock reading at which it fires
        uint64_t seq;              // registration order, for ties
        std::function<void()> fn;  // what to run
    };
    static void RunGuarded(std::function<void()>& fn);

    mutable std::mutex mu_;                 // guards everything below
    std::condition_variable posted_;        // signalled on Post
    std::vector<std::function<void()>> queue_; // posted, waiting for the next frame
    std::vector<Timer> timers_;             // pending timers, unordered
    uint64_t nextSeq_ = 0;                  // next timer sequence number
    FrameTime now_;                         // time of the last frame run
};

// ---------------------------------------------------------------------------------------------
// The main thread
// ---------------------------------------------------------------------------------------------

class MainThread {
public:
    // Records the calling thread as the main thread.
    static void Init();
    // Whether Init has run.
    static bool IsInitialized();
    // Whether the calling thread is the recorded main thread (false before Init).
    static bool IsMainThread();
    // Runs `fn` on the main thread at the next frame (thread-safe).
    static void Post(std::function<void()> fn) { Scheduler::Main().Post(std::move(fn)); }
};

// ---------------------------------------------------------------------------------------------
// Awaitables
// ---------------------------------------------------------------------------------------------

// `co_await Yield()` continues at the next frame's RunFrame.
struct YieldAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { Scheduler::Main().Post(detail::OwnedResume(h)); }
    void await_resume() const noexcept {}
};
inline YieldAwaiter Yield() { return {}; }

// `co_await SwitchToMainThread()` continues inline on the main thread, else at the next frame on
// the main thread.
struct MainThreadAwaiter {
    bool await_ready() const noexcept { return MainThread::IsMainThread(); }
    void await_suspend(std::coroutine_handle<> h) const { Scheduler::Main().Post(detail::OwnedResume(h)); }
    void await_resume() const noexcept {}
};
inline MainThreadAwaiter SwitchToMainThread() { return {}; }

// A delay of `ms` milliseconds of real time (ignoring the time scale), polled per frame. 0
// completes at once; a negative value gives a task failed with std::out_of_range.
Task<void> DelayRealtime(int64_t ms);
// A delay of `ms` milliseconds of scaled game time, polled per frame; 0 and negatives as above.
Task<void> DelayScaled(int64_t ms);
// A delay on the given clock.
Task<void> Delay(int64_t ms, TimeBase base);

} // namespace engine

// Scheduler.cpp: the frame scheduler, the main-thread record and the delays.
#include "engine/async/Scheduler.h"

#include "engine/async/Assert.h"
#include "engine/async/TaskCompletionSource.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Scheduler
// ---------------------------------------------------------------------------------------------

// Clock readings within this of a deadline count as reaching it (frame deltas are inexact sums).
static constexpr double kDeadlineSlack = 1e-9;

Scheduler& Scheduler::Main() {
    // Never destroyed: work still scheduled when the process ends (a periodic loop's timer, a post
    // nobody drains) stays as it is instead of being torn down after the statics it may touch.
    static Scheduler* const instance = new Scheduler();
    return *instance;
}

// The catch is per item: the batch has already left the queue, so an escaping exception would lose
// everything after it.
void Scheduler::RunGuarded(std::function<void()>& fn) {
    try { fn(); } catch (...) { ReportUnobservedException(std::current_exception()); }
}

// Collects the work under the lock but runs it unlocked, because callbacks may call Post or
// AddTimer, which take the same non-recursive mutex. What they add lands in the emptied members
// and waits for a later call.
void Scheduler::RunFrame(const FrameTime& time) {
    ENGINE_ASSERT_MAIN_THREAD();
    std::vector<std::function<void()>> batch;
    std::vector<Timer> due;
    {
        std::lock_guard lock(mu_);
        // Set before any callback runs, so a timer added during this frame is measured from this
        // frame's time.
        now_ = time;
        batch.swap(queue_);
        auto reached = [&](const Timer& t) {
            double clock = t.base == TimeBase::Realtime ? time.realTime : time.scaledTime;
            return clock + kDeadlineSlack >= t.deadline;
        };
        // Moves the due timers to the tail, from where they are moved out and erased. With
        // real-time deadlines 1.0, 3.0 and 2.0 and a clock at 2.0, 3.0 stays and the other two are
        // taken.
        auto split = std::stable_partition(timers_.begin(), timers_.end(),
                                           [&](const Timer& t) { return !reached(t); });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(timers_.end()));
        timers_.erase(split, timers_.end());
    }
    // Earlier deadlines run first even when one frame passes several; equal ones keep registration
    // order. Deadlines of both clocks are compared as plain numbers.
    std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
        return a.deadline != b.deadline ? a.deadline < b.deadline : a.seq < b.seq;
    });
    for (auto& fn : batch) RunGuarded(fn);
    for (auto& t : due) RunGuarded(t.fn);
}

void Scheduler::Post(std::function<void()> fn) {
    {
        std::lock_guard lock(mu_);
        queue_.push_back(std::move(fn));
    }
    // Notifying after the unlock lets a woken waiter take the mutex at once.
    posted_.notify_all();
}

void Scheduler::AddTimer(TimeBase base, double seconds, std::function<void()> fn) {
    std::lock_guard lock(mu_);
    // Counts from the last frame's reading, not from the moment of the call: with realTime at 2.0,
    // a 0.5 second timer gets deadline 2.5.
    double start = base == TimeBase::Realtime ? now_.realTime : now_.scaledTime;
    timers_.push_back(Timer{base, start + seconds, nextSeq_++, std::move(fn)});
}

FrameTime Scheduler::Now() const {
    std::lock_guard lock(mu_);
    return now_;
}

size_t Scheduler::PendingCount() const {
    std::lock_guard lock(mu_);
    return queue_.size();
}

size_t Scheduler::TimerCount() const {
    std::lock_guard lock(mu_);
    return timers_.size();
}

bool Scheduler::WaitForPosted(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    // The predicate returns at once when items are already queued and ignores spurious wake-ups.
    // Nothing is taken from the queue here; RunFrame does that.
    return posted_.wait_for(lock, timeout, [&] { return !queue_.empty(); });
}

// Leaves nextSeq_ running on, since only the relative order of sequence numbers matters.
void Scheduler::Reset() {
    std::vector<std::function<void()>> dropQueue;
    std::vector<Timer> dropTimers;
    {
        std::lock_guard lock(mu_);
        dropQueue.swap(queue_);
        dropTimers.swap(timers_);
        now_ = FrameTime{};
    }
    // Destroyed outside the lock: a dropped callback may own task states with their own handlers.
}

// ---------------------------------------------------------------------------------------------
// Main thread
// ---------------------------------------------------------------------------------------------

namespace {
std::atomic<bool> gMainKnown{false};
// A plain variable, published by gMainKnown: it is written before the release store and read only
// after an acquire load has seen true.
std::thread::id gMainId;
} // namespace

void MainThread::Init() {
    gMainId = std::this_thread::get_id();
    gMainKnown.store(true, std::memory_order_release);
}

bool MainThread::IsInitialized() { return gMainKnown.load(std::memory_order_acquire); }

bool MainThread::IsMainThread() {
    // The order of the operands matters: gMainId may be read only once IsInitialized has returned
    // true.
    return IsInitialized() && std::this_thread::get_id() == gMainId;
}

// ---------------------------------------------------------------------------------------------
// Delays
// ---------------------------------------------------------------------------------------------

Task<void> Delay(int64_t ms, TimeBase base) {
    if (ms < 0)
        return Task<void>::FromException(std::make_exception_ptr(
            std::out_of_range("Delay time must not be negative: " + std::to_string(ms) + " ms")));
    // Already complete, so awaiting it continues inline without letting a frame pass, unlike
    // Yield.
    if (ms == 0) return CompletedTask();
    TaskCompletionSource<void> tcs;
    // Milliseconds become seconds, so 250 gives 0.25. The callback holds its own copy of the
    // source, which keeps it alive until the timer fires or is dropped.
    Scheduler::Main().AddTimer(base, static_cast<double>(ms) / 1000.0, [tcs] { (void)tcs.TrySetResult(); });
    return tcs.GetTask();
}

Task<void> DelayRealtime(int64_t ms) { return Delay(ms, TimeBase::Realtime); }
Task<void> DelayScaled(int64_t ms) { return Delay(ms, TimeBase::Scaled); }

} // namespace engine

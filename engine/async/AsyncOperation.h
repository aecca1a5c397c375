// AsyncOperation.h: an operation that finishes once, with a done flag and completion handlers.
//
// The shape of the engine's long-running requests (HTTP and the like): the owner calls `Complete()`
// once, on the main thread; handlers run inside that call in registration order. A handler added
// after completion runs at once, during registration. Owners that finish on a worker must post
// `Complete()` to the main thread (MainThread::Post), so awaiting code resumes there.
//
// The handlers own what they would resume: a coroutine waiting on the operation lives in them, and
// usually holds the operation too. An owner that can no longer complete the operation (its
// transfer was dropped at shutdown, its completion post was dropped by a scheduler reset) calls
// `Abandon()`: the handlers are dropped unrun, which destroys the waiting coroutines and breaks
// that ownership cycle instead of leaking both.
#pragma once

#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"

#include <functional>
#include <utility>
#include <vector>

namespace engine {

class AsyncOperation {
public:
    using Handler = std::function<void(AsyncOperation&)>;

    AsyncOperation() = default;
    virtual ~AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    // Whether the operation has finished.
    bool IsDone() const { return done_; }
    // Whether nothing will complete the operation any more (see Abandon).
    bool IsAbandoned() const { return abandoned_; }
    // Adds a completion handler; runs it at once when already done, drops it unrun when abandoned.
    void AddCompletedHandler(Handler h) {
        if (done_) { h(*this); return; }
        if (abandoned_) return;
        handlers_.push_back(std::move(h));
    }
    // Marks the operation done and runs the handlers once; later calls do nothing.
    void Complete() {
        if (done_) return;
        done_ = true;
        auto run = std::move(handlers_);
        handlers_.clear();
        for (auto& h : run) h(*this);
    }
    // Nothing will complete the operation: drops the waiting handlers unrun (the operation stays
    // not done). Does nothing once done.
    void Abandon() {
        if (done_ || abandoned_) return;
        abandoned_ = true;
        auto dropped = std::move(handlers_);
        handlers_.clear();
        // `dropped` goes here, after the fields are settled: a dropped coroutine may hold this operation.
    }
    // A task that completes when the operation does; abandoned with it (Task.h) when it is.
    Task<void> AsTask() {
        TaskCompletionSource<void> tcs;
        AddCompletedHandler([tcs](AsyncOperation&) { (void)tcs.TrySetResult(); });
        return tcs.GetTask();
    }

private:
    bool done_ = false;              // set once by Complete
    bool abandoned_ = false;         // set once by Abandon
    std::vector<Handler> handlers_;  // waiting handlers, in registration order
};

} // namespace engine

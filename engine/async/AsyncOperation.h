// AsyncOperation.h: an operation that finishes once, with a done flag and completion handlers.
//
// The shape of the engine's long-running requests (HTTP and the like): the owner calls `Complete()`
// once, on the main thread; handlers run inside that call in registration order. A handler added
// after completion runs at once, during registration. Owners that finish on a worker must post
// `Complete()` to the main thread (MainThread::Post), so awaiting code resumes there.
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
    // Adds a completion handler; runs it at once when already done.
    void AddCompletedHandler(Handler h) {
        if (done_) { h(*this); return; }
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
    // A task that completes when the operation does.
    Task<void> AsTask() {
        TaskCompletionSource<void> tcs;
        AddCompletedHandler([tcs](AsyncOperation&) { (void)tcs.TrySetResult(); });
        return tcs.GetTask();
    }

private:
    bool done_ = false;              // set once by Complete
    std::vector<Handler> handlers_;  // waiting handlers, in registration order
};

} // namespace engine

// WebRequestAwaiter.h: makes an engine asynchronous operation (a web request) awaitable.
//
// `co_await GetAwaiter(op)` continues at once when the operation is done, else when it completes.
// Operations complete on the main thread, so the awaiting code resumes there; should one complete
// on another thread, the continuation is posted to the main thread instead of run there. The
// awaiter may die before the operation finishes (never awaited): its handler holds only a shared
// slot, never the awaiter itself.
#pragma once

#include "engine/async/AsyncOperation.h"

#include <coroutine>
#include <functional>
#include <memory>

namespace Zantic::Zanlib {

class WebRequestAwaiter {
public:
    // Stores the operation and registers the completion handler (run at once when already done).
    explicit WebRequestAwaiter(engine::AsyncOperation& asyncOp);

    // The operation's done flag.
    bool IsCompleted() const { return asyncOp_->IsDone(); }
    // Nothing: the outcome is read from the request itself.
    void GetResult() const {}
    // Stores the code to resume on completion.
    void OnCompleted(std::function<void()> continuation) { slot_->continuation = std::move(continuation); }

    bool await_ready() const { return IsCompleted(); }
    void await_suspend(std::coroutine_handle<> h) { OnCompleted(engine::detail::OwnedResume(h)); }
    void await_resume() const {}

private:
    struct Slot {
        std::function<void()> continuation; // set by OnCompleted; none before anybody awaits
    };
    // The handler registered on the operation: runs the stored continuation, if any.
    static void OnRequestCompleted(const std::shared_ptr<Slot>& slot);

    engine::AsyncOperation* asyncOp_;   // the operation being awaited (outlives the await)
    std::shared_ptr<Slot> slot_;        // shared with the registered handler
};

// A new awaiter for `asyncOp`, so that `co_await GetAwaiter(op)` reads naturally.
inline WebRequestAwaiter GetAwaiter(engine::AsyncOperation& asyncOp) { return WebRequestAwaiter(asyncOp); }

} // namespace Zantic::Zanlib

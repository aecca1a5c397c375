// WebRequestAwaiter.h: makes an engine asynchronous operation (a web request) awaitable.
//
// `co_await GetAwaiter(op)` continues at once when the operation is done, else when it completes.
// Operations complete on the main thread, so the awaiting code resumes there; should one complete
// on another thread, the continuation is posted to the main thread instead of run there.
//
// The continuation is owned by the handler registered on the operation, never by the awaiter: the
// awaiter lives in the waiting coroutine's frame, so a frame owning its own resumption could never
// be freed. When the operation is abandoned (AsyncOperation.h) the handler goes unrun and takes
// the waiting coroutine with it. The awaiter may die before the operation finishes (never awaited).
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
    // Stores the code to resume on completion: runs it at once when already done, drops it unrun
    // when the operation was abandoned.
    void OnCompleted(std::function<void()> continuation);

    bool await_ready() const { return IsCompleted(); }
    // Parks the coroutine in the handler; false (go on at once) when already done.
    bool await_suspend(std::coroutine_handle<> h);
    void await_resume() const {}

private:
    struct Slot {
        std::function<void()> continuation; // set by OnCompleted; none before anybody awaits
    };
    // The handler registered on the operation: runs the stored continuation, if any.
    static void OnRequestCompleted(const std::shared_ptr<Slot>& slot);
    // Runs `continuation` on the main thread: inline there, posted from elsewhere.
    static void Resume(std::function<void()> continuation);

    engine::AsyncOperation* asyncOp_;   // the operation being awaited (outlives the await)
    std::weak_ptr<Slot> slot_;          // owned by the registered handler: gone once it ran or was dropped
};

// A new awaiter for `asyncOp`, so that `co_await GetAwaiter(op)` reads naturally.
inline WebRequestAwaiter GetAwaiter(engine::AsyncOperation& asyncOp) { return WebRequestAwaiter(asyncOp); }

} // namespace Zantic::Zanlib

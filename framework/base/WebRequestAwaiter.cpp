// WebRequestAwaiter.cpp
#include "framework/base/WebRequestAwaiter.h"

#include "engine/async/Scheduler.h"

namespace Zantic::Zanlib {

WebRequestAwaiter::WebRequestAwaiter(engine::AsyncOperation& asyncOp) : asyncOp_(&asyncOp) {
    auto slot = std::make_shared<Slot>();
    slot_ = slot;
    asyncOp.AddCompletedHandler([slot](engine::AsyncOperation&) { OnRequestCompleted(slot); });
}

void WebRequestAwaiter::OnCompleted(std::function<void()> continuation) {
    if (auto slot = slot_.lock()) {
        slot->continuation = std::move(continuation);
        return;
    }
    // The handler is gone: it ran (done) or was dropped (abandoned, and so is the continuation).
    if (asyncOp_->IsDone()) Resume(std::move(continuation));
}

bool WebRequestAwaiter::await_suspend(std::coroutine_handle<> h) {
    engine::detail::OwnedResume resume(h);
    if (auto slot = slot_.lock()) {
        slot->continuation = resume;
        return true;
    }
    if (asyncOp_->IsDone()) {
        resume.Release();
        return false;
    }
    // Abandoned: `resume` is the last owner of the frame and destroys it as it goes; nothing of
    // this awaiter (which lives in that frame) is touched after.
    return true;
}

void WebRequestAwaiter::OnRequestCompleted(const std::shared_ptr<Slot>& slot) {
    auto continuation = std::move(slot->continuation);
    slot->continuation = nullptr;
    if (continuation) Resume(std::move(continuation));
}

void WebRequestAwaiter::Resume(std::function<void()> continuation) {
    if (engine::MainThread::IsInitialized() && !engine::MainThread::IsMainThread())
        engine::Scheduler::Main().Post(std::move(continuation));
    else
        continuation();
}

} // namespace Zantic::Zanlib

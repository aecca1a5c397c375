// WebRequestAwaiter.cpp
#include "framework/base/WebRequestAwaiter.h"

#include "engine/async/Scheduler.h"

namespace Zantic::Zanlib {

WebRequestAwaiter::WebRequestAwaiter(engine::AsyncOperation& asyncOp)
    : asyncOp_(&asyncOp), slot_(std::make_shared<Slot>()) {
    std::weak_ptr<Slot> weak = slot_;
    asyncOp.AddCompletedHandler([weak](engine::AsyncOperation&) {
        if (auto slot = weak.lock()) OnRequestCompleted(slot);
    });
}

void WebRequestAwaiter::OnRequestCompleted(const std::shared_ptr<Slot>& slot) {
    auto continuation = std::move(slot->continuation);
    slot->continuation = nullptr;
    if (!continuation) return;
    if (engine::MainThread::IsInitialized() && !engine::MainThread::IsMainThread())
        engine::Scheduler::Main().Post(std::move(continuation));
    else
        continuation();
}

} // namespace Zantic::Zanlib

/*
 * Holds back calls to an analytics provider until its SDK start has ended, then runs them in order
 * or drops them. The derived class must call SetInitState before AfterInitComplete, which reads
 * that state to decide the queue's fate. One mutex guards the state, the queue and the draining
 * flag, but queued actions and event handlers run outside it.
 */
#include "framework/analytics/ExternalAnalyticsProvider.h"

#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/DebugX.h"

#include <fmt/format.h>

namespace Zantic::Zanlib {

InitState ExternalAnalyticsProviderServiceBase::GetInitState() const {
    std::lock_guard lock(mutex_);
    return initState_;
}

size_t ExternalAnalyticsProviderServiceBase::QueuedCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void ExternalAnalyticsProviderServiceBase::SetInitState(InitState state) {
    std::lock_guard lock(mutex_);
    initState_ = state;
}

// Three digits are a minimum: 20 gives "_020", while 1000 gives "_1000".
std::string ExternalAnalyticsProviderServiceBase::CounterEventName(const std::string& name, int32_t value) {
    return fmt::format("{}_{:03d}", name, value);
}

void ExternalAnalyticsProviderServiceBase::RunAfterInit(std::function<void()> action) {
    {
        std::lock_guard lock(mutex_);
        if (initState_ == InitState::Failed) return;
        // While the queue is being run, new calls still join its end; running them at once would
        // let them overtake older ones. This includes calls made by a queued action itself.
        if (initState_ == InitState::Uninitialized || draining_) {
            queue_.push_back(std::move(action));
            return;
        }
    }
    // Runs outside the lock because the mutex is not recursive and the action may call back into
    // this object. An exception here reaches the caller, unlike one in Drain.
    action();
}

void ExternalAnalyticsProviderServiceBase::Drain() {
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                // Cleared under the same lock as the empty check, so no call can slip into the
                // queue after the last look and be stranded there.
                draining_ = false;
                return;
            }
            action = std::move(queue_.front());
            queue_.pop_front();
        }
        // One failing call must not lose the calls behind it.
        try {
            action();
        } catch (const std::exception& e) {
            ZanticAnalytics::Exception("external_analytics.track", e);
        } catch (...) {
            ZanticAnalytics::Exception("external_analytics.track", std::current_exception());
        }
    }
}

void ExternalAnalyticsProviderServiceBase::AfterInitComplete() {
    bool initialized = false;
    {
        std::lock_guard lock(mutex_);
        initialized = initState_ == InitState::Initialized;
        // Set before the lock is released, so calls arriving before Drain starts are queued behind
        // the waiting ones.
        if (initialized) draining_ = true;
        else queue_.clear();
    }
    if (initialized) {
        DebugX::Log(providerName_ + " Provider Initialized");
        Drain();
    } else {
        ZanticAnalytics::Error("Failed to initialize " + providerName_ + " provider");
    }
    // Raised last, when the queue has already been run or cleared.
    OnInitComplete.Invoke();
}

} // namespace Zantic::Zanlib

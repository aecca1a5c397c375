// ExternalAnalyticsProvider.h: the base of the external analytics providers.
//
// A provider starts its SDK, then sets its InitState and calls AfterInitComplete. Until then every
// call for it waits in a queue (RunAfterInit); once it is Initialized the queue runs in order and
// later calls run at once; when it Failed, queued and later calls are dropped.
//
// The queue may be run off the main thread (a provider whose SDK answers on a worker): the queue
// is locked, and calls queued while it runs wait behind it, so the order always holds. A queued
// call that fails is reported ("ex.external_analytics.track") and the others still run.
#pragma once

#include "engine/core/Event.h"
#include "framework/base/ServiceBase.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace Zantic::Zanlib {

enum class InitState { Uninitialized = 0, Initialized = 1, Failed = 2 };

class ExternalAnalyticsProviderServiceBase : public ServiceBase {
public:
    InitState GetInitState() const;
    // The display name ("Facebook", "Firebase").
    const std::string& ProviderName() const { return providerName_; }
    // Raised when initialisation ends, successfully or not (on the thread that ended it).
    engine::Event<> OnInitComplete;

    // Runs now when Initialized, queues while Uninitialized, drops when Failed.
    void RunAfterInit(std::function<void()> action);
    // Calls waiting in the queue.
    size_t QueuedCount() const;

    // ---- The milestones each provider turns into its own events ----
    virtual void SendHardCodedValueEvent_Custom(const std::string& name, int32_t value) = 0;
    virtual void SendEvent_LevelEnded(int32_t levelNum) = 0;
    virtual void SendEvent_AdViewed(float virtualCost) = 0;
    virtual void SendEvent_AdViewedRounded(float virtualCostRounded) = 0;
    virtual void SendEvent_AdClicked(float virtualCpc) = 0;
    virtual void SendEvent_FirstOpen() = 0;

    // The counter event's name: `name`, "_", the value padded with "0" to three digits.
    static std::string CounterEventName(const std::string& name, int32_t value);

protected:
    explicit ExternalAnalyticsProviderServiceBase(std::string providerName) : providerName_(std::move(providerName)) {}

    void SetInitState(InitState state);
    // Runs (Initialized) or reports and drops (otherwise) the queue, then raises OnInitComplete.
    void AfterInitComplete();

private:
    void Drain();

    const std::string providerName_;                // display name
    mutable std::mutex mutex_;                      // guards everything below
    InitState initState_ = InitState::Uninitialized; // see GetInitState
    std::deque<std::function<void()>> queue_;       // waiting calls, in order
    bool draining_ = false;                         // the queue is being run
};

} // namespace Zantic::Zanlib

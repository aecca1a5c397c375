/*
 * Starts the app-analytics SDK, turns game milestones into its events, and handles push tokens and
 * messages. OnStart reads the push setting on the main thread and asks for a dependency check,
 * whose answer runs OnDependencies. That step attaches the push handlers, which post their work to
 * the main scheduler because it touches InfraState. A new token or a topic list in a message then
 * leads to the topic coroutines, which read the push setting again. The sends keep no state of
 * their own and log straight to the SDK.
 */
#include "framework/analytics/FirebaseService.h"

#include "engine/async/Scheduler.h"
#include "engine/sdk/AppAnalyticsSdk.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/ContractMarkers.h"
#include "framework/state/InfraState.h"
#include "framework/state/RCBase.h"

namespace Zantic::Zanlib {

using engine::AnalyticsParameter;
using engine::AppAnalyticsSdk;

namespace {

// Counts as off while no configuration loader exists; conf() is called only after that test.
bool PushOn() {
    ConfigBase* conf = RCBase::Loader ? RCBase::conf() : nullptr;
    return conf && conf->push_notifications2;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    // Text of nothing but whitespace ends here; going on would pass npos to substr, which throws.
    // For " news \n" b is 1 and e is 4, so four characters, "news", are kept.
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Start
// ---------------------------------------------------------------------------------------------

void FirebaseService::OnStart() {
    ZAN_MAIN_THREAD_ONLY;
    const bool push = PushOn();  // read here: the answer comes on a worker thread
    // The callback holds a plain pointer to this service, so the instance must still exist when
    // the answer arrives.
    AppAnalyticsSdk::CheckAndFixDependenciesAsync(
        [this, push](engine::DependencyStatus status) { OnDependencies(static_cast<int>(status), push); });
}

void FirebaseService::OnDependencies(int statusValue, bool push) {
    try {
        auto status = static_cast<engine::DependencyStatus>(statusValue);
        AppAnalyticsSdk::SetAnalyticsCollectionEnabled(true);
        // Leaving here skips the push handlers, the Initialized mark and AfterInitComplete, so a
        // failed check does not release queued sends.
        if (status != engine::DependencyStatus::Available) {
            ZanticAnalytics::Error("firebase.dependencies_resolve_failed",
                                   {{"dependencyStatus", engine::DependencyStatusName(status)}});
            return;
        }
        AppAnalyticsSdk::SetAnalyticsCollectionEnabled(true);
        if (push) {
            // The posted task captures its own copy of the token, since the reference may be gone
            // by the time the main thread runs it. The message handler below does the same.
            AppAnalyticsSdk::SetTokenReceivedHandler([this](const std::string& token) {
                engine::Scheduler::Main().Post([this, token] { OnTokenReceived(token); });
            });
            AppAnalyticsSdk::SetMessageReceivedHandler([this](const engine::CloudMessage& message) {
                engine::Scheduler::Main().Post([this, message] { OnMessageReceived(message); });
            });
        }
        // The state changes before AfterInitComplete, so whatever that call runs already sees the
        // provider as Initialized.
        SetInitState(InitState::Initialized);
        AfterInitComplete();
    } catch (const std::exception& e) {
        // Catching here keeps an exception from escaping into the SDK's callback thread.
        ZanticAnalytics::Exception("firebase.dependencies_resolve", e);
    }
}

// ---------------------------------------------------------------------------------------------
// Push messaging
// ---------------------------------------------------------------------------------------------

void FirebaseService::OnTokenReceived(const std::string& token) {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::Info("firebase.fcm_token", {{"token", token}});
    InfraState* infra = InfraState::Instance;
    // Without the framework state the token can be neither compared nor stored, so no subscription
    // is attempted either.
    if (!infra) return;
    const std::optional<std::string>& stored = infra->FCMToken.Value();
    // A token equal to the stored one needs no work; an empty store counts as different, so the
    // first token goes on to subscribe.
    if (stored && *stored == token) return;
    engine::Task<void> renewing = SubscribeToCloudMessageTopic("all");
    (void)renewing;
    // Stored without waiting for the subscription to finish; a failure there is reported inside
    // the coroutine and does not undo this write.
    infra->FCMToken.SetValue(token);
}

void FirebaseService::OnMessageReceived(const engine::CloudMessage& message) {
    ZAN_MAIN_THREAD_ONLY;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    for (const auto& [k, v] : message.data) data[k] = v;
    ZanticAnalytics::Info("firebase.fcm_message", {{"from", message.from}, {"message_id", message.messageId}, {"data", data}});
    auto it = message.data.find("topics_to_unsubscribe_from");
    if (it == message.data.end()) return;
    // Each topic gets its own task, so a failure to leave one does not stop the others.
    for (const std::string& topic : SplitTopics(it->second)) {
        engine::Task<void> leaving = UnsubscribeFromCloudMessageTopic(topic);
        (void)leaving;
    }
}

std::vector<std::string> FirebaseService::SplitTopics(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // For "news, ,sale," the pieces are "news", a blank, "sale" and an empty tail, which gives
    // {"news", "sale"}. After a final comma, start equals the text length, which substr accepts
    // and answers with an empty string.
    for (;;) {
        size_t comma = text.find(',', start);
        std::string piece = Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!piece.empty()) out.push_back(std::move(piece));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// The topic is taken by value because a coroutine may outlive its caller's string; the copy lives
// in the coroutine frame across the await.
engine::Task<void> FirebaseService::SubscribeToCloudMessageTopic(std::string topic) {
    ZAN_MAIN_THREAD_ONLY;
    // Read at each call rather than kept from the start, so a changed setting applies to the next
    // request.
    if (!PushOn()) co_return;
    try {
        engine::Task<void> change = AppAnalyticsSdk::SubscribeAsync(topic);
        // The await stays inside the try so that a failure surfacing here is reported instead of
        // reaching the caller, which drops the task.
        co_await change;
    } catch (const std::exception& e) {
        ZanticAnalytics::Exception("firebase.subscribe_to_topic", e);
    }
}

engine::Task<void> FirebaseService::UnsubscribeFromCloudMessageTopic(std::string topic) {
    ZAN_MAIN_THREAD_ONLY;
    // The setting gates leaving as well: with push off, no unsubscribe request is made.
    if (!PushOn()) co_return;
    try {
        engine::Task<void> change = AppAnalyticsSdk::UnsubscribeAsync(topic);
        co_await change;
    } catch (const std::exception& e) {
        ZanticAnalytics::Exception("firebase.unsubscribe_from_topic", e);
    }
}

// ---------------------------------------------------------------------------------------------
// Sends
// ---------------------------------------------------------------------------------------------

void FirebaseService::SendHardCodedValueEvent_Custom(const std::string& name, int32_t value) {
    // The value travels inside the event name built by CounterEventName; the event carries no
    // parameters.
    AppAnalyticsSdk::LogEvent(CounterEventName(name, value));
}

void FirebaseService::SendEvent_LevelEnded(int32_t levelNum) {
    // One milestone gives two events: the SDK's standard one, with success sent as the text
    // "true", and a custom one with the level alone.
    AppAnalyticsSdk::LogEvent(AppAnalyticsSdk::kEventLevelEnd,
                              {{AppAnalyticsSdk::kParameterLevel, static_cast<int64_t>(levelNum)},
                               {AppAnalyticsSdk::kParameterSuccess, std::string("true")}});
    AppAnalyticsSdk::LogEvent("custom_level_ended", {{AppAnalyticsSdk::kParameterLevel, static_cast<int64_t>(levelNum)}});
}

void FirebaseService::SendEvent_AdViewed(float virtualCost) {
    // Widening keeps the float's rounding, so 0.1f is sent as about 0.10000000149.
    const double v = virtualCost;
    AppAnalyticsSdk::LogEvent(AppAnalyticsSdk::kEventViewItem,
                              {{AppAnalyticsSdk::kParameterCurrency, std::string("USD")},
                               {AppAnalyticsSdk::kParameterItemName, std::string("ad")},
                               {AppAnalyticsSdk::kParameterValue, v}});
    AppAnalyticsSdk::LogEvent("custom_ad_viewed", {{AppAnalyticsSdk::kParameterCurrency, std::string("USD")},
                                                   {AppAnalyticsSdk::kParameterValue, v}});
}

void FirebaseService::SendEvent_AdViewedRounded(float virtualCostRounded) {
    const double v = virtualCostRounded;
    // Uses the same standard event as the unrounded view; the item name "ad_rounded" is what tells
    // them apart.
    AppAnalyticsSdk::LogEvent(AppAnalyticsSdk::kEventViewItem,
                              {{AppAnalyticsSdk::kParameterCurrency, std::string("USD")},
                               {AppAnalyticsSdk::kParameterItemName, std::string("ad_rounded")},
                               {AppAnalyticsSdk::kParameterValue, v}});
    AppAnalyticsSdk::LogEvent("custom_ad_viewed_rounded", {{AppAnalyticsSdk::kParameterCurrency, std::string("USD")},
                                                           {AppAnalyticsSdk::kParameterValue, v}});
}

void FirebaseService::SendEvent_AdClicked(float virtualCpc) {
    const double v = virtualCpc;
    // Here "ad-click" serves as both the item and the virtual currency, and no real currency is
    // given.
    AppAnalyticsSdk::LogEvent(AppAnalyticsSdk::kEventSpendVirtualCurrency,
                              {{AppAnalyticsSdk::kParameterItemName, std::string("ad-click")},
                               {AppAnalyticsSdk::kParameterVirtualCurrencyName, std::string("ad-click")},
                               {AppAnalyticsSdk::kParameterValue, v}});
    AppAnalyticsSdk::LogEvent("custom_ad_clicked", {{AppAnalyticsSdk::kParameterValue, v}});
}

// The empty override means that a first open sends nothing through this provider.
void FirebaseService::SendEvent_FirstOpen() {}

} // namespace Zantic::Zanlib

/*
 * Starts the social SDK and translates the app's milestones into its events. OnCreate leads to
 * Activate, directly or through the SDK's callback, and Activate publishes the init state before
 * releasing the calls queued in the base class. The send methods do not check the SDK themselves
 * and rely on being called through RunAfterInit.
 */
#include "framework/analytics/FacebookService.h"

#include "engine/sdk/SocialSdk.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/state/InfraStateLogic.h"

namespace Zantic::Zanlib {

using engine::SocialSdk;

void FacebookService::OnCreate() {
    // The SDK may already be running, in which case activation needs no new start and happens
    // within this call.
    if (SocialSdk::IsInitialized()) {
        Activate();
        return;
    }
    SocialSdk::Init(
        [this] {
            // The callback alone does not prove success, so the SDK's state is asked again.
            if (SocialSdk::IsInitialized()) Activate();
            else ZanticAnalytics::Error("facebook.sdk_init_fail");
        },
        [](bool) {});
}

void FacebookService::Activate() {
    // A second pass would raise OnInitComplete again. The flag is set before the SDK calls, so a
    // nested call also returns here.
    if (activated_) return;
    activated_ = true;
    SocialSdk::EnableAutoLogAppEvents(true);
    SocialSdk::ActivateApp();
    // Must come before AfterInitComplete, which clears the queue unless the state is Initialized.
    SetInitState(SocialSdk::IsInitialized() ? InitState::Initialized : InitState::Failed);
    AfterInitComplete();
}

void FacebookService::SendHardCodedValueEvent_Custom(const std::string& name, int32_t value) {
    // The value travels inside the event name, for example "ads_viewed_020", and not as a
    // parameter.
    SocialSdk::LogAppEvent(CounterEventName(name, value));
}

void FacebookService::SendEvent_LevelEnded(int32_t levelNum) {
    SocialSdk::LogAppEvent("custom_level_ended", std::nullopt, {{"fb_level", levelNum}});
}

void FacebookService::SendEvent_AdViewed(float virtualCost) {
    SocialSdk::LogAppEvent("AdImpression", std::nullopt,
                           {{"fb_content_type", "ad"}, {"fb_content_id", "ad"}, {"content_name", "ad_view"}});
    // The cost is in dollars, as the service has already divided the cents by 100: 3.5 cents
    // arrive as 0.035. It goes out both as the event's own value and among the parameters.
    SocialSdk::LogAppEvent("fb_mobile_search", virtualCost,
                           {{"fb_registration_method", "fake"}, {"fb_content_type", "ad"}, {"fb_content_id", "ad"},
                            {"fb_num_items", 1}, {"fb_currency", "USD"}, {"currency", "USD"}, {"value", virtualCost},
                            {"content_name", "ad_view"}, {"dollar_value", virtualCost}});
    // Sent for every ad viewed while the session number is 0, not just the first.
    if (InfraStateLogic::SessionNumber() == 0)
        SocialSdk::LogAppEvent("fb_mobile_add_to_wishlist", std::nullopt, {{"fb_registration_method", "fake"}});
}

// Nothing is sent, because SendEvent_AdViewed already reports each view's exact cost here.
void FacebookService::SendEvent_AdViewedRounded(float) {}

void FacebookService::SendEvent_AdClicked(float) {
    SocialSdk::LogAppEvent("AdClick", std::nullopt,
                           {{"fb_registration_method", "fake"}, {"fb_content_type", "ad_click"}, {"fb_content_id", "ad_click"}});
    SocialSdk::LogAppEvent("fb_mobile_initiated_checkout", std::nullopt, {{"fb_registration_method", "fake"}});
}

// The base declares this pure virtual, so the empty body is needed for the class to be
// instantiated.
void FacebookService::SendEvent_FirstOpen() {}

} // namespace Zantic::Zanlib

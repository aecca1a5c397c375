// FacebookService.h: the social-network provider of the external analytics.
//
// Its creation step starts the social-network SDK (or activates at once when it already runs);
// activation (once per run) turns on automatic app events, activates the app, marks the provider
// Initialized or Failed and runs or drops its queued calls. Each milestone becomes that network's
// app events; the ad ones use standard events as proxies, marked fb_registration_method "fake".
// A personal-data service: created only after the privacy gate opened.
#pragma once

#include "framework/analytics/ExternalAnalyticsProvider.h"

namespace Zantic::Zanlib {

class FacebookService : public ExternalAnalyticsProviderServiceBase {
public:
    static FacebookService& Instance() { return ServiceInstance<FacebookService>(); }
    FacebookService() : ExternalAnalyticsProviderServiceBase("Facebook") {}

    void OnCreate() override;

    void SendHardCodedValueEvent_Custom(const std::string& name, int32_t value) override;
    void SendEvent_LevelEnded(int32_t levelNum) override;
    void SendEvent_AdViewed(float virtualCost) override;
    void SendEvent_AdViewedRounded(float virtualCostRounded) override;
    void SendEvent_AdClicked(float virtualCpc) override;
    void SendEvent_FirstOpen() override;

private:
    void Activate();

    bool activated_ = false;   // activation ran in this run
};

} // namespace Zantic::Zanlib

// ExternalAnalyticsService.h: forwards the player's milestones to the external analytics providers.
//
// Levels won, ads viewed (with their estimated value) and clicked, the first open and the retention
// day. Each milestone keeps a persisted counter (InfraState.TrackedExternalEvents); only when a
// counter moves into a new bucket do the providers get a counter event ("ads_viewed_020"). Viewed
// ads' estimated revenue adds up in cents and reaches the providers in whole cents exactly once.
//
//   counter          new value            bucket of v
//   ads_viewed       previous + 1         v < 20: v; < 100: tens; else 100
//   ads_clicked      previous + 1         v < 10: v; < 100: tens; else 100
//   retention_day    the day reported     v < 30: v; < 100: tens; < 1000: hundreds; else 1000
//   achieved_level   the level just won   v < 20: v; < 30: even; else tens
//
// Every Event_ call returns at once; its work runs on the main thread and a failure is sent as
// "ex.external_analytics.track". The provider list is filled at the start step (a personal-data
// service: after the privacy gate opened); milestones before that update the counters only.
// Retention days below 1 (a clock set back) send nothing: they would make malformed names.
#pragma once

#include "framework/analytics/ExternalAnalyticsProvider.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

class ExternalAnalyticsService : public ServiceBase {
public:
    static ExternalAnalyticsService& Instance() { return ServiceInstance<ExternalAnalyticsService>(); }
    ExternalAnalyticsService();

    // Fills the provider list (the social-network provider, then the app-analytics provider).
    void OnStart() override;

    void Event_LevelEnded(int32_t levelNum);
    // `virtualValueCents`: the ad's estimated value in cents.
    void Event_AdViewed(float virtualValueCents);
    void Event_AdClicked();
    void Event_RetentionDay(int32_t retentionDays);
    void Event_FirstOpen();
    // At every session start: the whole local days since the install's first run, when not 0.
    void OnSessionStarted();

    // The providers in order (empty before the start step).
    const std::vector<ExternalAnalyticsProviderServiceBase*>& Providers() const { return providers_; }
    // Replaces the provider list (the start step's source; tests).
    void SetProviders(std::vector<ExternalAnalyticsProviderServiceBase*> providers) { providers_ = std::move(providers); }
    // The source the start step fills the list from (default: the two providers' Instance).
    static std::function<std::vector<ExternalAnalyticsProviderServiceBase*>()> ProviderSource;

    // Bucket rules, for tests and reports.
    static int32_t BucketAdsViewed(int32_t v);
    static int32_t BucketAdsClicked(int32_t v);
    static int32_t BucketRetentionDay(int32_t v);
    static int32_t BucketAchievedLevel(int32_t v);
    // Local calendar days from the first run to now (negative when the clock was set back).
    static int32_t RetentionDays(int64_t firstRunUnixMs, int64_t nowUnixMs);

private:
    // Runs `work` on the main thread, reporting a failure.
    static void SafeTrack(std::function<void()> work);
    // The counter step: store the new value, send a counter event when the bucket moved.
    void SendEventInternal(const std::string& name, const std::function<int32_t(int32_t)>& newValue,
                           int32_t (*bucket)(int32_t));
    // `send` for every provider, after its initialisation.
    void ForEachProvider(const std::function<void(ExternalAnalyticsProviderServiceBase&)>& send);

    std::vector<ExternalAnalyticsProviderServiceBase*> providers_;  // empty until the start step
};

} // namespace Zantic::Zanlib

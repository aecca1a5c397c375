/*
 * Turns player milestones into persisted counters and provider events. An Event_ call passes its
 * work to SafeTrack, which brings it to the main thread; SendEventInternal then updates a counter
 * and announces it only when its bucket changes, and ForEachProvider hands each send to the
 * provider's own queue. Uncounted events, such as the level end or the ad view, go out on every
 * call regardless of buckets. Session starts feed the retention counter through the same path.
 */
#include "framework/analytics/ExternalAnalyticsService.h"

#include "engine/math/Saturating.h"

#include "engine/async/Scheduler.h"
#include "framework/analytics/SessionService.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/DebugX.h"
#include "framework/base/TimeUtils.h"
#include "framework/state/InfraState.h"

#include <cmath>
#include <ctime>

namespace Zantic::Zanlib {

std::function<std::vector<ExternalAnalyticsProviderServiceBase*>()> ExternalAnalyticsService::ProviderSource;

ExternalAnalyticsService::ExternalAnalyticsService() {
    // Subscribed at construction, before the provider list is filled, so an early session start
    // can still update the retention counter.
    SessionService::Instance().OnSessionStarted.Subscribe([this] { OnSessionStarted(); });
}

void ExternalAnalyticsService::OnStart() {
    // Without a source the current list stays, including one given through SetProviders.
    if (ProviderSource) providers_ = ProviderSource();
}

// ---------------------------------------------------------------------------------------------
// Buckets and days
// ---------------------------------------------------------------------------------------------

int32_t ExternalAnalyticsService::BucketAdsViewed(int32_t v) { return v < 20 ? v : v < 100 ? v / 10 * 10 : 100; }
// Integer division drops the remainder before the multiplication, so 37 becomes 30. The other
// bucket rules work the same way.
int32_t ExternalAnalyticsService::BucketAdsClicked(int32_t v) { return v < 10 ? v : v < 100 ? v / 10 * 10 : 100; }
int32_t ExternalAnalyticsService::BucketRetentionDay(int32_t v) {
    // The steps widen with the value: 45 gives 40, 250 gives 200, and 1000 or more gives 1000.
    return v < 30 ? v : v < 100 ? v / 10 * 10 : v < 1000 ? v / 100 * 100 : 1000;
}
// This rule has no upper limit: 25 gives 24 and 137 gives 130.
int32_t ExternalAnalyticsService::BucketAchievedLevel(int32_t v) { return v < 20 ? v : v < 30 ? v / 2 * 2 : v / 10 * 10; }

int32_t ExternalAnalyticsService::RetentionDays(int64_t firstRunUnixMs, int64_t nowUnixMs) {
    // Compares calendar dates and not elapsed hours: from 23:50 to 00:10 the next day counts as 1
    // day, although only 20 minutes have passed.
    auto localDayNumber = [](int64_t ms) {
        std::time_t t = static_cast<std::time_t>(ms / 1000);
        std::tm local{};
        localtime_r(&t, &local);
        // Days since the epoch of the local calendar date (the time of day dropped).
        std::tm midnight{};
        midnight.tm_year = local.tm_year;
        midnight.tm_mon = local.tm_mon;
        midnight.tm_mday = local.tm_mday;
        midnight.tm_hour = 12;  // noon: immune to daylight-saving shifts
        // The local date is read as if it were UTC, so the zone offset does not enter the day
        // number. Noon on 2 January 1970 is 129600 seconds, and dividing by 86400 gives day 1.
        std::time_t m = timegm(&midnight);
        return static_cast<int64_t>(m / 86400);
    };
    // A stored first-run time at the edge of its type gives a count past int32: held at its limit.
    return engine::SaturatingCast<int32_t>(engine::SaturatingSub(localDayNumber(nowUnixMs), localDayNumber(firstRunUnixMs)));
}

// ---------------------------------------------------------------------------------------------
// Steps
// ---------------------------------------------------------------------------------------------

void ExternalAnalyticsService::SafeTrack(std::function<void()> work) {
    // The handlers sit inside the closure so that they also cover work posted to run later, when
    // the caller's stack is gone.
    auto run = [work = std::move(work)] {
        try {
            work();
        } catch (const std::exception& e) {
            ZanticAnalytics::Exception("external_analytics.track", e);
        } catch (...) {
            ZanticAnalytics::Exception("external_analytics.track", std::current_exception());
        }
    };
    // On the main thread the work has finished when the call returns; from elsewhere it is only
    // posted. Counters are thus read and written on one thread, which their unlocked
    // read-then-write steps rely on.
    if (AsyncUtils::IsMainThread(true)) run();
    else engine::Scheduler::Main().Post(std::move(run));
}

void ExternalAnalyticsService::ForEachProvider(const std::function<void(ExternalAnalyticsProviderServiceBase&)>& send) {
    for (ExternalAnalyticsProviderServiceBase* p : providers_)
        p->RunAfterInit([p, send] { send(*p); });
}

void ExternalAnalyticsService::SendEventInternal(const std::string& name, const std::function<int32_t(int32_t)>& newValue,
                                                 int32_t (*bucket)(int32_t)) {
    try {
        InfraState* infra = InfraState::Instance;
        if (!infra) return;
        const int32_t oldValue = infra->TrackedExternalEvents.GetValue(name);
        const int32_t value = newValue(oldValue);
        // Stored before the bucket test, so the count advances even when nothing is sent.
        infra->TrackedExternalEvents.SetValue(name, value);
        const int32_t b = bucket(value);
        // Going from 19 to 20 ads viewed sends 20, 21 to 29 send nothing, and 30 sends again. The
        // test is for a difference, not a rise, so finishing level 3 after level 12 also sends an
        // event.
        if (b == bucket(oldValue)) return;
        DebugX::Log("Queueing external analytics event '" + name + "(" + std::to_string(b) + ")'");
        ForEachProvider([name, b](ExternalAnalyticsProviderServiceBase& p) { p.SendHardCodedValueEvent_Custom(name, b); });
    } catch (const std::exception& e) {
        // Handled here as well as in SafeTrack, so that a standard exception in the counter step
        // does not stop the caller's remaining events.
        ZanticAnalytics::Exception("external_analytics.SendEventInternal", e);
    }
}

void ExternalAnalyticsService::Event_LevelEnded(int32_t levelNum) {
    SafeTrack([this, levelNum] {
        SendEventInternal("achieved_level", [levelNum](int32_t) { return levelNum; }, &BucketAchievedLevel);
        ForEachProvider([levelNum](ExternalAnalyticsProviderServiceBase& p) { p.SendEvent_LevelEnded(levelNum); });
    });
}

void ExternalAnalyticsService::Event_AdViewed(float virtualValueCents) {
    SafeTrack([this, virtualValueCents] {
        SendEventInternal("ads_viewed", [](int32_t v) { return v + 1; }, &BucketAdsViewed);
        InfraState* infra = InfraState::Instance;
        // A zero, negative or NaN value adds no revenue, but the view is still counted above and
        // reported below.
        if (virtualValueCents > 0 && infra) {
            const float total = infra->LtvForAdViewsInCents.Value() + virtualValueCents;
            infra->LtvForAdViewsInCents.SetValue(total);
            const int32_t tracked = infra->LtvForAdViewsInCentsTracked.Value();
            // Only whole cents not yet reported are taken. With a total of 2.5 and 1 tracked, the
            // floor of 1.5 gives 1 cent; tracked becomes 2 and the remaining half cent waits for
            // later views.
            const double untrackedExact = std::floor(static_cast<double>(total) - tracked);
            // Guarded: a corrupt stored total must not turn into an undefined conversion.
            if (std::isfinite(untrackedExact) && untrackedExact > 0 && untrackedExact < 2e9) {
                const int32_t untracked = static_cast<int32_t>(untrackedExact);
                // Booked before sending, so a failing provider call cannot cause the same cents to
                // be sent again.
                infra->LtvForAdViewsInCentsTracked.SetValue(tracked + untracked);
                const float dollars = static_cast<float>(untracked) / 100.0f;
                ForEachProvider([dollars](ExternalAnalyticsProviderServiceBase& p) { p.SendEvent_AdViewedRounded(dollars); });
            }
        }
        // The exact value in dollars, sent for each view and independent of the rounded total.
        const float cost = virtualValueCents / 100.0f;
        ForEachProvider([cost](ExternalAnalyticsProviderServiceBase& p) { p.SendEvent_AdViewed(cost); });
    });
}

void ExternalAnalyticsService::Event_AdClicked() {
    SafeTrack([this] {
        SendEventInternal("ads_clicked", [](int32_t v) { return v + 1; }, &BucketAdsClicked);
        ForEachProvider([](ExternalAnalyticsProviderServiceBase& p) { p.SendEvent_AdClicked(0); });
    });
}

void ExternalAnalyticsService::Event_RetentionDay(int32_t retentionDays) {
    SafeTrack([this, retentionDays] {
        if (retentionDays < 1) return;
        SendEventInternal("retention_day", [retentionDays](int32_t) { return retentionDays; }, &BucketRetentionDay);
    });
}

void ExternalAnalyticsService::Event_FirstOpen() {
    SafeTrack([this] { ForEachProvider([](ExternalAnalyticsProviderServiceBase& p) { p.SendEvent_FirstOpen(); }); });
}

void ExternalAnalyticsService::OnSessionStarted() {
    InfraState* infra = InfraState::Instance;
    if (!infra) return;
    const int32_t days = RetentionDays(infra->FirstRunUnixTimeMs.Value(), TimeUtils::UnixTimeMs());
    // Day 0 is the day of the first run. Negative counts pass this test and are stopped in
    // Event_RetentionDay; repeated sessions on one day leave the bucket unchanged and send nothing
    // new.
    if (days != 0) Event_RetentionDay(days);
}

} // namespace Zantic::Zanlib

// StoredTimeLimitsTest.cpp: stored times at the limits of their type (the first-run time, the
// game and screen times) saturate in arithmetic: a record never carries a wrapped, negative time.
#include "framework/analytics/ExternalAnalyticsService.h"
#include "framework/analytics/SessionService.h"
#include "tests/framework/analytics/AnalyticsTestSupport.h"

#include <limits>

using namespace Zantic::Zanlib;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

class StoredTimeLimitsTest : public analyticstest::TelemetryFixture {
protected:
    void SetUp() override {
        TelemetryFixture::SetUp();
        SessionService::Instance().ResetForTests();
        BeaconSender::Activate(0);
        ASSERT_TRUE(Settle());
    }
    // The last record received.
    analyticstest::Json LastRecord() {
        Settle();
        analyticstest::Json last;
        for (const auto& p : Posts()) last = p["beacons"].back();
        return last;
    }
};

} // namespace

TEST_F(StoredTimeLimitsTest, RecordTimesFromStoredTotalsAtTheLimitsSaturate) {
    infra_->GameMs = kMax;
    infra_->GameScreenMs = kMax;
    infra_->FirstRunUnixTimeMs = kMin;
    auto& s = SessionService::Instance();
    s.OnCreate();
    Frame(4.0);
    EXPECT_EQ(s.GameTimeMs(), kMax);
    EXPECT_EQ(s.GameScreenTimeMs(), kMax);
    ZanticAnalytics::Info("probe");
    auto b = LastRecord();
    ASSERT_EQ(b["event"], "probe");
    EXPECT_EQ(b["game_ms"].get<int64_t>(), kMax);
    EXPECT_EQ(b["game_screen_ms"].get<int64_t>(), kMax);
    EXPECT_EQ(b["record_age_ms"].get<int64_t>(), kMax);  // now minus the earliest time
    EXPECT_EQ(b["session_ms"], 4000);
    EXPECT_EQ(infra_->GameMs.Value(), kMax) << "the stored total stays at the limit";
}

TEST_F(StoredTimeLimitsTest, FirstRunTimeInTheFarFutureGivesTheLowestAge) {
    infra_->FirstRunUnixTimeMs = kMax;
    SessionService::Instance().OnCreate();
    ZanticAnalytics::Info("probe");
    auto b = LastRecord();
    ASSERT_EQ(b["event"], "probe");
    EXPECT_LT(b["record_age_ms"].get<int64_t>(), 0);  // negative (a future first run), not wrapped to positive
}

TEST(RetentionDaysTest, DayCountsPastInt32AreHeldAtTheLimit) {
    const int64_t now = 1'700'000'000'000;
    EXPECT_EQ(ExternalAnalyticsService::RetentionDays(now, now), 0);
    EXPECT_EQ(ExternalAnalyticsService::RetentionDays(now - 86'400'000LL * 3, now), 3);
    EXPECT_EQ(ExternalAnalyticsService::RetentionDays(kMin, now), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ExternalAnalyticsService::RetentionDays(kMax, now), std::numeric_limits<int32_t>::min());
}

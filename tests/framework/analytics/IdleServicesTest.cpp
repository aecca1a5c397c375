// The idle services on a manual clock: when the keepalive and the memory report go out.
#include "framework/analytics/IdleServices.h"

#include "tests/framework/analytics/AnalyticsTestSupport.h"

using namespace Zantic::Zanlib;
using analyticstest::Json;

namespace {

// Each test drives its service by hand: Frame moves the manual clock, then OnFrame lets the
// service see the new time.
class IdleServicesTest : public analyticstest::TelemetryFixture {};

TEST_F(IdleServicesTest, KeepaliveEverySixtySecondsFromStartUp) {
    KeepaliveService svc;
    svc.OnCreate();
    // Records may already be queued after OnCreate, so the send is measured against this count,
    // not against zero.
    const int queued = BeaconSender::QueuedCount();
    // After 59 one-second frames nothing is due; the 60th makes the first send and sixty more make
    // the second.
    for (int s = 0; s < 59; ++s) { Frame(1.0); svc.OnFrame(); }
    EXPECT_EQ(svc.SentCount(), 0);
    Frame(1.0);
    svc.OnFrame();
    EXPECT_EQ(svc.SentCount(), 1);
    EXPECT_EQ(BeaconSender::QueuedCount(), queued + 1);
    for (int s = 0; s < 60; ++s) { Frame(1.0); svc.OnFrame(); }
    EXPECT_EQ(svc.SentCount(), 2);
}

TEST_F(IdleServicesTest, MemoryReportInTheFirstFrameThenEveryInterval) {
    // The setting counts seconds: 29 one-second frames after the first report add nothing, and the
    // 30th brings the second.
    config_["memory_stats_interval"] = 30;
    MemoryTrackService svc;
    svc.OnCreate();
    Frame(0.5);
    svc.OnFrame();
    EXPECT_EQ(svc.SentCount(), 1);
    for (int s = 0; s < 29; ++s) { Frame(1.0); svc.OnFrame(); }
    EXPECT_EQ(svc.SentCount(), 1);
    Frame(1.0);
    svc.OnFrame();
    EXPECT_EQ(svc.SentCount(), 2);

    Json data = MemoryTrackService::CollectData();
    std::vector<std::string> keys;
    // The expected list is not alphabetical, so this pins the order of the fields as well as their
    // presence.
    for (auto it = data.begin(); it != data.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"GetTotalMemory", "GetManagedUsedSizeLong", "GetManagedHeapSizeLong",
                                              "GetTotalReservedMemoryLong", "GetTotalAllocatedMemoryLong", "ad_blocker"}));
    EXPECT_GT(data["GetTotalReservedMemoryLong"].get<int64_t>(), 0);
    EXPECT_FALSE(data["ad_blocker"].get<bool>());
}

TEST_F(IdleServicesTest, MemoryReportRunsTheAdBlockerCheckFirstAndOnlyWhenHooked) {
    MemoryTrackService::CollectAndReport();  // no hook: no check, still a report
    int checks = 0;
    // Starting from a copy of the installed hooks keeps the fixture's other hooks when the set is
    // installed again.
    AnalyticsHooks hooks = *AnalyticsHooks::Current();
    hooks.checkAdBlocker = [&] {
        ++checks;
        infra_->UserIsAdBlocker.SetValue(true);
    };
    AnalyticsHooks::Install(hooks);
    MemoryTrackService::CollectAndReport();
    // Still one, because the first report ran before the hook was there.
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(MemoryTrackService::CollectData()["ad_blocker"].get<bool>());
}

// Without memory_stats_interval even the report of the first frame is not sent.
TEST_F(IdleServicesTest, MemoryReportNeedsTheIntervalSetting) {
    MemoryTrackService svc;
    svc.OnCreate();
    Frame(1.0);
    svc.OnFrame();
    EXPECT_EQ(svc.SentCount(), 0);
}

} // namespace

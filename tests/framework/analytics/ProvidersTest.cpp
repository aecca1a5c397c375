/*
 * Runs the Facebook, Firebase and Kochava services against engine SDKs whose answers a test can
 * script before the service starts. Sends handed to RunAfterInit wait until the SDK has answered,
 * and the tests then read them from the SDK's own event list. Failures and attribution payloads
 * take another path, as telemetry through BeaconSender to the fixture's endpoint, where Sent()
 * unpacks them. The SDKs keep their state in static members, so the fixture resets them before
 * each test.
 */
#include "engine/sdk/AppAnalyticsSdk.h"
#include "engine/sdk/AttributionSdk.h"
#include "engine/sdk/SocialSdk.h"
#include "framework/analytics/FacebookService.h"
#include "framework/analytics/FirebaseService.h"
#include "framework/analytics/KochavaService.h"
#include "tests/framework/analytics/AnalyticsTestSupport.h"

namespace {

using namespace Zantic::Zanlib;
using analyticstest::Json;

class ProvidersTest : public analyticstest::TelemetryFixture {
protected:
    void SetUp() override {
        TelemetryFixture::SetUp();
        // With an interval of 0 records go out without waiting for a flush period.
        BeaconSender::Activate(0);
        engine::SocialSdk::Reset();
        engine::AppAnalyticsSdk::Reset();
        engine::AttributionSdk::Reset();
    }
    void TearDown() override {
        engine::AppAnalyticsSdk::Reset();
        TelemetryFixture::TearDown();
    }
    // Every event that reached the endpoint, with its data.
    std::vector<std::pair<std::string, Json>> Sent() {
        // Records still on their way would be missed, so delivery is settled before the posts are
        // read.
        Settle();
        std::vector<std::pair<std::string, Json>> out;
        // The data field is a string that itself holds JSON, so it is parsed a second time.
        for (const Json& p : Posts())
            for (const Json& b : p["beacons"]) out.emplace_back(b["event"].get<std::string>(), Json::parse(b["data"].get<std::string>()));
        return out;
    }
    bool SentEvent(const std::string& name) {
        for (auto& [n, d] : Sent())
            if (n == name) return true;
        return false;
    }
};

TEST_F(ProvidersTest, SocialNetworkQueuesUntilActivatedThenSendsTheAdProxiesInOrder) {
    FacebookService fb;
    // Queued before OnCreate, so nothing may reach the SDK until initialisation has finished.
    fb.RunAfterInit([&] { fb.SendEvent_AdViewed(0.02f); });
    fb.OnCreate();
    EXPECT_EQ(fb.GetInitState(), InitState::Uninitialized);
    EXPECT_TRUE(engine::SocialSdk::Events().empty());
    Frame();  // the SDK answers
    EXPECT_EQ(fb.GetInitState(), InitState::Initialized);
    std::vector<std::string> names;
    for (auto& e : engine::SocialSdk::Events()) names.push_back(e.name);
    // The first session of the install adds the wishlist proxy.
    EXPECT_EQ(names, (std::vector<std::string>{"AdImpression", "fb_mobile_search", "fb_mobile_add_to_wishlist"}));
    // The search proxy carries the value of the ad as its sum.
    EXPECT_EQ(engine::SocialSdk::Events()[1].valueToSum, std::optional<float>(0.02f));
    EXPECT_EQ(engine::SocialSdk::Log().Count("ActivateApp"), 1u);
}

TEST_F(ProvidersTest, SocialNetworkThatNeverInitialisesReportsAndStaysUninitialised) {
    engine::SocialSdk::ScriptInitSucceeds(false);
    FacebookService fb;
    fb.RunAfterInit([&] { fb.SendEvent_AdClicked(0); });
    fb.OnCreate();
    Frame();
    // The state does not become Failed here, so the queued click is neither sent nor seen by the
    // SDK; the telemetry record is the trace of the failure.
    EXPECT_EQ(fb.GetInitState(), InitState::Uninitialized);
    EXPECT_TRUE(engine::SocialSdk::Events().empty());
    EXPECT_TRUE(SentEvent("facebook.sdk_init_fail"));
}

TEST_F(ProvidersTest, AppAnalyticsInitialisesOnTheWorkerAndRunsItsQueue) {
    FirebaseService fs;
    fs.RunAfterInit([&] { fs.SendEvent_LevelEnded(7); });
    fs.OnStart();
    // Initialisation runs on another thread; without this wait the checks below would race with
    // it.
    engine::AppAnalyticsSdk::WaitForWorkers();
    EXPECT_EQ(fs.GetInitState(), InitState::Initialized);
    auto events = engine::AppAnalyticsSdk::Events();
    // One level end becomes two events: level_end with the number and a success value, then
    // custom_level_ended.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "level_end");
    // The value is a variant and std::get throws on another type, so these lines also check that
    // the number is sent as an integer and "true" as text.
    EXPECT_EQ(std::get<int64_t>(events[0].parameters[0].value), 7);
    EXPECT_EQ(std::get<std::string>(events[0].parameters[1].value), "true");
    EXPECT_EQ(events[1].name, "custom_level_ended");
}

TEST_F(ProvidersTest, AppAnalyticsDependencyFailureIsReportedAndSendsWait) {
    engine::AppAnalyticsSdk::ScriptDependencyStatus(engine::DependencyStatus::UnavailableUpdateRequired);
    FirebaseService fs;
    fs.RunAfterInit([&] { fs.SendEvent_AdClicked(0); });
    fs.OnStart();
    engine::AppAnalyticsSdk::WaitForWorkers();
    EXPECT_EQ(fs.GetInitState(), InitState::Uninitialized);
    // The call stays queued because the provider is still uninitialised; a provider in the Failed
    // state would drop it.
    EXPECT_EQ(fs.QueuedCount(), 1u);
    PumpFrames(2);
    for (auto& [n, d] : Sent()) {
        if (n == "firebase.dependencies_resolve_failed") {
            EXPECT_EQ(d["dependencyStatus"], "UnavailableUpdateRequired");
        }
    }
    // The loop above would also pass with no such record at all, so its presence is checked
    // separately.
    EXPECT_TRUE(SentEvent("firebase.dependencies_resolve_failed"));
}

TEST(FirebaseTopics, UnsubscribeListIsSplitTrimmedWithoutEmpties) {
    // Pieces are trimmed before empty ones are dropped, so the lone blank between two commas
    // disappears.
    EXPECT_EQ(FirebaseService::SplitTopics("news, promo, , sales"), (std::vector<std::string>{"news", "promo", "sales"}));
    EXPECT_TRUE(FirebaseService::SplitTopics(" , ").empty());
}

TEST_F(ProvidersTest, AttributionConfiguresOnceLinksTheHostAndReportsPayloads) {
    engine::AttributionSdk::ScriptAttribution(R"({"attribution":{"x":1},"network_key":"net","install_matched_by":"ip"})");
    KochavaService first;
    first.OnCreate();
    KochavaService later;  // a later run on the same install
    later.OnCreate();
    // The tracking limit is set once for the install, while the identity link is made by each of
    // the two services.
    EXPECT_EQ(engine::AttributionSdk::Log().Count("SetLimitAdTracking"), 1u);
    EXPECT_EQ(engine::AttributionSdk::Log().Count("IdentityLink"), 2u);
    Json attribution;
    // Later matches overwrite earlier ones, so the last attribution record is the one checked.
    for (auto& [n, d] : Sent())
        if (n == "kochava.attribution") attribution = d;
    ASSERT_TRUE(attribution.is_object());
    // Json keeps insertion order here, so this checks that the summary comes before the payload's
    // own keys.
    EXPECT_EQ(attribution.begin().key(), "attrib_data");
    // The summary joins network_key and install_matched_by with a colon.
    EXPECT_EQ(attribution["attrib_data"]["attrib"], "net:ip");
    EXPECT_EQ(attribution["network_key"], "net");  // every payload key rides along
    EXPECT_EQ(first.GetAttribution(), engine::AttributionSdk::GetAttribution());
}

TEST_F(ProvidersTest, UnreadableAttributionStillReportsWithTheParseError) {
    KochavaService k;
    // The callback is called directly, without OnCreate, so the text goes straight to the parser.
    k.OnAttributionChange("{not json");
    Json data;
    for (auto& [n, d] : Sent())
        if (n == "kochava.attribution") data = d;
    EXPECT_EQ(data["jsonText"], "{not json");
    EXPECT_TRUE(data.contains("parseError"));
    // Null means unknown: text that can't be parsed must not be counted as organic or as paid.
    EXPECT_TRUE(data["attrib_data"]["organic"].is_null());
}

} // namespace

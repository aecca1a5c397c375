// ZanticAnalyticsTest.cpp: data helpers, level events, ad value, exceptions, device facts and
// the debug beacon's encoding.
#include "engine/core/Application.h"
#include "framework/analytics/DebugBeacon.h"
#include "tests/framework/analytics/AnalyticsTestSupport.h"

using namespace Zantic::Zanlib;
using analyticstest::Json;

namespace {

// Returns the member names in the order the object holds them, so a test can compare field order
// as well as presence.
std::vector<std::string> Keys(const Json& j) {
    std::vector<std::string> out;
    for (const auto& [k, v] : j.items()) out.push_back(k);
    return out;
}

// Two null inputs to Merge give an empty object, while MergeAll with nothing but nulls gives null.
// A repeated key takes the later value but stays where it first stood: a=1, b=2, a=5 gives a=5
// followed by b=2.
TEST(ZanticAnalyticsMergeTest, MergeKeepsPlacesAndAddsAtTheEnd) {
    EXPECT_EQ(ZanticAnalytics::Merge(nullptr, nullptr), Json::object());
    EXPECT_EQ(ZanticAnalytics::Merge(nullptr, Json{{"a", 1}}).dump(), R"({"a":1})");
    Json first{{"a", 1}, {"b", 2}};
    ZanticAnalytics::MergeInto(first, Json{{"b", 3}, {"c", 4}});
    EXPECT_EQ(first.dump(), R"({"a":1,"b":3,"c":4})");
    Json x{{"x", 1}};
    EXPECT_EQ(ZanticAnalytics::MergeAll({nullptr, x, nullptr}), x);
    EXPECT_TRUE(ZanticAnalytics::MergeAll({nullptr}).is_null());
    EXPECT_EQ(ZanticAnalytics::MergeAll({Json{{"a", 1}}, Json{{"b", 2}}, Json{{"a", 5}}}).dump(), R"({"a":5,"b":2})");
}

// DataOf settles the sender first, because records reach the test server as posts and not inside
// the logging call.
class ZanticAnalyticsTest : public analyticstest::TelemetryFixture {
protected:
    // The data of every record received, by event name (last wins).
    Json DataOf(const std::string& event) {
        Settle();
        Json found;
        // A post holds a batch of records, and the data member of a record is itself JSON text, so
        // it needs a second parse. An event that was not received leaves the result null.
        for (const auto& p : Posts())
            for (const auto& b : p["beacons"])
                if (b["event"] == event) found = Json::parse(b["data"].get<std::string>());
        return found;
    }
};

// Fixes the order of the level block. Keys new to the block, such as score, go after all_levels,
// while a caller's play_num replaces the value at index 7 without moving.
TEST_F(ZanticAnalyticsTest, LevelEventsCarryTheBlockFirstAndCallerKeysReplaceInPlace) {
    // Starts at a value no level here uses, so the later 12 proves that the hook ran with the
    // level number.
    int32_t ended = -1;
    InstallHooks([&](AnalyticsHooks& h) { h.externalLevelEnded = [&](int32_t n) { ended = n; }; });
    BeaconSender::Activate(0);
    ZanticAnalytics::Level_Won(12, Json{{"score", 3}});
    ZanticAnalytics::InfoWithLevelData("level.custom", Json{{"play_num", 99}});
    Json won = DataOf("level.won");
    EXPECT_EQ(Keys(won), (std::vector<std::string>{"level_num", "level_set_num", "level_set_level_num", "level_name",
                                                   "max_levels", "win_count", "skip_count", "play_num", "duration",
                                                   "meta", "all_levels", "score"}));
    EXPECT_TRUE(won["duration"].is_null()); // no "level.ready" yet
    EXPECT_EQ(ended, 12);
    Json custom = DataOf("level.custom");
    EXPECT_EQ(Keys(custom)[7], "play_num");
    EXPECT_EQ(custom["play_num"], 99);
    ZanticAnalytics::Level_Ready();
    EXPECT_EQ(DataOf("level.ready")["duration"], 0.0);
}

// The ecpm is a price per thousand views: US=20 gives 20 / 1000 = 0.02 USD for one view, which the
// hook receives as 2.0 cents. Entries that don't parse are passed over, and a country that is
// unlisted or unknown is worth 0.
TEST_F(ZanticAnalyticsTest, AdValueComesFromTheCountrysEcpm) {
    float viewed = -1;
    InstallHooks([&](AnalyticsHooks& h) { h.externalAdViewed = [&](float c) { viewed = c; }; });
    config_["ecpms"] = "US=20;GB=10;bad;XX=abc;";
    BeaconSender::Activate(0);
    struct Case {
        std::optional<std::string> country;
        std::string expected;
        float cents;
    } cases[] = {{"US", R"({"k":1,"virtualValueUSD":0.02})", 2.0f},
                 {"FR", R"({"k":1,"virtualValueUSD":0.0})", 0.0f},
                 {std::nullopt, R"({"k":1,"virtualValueUSD":0.0})", 0.0f}};
    for (const auto& c : cases) {
        infra_->CountryCode.SetValue(c.country);
        // Drops the posts of the previous case, so that DataOf can't answer with an older
        // ads.request_show record.
        server_.ClearRequests();
        ZanticAnalytics::Ads_RequestShow(ZanticAnalytics::AdTypeVideoRewarded, Json{{"k", 1}});
        EXPECT_EQ(DataOf("ads.request_show").dump(), c.expected) << c.country.value_or("none");
        // In the FR case the value goes from 2.0 to 0.0, which shows that the hook is also called
        // for a view worth nothing.
        EXPECT_EQ(viewed, c.cents);
    }
    // Back to a value that no ad view produces, so an unwanted hook call would show.
    viewed = -1;
    ZanticAnalytics::Ads_RequestShow(1, Json{{"k", 1}}); // not a video: no fan-out
    EXPECT_EQ(viewed, -1);
}

// The name passed to Exception becomes the event name after "ex.", and the type and message of the
// exception go under err.
TEST_F(ZanticAnalyticsTest, ExceptionsAndRunProps) {
    BeaconSender::Activate(0);
    ZanticAnalytics::Exception("Test", std::runtime_error("boom \"quoted\""));
    Json ex = DataOf("ex.Test");
    EXPECT_EQ(ex["err"]["type"], "std::runtime_error");
    EXPECT_EQ(ex["err"]["message"], "boom \"quoted\"");
    Json props = ZanticAnalytics::GetRunProps();
    // The count and the two end names pin the set and its order, so adding or removing a run
    // property means changing this test.
    EXPECT_EQ(props.size(), 106u);
    EXPECT_EQ(Keys(props).front(), "time_realtimeSinceStartup");
    EXPECT_EQ(Keys(props).back(), "screen_fullScreenMode");
}

TEST_F(ZanticAnalyticsTest, DebugBeaconDecodesToTheFourteenMembersWithEscapedValues) {
    InstallHooks([](AnalyticsHooks& h) {
        h.appIdentity = [] {
            AppIdentity id;
            id.systemName = "sys";
            id.ver = "1.0 beta/2";
            id.osName = "Linux \"x\" \\ y";
            id.hostname = "h";
            id.runId = "r";
            return id;
        };
    });
    std::string q = DebugBeacon::BuildQuery("app.sanity", "info");
    // Two layers of encoding are visible here: the JSON text is built first, then form-encoded
    // with lower-case hex escapes and a plus for a space. The fragment decodes to "ver":"1.0
    // beta/2".
    EXPECT_NE(q.find("%22ver%22%3a%221.0+beta%2f2%22"), std::string::npos) << q;
    DebugBeacon::SendDebugBeacon("app.sanity", "info");
    ASSERT_TRUE(PumpUntil([&] { return !server_.Requests().empty(); }));
    auto beacons = DebugBeacons();
    ASSERT_EQ(beacons.size(), 1u);
    const Json& b = beacons[0];
    std::string raw = server_.Requests()[0].Param("__req");
    // rfind with position 0 matches at the start only, so this is a prefix test on the raw text,
    // where module is written twice.
    EXPECT_EQ(raw.rfind(R"({"env":"debug","module":"default","level":"info","event":"app.sanity","system":"sys",)"
                        R"("component":"game","module":"default","ua_name":)", 0), 0u) << raw;
    // Parsing folds the two module members into one at the first position, so thirteen names
    // remain of the fourteen written.
    EXPECT_EQ(Keys(b), (std::vector<std::string>{"env", "module", "level", "event", "system", "component", "ua_name",
                                                 "ver", "hostname", "os_name", "os_major", "run_id", "time_ms"}));
    EXPECT_EQ(b["env"], "debug");
    EXPECT_EQ(b["level"], "info");
    EXPECT_EQ(b["event"], "app.sanity");
    EXPECT_EQ(b["ver"], "1.0 beta/2");
    EXPECT_EQ(b["os_name"], "Linux \"x\" \\ y");
    EXPECT_EQ(b["time_ms"], std::to_string(StartUnixMs));
}

// An identity hook that throws does not stop the beacon: the query is still built, with a hyphen
// in the hostname field.
TEST_F(ZanticAnalyticsTest, ThrowingIdentityIsSentAsHyphens) {
    InstallHooks([](AnalyticsHooks& h) { h.appIdentity = []() -> AppIdentity { throw std::runtime_error("no id"); }; });
    std::string q = DebugBeacon::BuildQuery("e", "error");
    EXPECT_NE(q.find("%22hostname%22%3a%22-%22"), std::string::npos) << q;
}

// Eleven errors are counted but ten records are queued, so the counter runs on past the limit. The
// message ending in DummySuffix is left out of the count, otherwise it would be 12.
TEST_F(ZanticAnalyticsTest, EngineErrorsAreTrackedTenTimesPerRun) {
    EngineLogForwarder::ResetForTests();
    engine::Application::SetPlaying(true);
    for (int i = 0; i < 11; ++i) EngineLogForwarder::HandleLog("bad " + std::to_string(i), "trace", engine::LogType::Error);
    EngineLogForwarder::HandleLog(std::string("mine") + std::string(DebugX::DummySuffix), "", engine::LogType::Error);
    PumpFrames(2);
    EXPECT_EQ(EngineLogForwarder::TrackedErrorCount(), 11);
    EXPECT_EQ(BeaconSender::QueuedCount(), 10);
    // The counter is static, so it is cleared again for the tests that follow.
    EngineLogForwarder::ResetForTests();
}

} // namespace

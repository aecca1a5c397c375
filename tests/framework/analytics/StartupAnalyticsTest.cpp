/*
 * Checks how start-up and marketing events leave the game and how links come in.
 * ExternalAnalyticsService passes game events to its providers and sends a counter event when a
 * stored value enters a new bucket. KochavaService condenses an attribution payload into a few
 * fields, and BranchService sorts the answers of the deep-link SDK and calls the registered
 * handlers. Both the external analytics and the Branch service are shared instances, so the
 * fixtures detach what belongs to a test before it ends. Reported errors and responses are read
 * back from the posts that reached the fixture's server.
 */
#include "engine/sdk/DeepLinkSdk.h"
#include "engine/core/Application.h"
#include "framework/analytics/BranchService.h"
#include "framework/analytics/ExternalAnalyticsService.h"
#include "framework/analytics/KochavaService.h"
#include "framework/base/IdentitySettings.h"
#include "tests/framework/analytics/AnalyticsTestSupport.h"

#include <fmt/format.h>

namespace {

using namespace Zantic::Zanlib;
using analyticstest::Json;

// The result is unsigned, to match the unsigned literals the tests compare it with.
size_t Count(const std::vector<std::string>& v, const std::string& x) {
    return static_cast<size_t>(std::count(v.begin(), v.end(), x));
}

// A provider that records the sends it receives.
class RecordingProvider : public ExternalAnalyticsProviderServiceBase {
public:
    RecordingProvider() : ExternalAnalyticsProviderServiceBase("Recording") {}
    // Ends initialisation by hand. The state must be set first, because AfterInitComplete decides
    // by it whether the queued calls run or are dropped.
    void Finish(InitState state) {
        SetInitState(state);
        AfterInitComplete();
    }
    // All sends go as text into one list, so a test can check the order between different kinds of
    // event.
    void SendHardCodedValueEvent_Custom(const std::string& name, int32_t value) override { sent.push_back(CounterEventName(name, value)); }
    void SendEvent_LevelEnded(int32_t n) override { sent.push_back("level_ended:" + std::to_string(n)); }
    void SendEvent_AdViewed(float v) override { sent.push_back(fmt::format("ad_viewed:{}", v)); }
    void SendEvent_AdViewedRounded(float v) override { sent.push_back(fmt::format("ad_viewed_rounded:{}", v)); }
    void SendEvent_AdClicked(float) override { sent.push_back("ad_clicked"); }
    void SendEvent_FirstOpen() override { sent.push_back("first_open"); }
    std::vector<std::string> sent;
};

class ExternalAnalyticsTest : public analyticstest::TelemetryFixture {
protected:
    void SetUp() override {
        TelemetryFixture::SetUp();
        BeaconSender::Activate(0);
        provider_ = std::make_unique<RecordingProvider>();
        // The provider is registered before it is initialised; Finish then opens it, so sends in
        // the tests go straight through.
        service_.SetProviders({provider_.get()});
        provider_->Finish(InitState::Initialized);
    }
    void TearDown() override {
        service_.SetProviders({});  // the service outlives this test's provider
        TelemetryFixture::TearDown();
    }
    std::vector<std::string> Sent() const { return provider_->sent; }
    std::unique_ptr<RecordingProvider> provider_;
    ExternalAnalyticsService& service_ = ExternalAnalyticsService::Instance();
};

TEST(ExternalAnalyticsBuckets, BucketRulesAndCounterNames) {
    struct Case { int32_t (*bucket)(int32_t); int32_t v, expected; };
    // Each row gives a value and the lower edge of its bucket. Buckets widen as values grow: 19
    // ads viewed stay 19, 29 fall to 20, and 500 end at 100. Levels go in twos just above 20, so
    // 23 gives 22, and in tens further up, so 35 gives 30.
    const Case cases[] = {
        {&ExternalAnalyticsService::BucketAdsViewed, 19, 19}, {&ExternalAnalyticsService::BucketAdsViewed, 29, 20},
        {&ExternalAnalyticsService::BucketAdsViewed, 99, 90}, {&ExternalAnalyticsService::BucketAdsViewed, 500, 100},
        {&ExternalAnalyticsService::BucketAdsClicked, 9, 9}, {&ExternalAnalyticsService::BucketAdsClicked, 15, 10},
        {&ExternalAnalyticsService::BucketRetentionDay, 38, 30}, {&ExternalAnalyticsService::BucketRetentionDay, 150, 100},
        {&ExternalAnalyticsService::BucketRetentionDay, 4000, 1000}, {&ExternalAnalyticsService::BucketAchievedLevel, 21, 20},
        {&ExternalAnalyticsService::BucketAchievedLevel, 23, 22}, {&ExternalAnalyticsService::BucketAchievedLevel, 35, 30},
        {&ExternalAnalyticsService::BucketAchievedLevel, 127, 120},
    };
    for (const Case& c : cases) EXPECT_EQ(c.bucket(c.v), c.expected) << c.v;
    // The number is padded with zeros to three digits, and a longer one such as 1000 is not cut.
    EXPECT_EQ(ExternalAnalyticsProviderServiceBase::CounterEventName("ads_viewed", 5), "ads_viewed_005");
    EXPECT_EQ(ExternalAnalyticsProviderServiceBase::CounterEventName("retention_day", 1000), "retention_day_1000");
}

TEST_F(ExternalAnalyticsTest, CounterEventsOnlyWhenTheBucketMoves) {
    // Starting the stored count at 19 makes the first call below the 20th ad. Counts 21 to 29 stay
    // in bucket 20, so only the 20th and the 30th ad send a counter.
    infra_->TrackedExternalEvents.SetValue("ads_viewed", 19);
    for (int i = 0; i < 11; ++i) service_.Event_AdViewed(0);  // 20th .. 30th
    std::vector<std::string> counters;
    for (auto& s : Sent())
        if (s.rfind("ads_viewed_", 0) == 0) counters.push_back(s);
    EXPECT_EQ(counters, (std::vector<std::string>{"ads_viewed_020", "ads_viewed_030"}));
    EXPECT_EQ(Count(Sent(), "ad_viewed:0"), 11u);  // every ad still reports its value

    provider_->sent.clear();
    service_.Event_LevelEnded(20);
    service_.Event_LevelEnded(21);
    service_.Event_LevelEnded(40);
    // Level 21 is still in bucket 20 and sends no counter. Where a counter is due, it goes out
    // before the plain level event.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"achieved_level_020", "level_ended:20", "level_ended:21", "achieved_level_040",
                                                "level_ended:40"}));
}

TEST_F(ExternalAnalyticsTest, RevenueReachesProvidersInWholeCentsOnce) {
    // The running total goes 0.4, 0.8, 1.2 cents, so the third ad is the first to complete a whole
    // cent. Providers get it as 0.01, while the tracked state holds it as 1 cent.
    for (int i = 0; i < 3; ++i) service_.Event_AdViewed(0.4f);
    size_t rounded = 0;
    for (auto& s : Sent()) rounded += s.rfind("ad_viewed_rounded:", 0) == 0 ? 1 : 0;
    EXPECT_EQ(rounded, 1u);
    EXPECT_EQ(Count(Sent(), "ad_viewed_rounded:0.01"), 1u);
    EXPECT_EQ(infra_->LtvForAdViewsInCentsTracked.Value(), 1);
}

TEST_F(ExternalAnalyticsTest, RetentionDayBelowOneSendsNothing) {
    // Days -3 and 0 are dropped, 31 opens bucket 30, 38 stays inside it, and 50 opens the next one
    // sent.
    service_.Event_RetentionDay(-3);
    service_.Event_RetentionDay(0);
    service_.Event_RetentionDay(31);
    service_.Event_RetentionDay(38);
    service_.Event_RetentionDay(50);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"retention_day_030", "retention_day_050"}));
}

TEST_F(ExternalAnalyticsTest, SessionStartSendsTheRetentionDayOfTheInstall) {
    // The 64-bit type is needed: 40 days are 3,456,000,000 ms, more than a 32-bit integer holds.
    const int64_t day = 86'400'000;
    const int64_t now = TimeUtils::UnixTimeMs();
    EXPECT_EQ(ExternalAnalyticsService::RetentionDays(now, now), 0);
    EXPECT_EQ(ExternalAnalyticsService::RetentionDays(now - 40 * day, now), 40);
    infra_->FirstRunUnixTimeMs.SetValue(now);
    service_.OnSessionStarted();  // day 0: nothing
    // Moving the first run back 40 days is enough; the session start works out the day from the
    // stored time and the clock.
    infra_->FirstRunUnixTimeMs.SetValue(now - 40 * day);
    service_.OnSessionStarted();
    EXPECT_EQ(Sent(), std::vector<std::string>{"retention_day_040"});
}

TEST_F(ExternalAnalyticsTest, QueueRunsInOrderAFailingCallLosesNothingAndAFailedProviderDropsAll) {
    // This provider has not been finished yet, so the three calls are queued and nothing runs
    // until Finish.
    RecordingProvider late;
    late.RunAfterInit([&] { late.sent.push_back("a"); });
    late.RunAfterInit([] { throw std::runtime_error("broken send"); });
    late.RunAfterInit([&] { late.sent.push_back("b"); });
    EXPECT_EQ(late.QueuedCount(), 3u);
    late.Finish(InitState::Initialized);
    // The exception of the second call is caught for that call alone: the third still runs and the
    // queue ends empty.
    EXPECT_EQ(late.sent, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(late.QueuedCount(), 0u);

    RecordingProvider failed;
    failed.RunAfterInit([&] { failed.sent.push_back("never"); });
    failed.Finish(InitState::Failed);
    // After a failure new calls are dropped too, not queued for a later try.
    failed.RunAfterInit([&] { failed.sent.push_back("never"); });
    EXPECT_TRUE(failed.sent.empty());
    ASSERT_TRUE(PumpPosts(2));
    std::vector<std::string> events;
    for (const Json& p : Posts())
        for (const Json& b : p["beacons"]) events.push_back(b["event"].get<std::string>());
    // One record comes from the call that threw, the other from the provider that ended in Failed.
    EXPECT_EQ(Count(events, "ex.external_analytics.track"), 1u);
    EXPECT_EQ(Count(events, "Failed to initialize Recording provider"), 1u);
}

// ---- Attribution ----

TEST(AttribDataTest, SummaryOfPayloads) {
    struct Case { const char* json; std::optional<bool> organic; const char* attrib; std::optional<std::string> click; };
    // An attribution of false, as a boolean or as text, means organic, even when a network_key is
    // present. Otherwise the summary is network and match type, with UNKNOWN for a missing match
    // type: "fb:UNKNOWN". A payload that is not an object says nothing about the source, so
    // organic stays unset.
    const Case cases[] = {
        {R"({"attribution":false})", true, "organic", std::nullopt},
        {R"({"attribution":"false","network_key":"x"})", true, "organic", std::nullopt},
        {R"({"network_key":"fb"})", false, "fb:UNKNOWN", std::nullopt},
        {R"({"network_key":"g","install_matched_by":"fp","click":{"id":"c1"},"campaign_name":3})", false, "g:fp", "c1"},
        {R"([1,2])", std::nullopt, "UNKNOWN", std::nullopt},
    };
    for (const Case& c : cases) {
        AttribData d = KochavaService::ExtractAttribData(Json::parse(c.json));
        EXPECT_EQ(d.organic, c.organic) << c.json;
        EXPECT_EQ(d.attrib, c.attrib) << c.json;
        EXPECT_EQ(d.click_id, c.click) << c.json;
        EXPECT_FALSE(d.ad_set) << c.json;  // a number is not taken
    }
}

// ---- Deep links ----

class BranchTest : public analyticstest::TelemetryFixture {
protected:
    void SetUp() override {
        TelemetryFixture::SetUp();
        BeaconSender::Activate(0);
        // Handlers from an earlier test are removed before the new one is registered, so heard_
        // receives the calls of this test alone.
        branch_.ResetForTests();
        BranchService::NonDeferredDeepLinkUrl.clear();
        branch_.RegisterForDeepLink([this](const DeepLinkCallData& d) { heard_.push_back(d); });
    }
    void TearDown() override {
        // The handler writes into this fixture, so it must be gone before the fixture is. The
        // start-up link is static and affects how later answers are classed, so it is cleared as
        // well.
        branch_.ResetForTests();
        BranchService::NonDeferredDeepLinkUrl.clear();
        IdentitySettings::Reset();
        TelemetryFixture::TearDown();
    }
    // Properties passed with the answers that count as links; the answers without a link pass an
    // empty set.
    static engine::DeepLinkProperties Link() { return {{{"$deeplink_path", "/"}}}; }
    BranchService& branch_ = BranchService::Instance();
    std::vector<DeepLinkCallData> heard_;
};

TEST_F(BranchTest, OneNoDeepLinkPerRunThenEveryLink) {
    branch_.OnAnswer({}, {}, std::nullopt);
    // A second answer without a link is not passed on, so handlers hear of "no link" once in a
    // run.
    branch_.OnAnswer({}, {}, std::nullopt);
    ASSERT_EQ(heard_.size(), 1u);
    EXPECT_EQ(heard_[0].invocation_type, DeepLinkInvocationType::NoDeepLink);
    branch_.OnAnswer({{{"ztcm_action", "lvl"}}}, Link(), std::nullopt);
    ASSERT_EQ(heard_.size(), 2u);
    // No start-up link is set, so a link arriving now is classed as deferred. The ztcm_ prefix is
    // cut off its key, which makes the value the action.
    EXPECT_EQ(heard_[1].invocation_type, DeepLinkInvocationType::DeferredOpenenr);
    EXPECT_EQ(heard_[1].action, std::optional<std::string>("lvl"));
}

TEST_F(BranchTest, OpenerThenDuringRunAndPrefixSorting) {
    // A root state over the framework state, as the game's State is.
    StateBase root("State");
    root.AddSubState(infra_.get());
    BranchService::NonDeferredDeepLinkUrl = "solvane://open?ztc_cid=b1";
    // The prefix decides the target map and is cut off: ztc_ goes to props, ztcm_ to meta_props,
    // ztcc_ to config_props and ztcs_ to state_props. Keys without one of these stay whole in
    // other_custom_meta.
    engine::DeepLinkObject meta{{{"~referring_link", "solvane://open"}, {"ztc_cid", "b1"}, {"ztcm_action", "lvl"},
                                 {"ztcc_idle_sec", "5"}, {"ztcs_force_dev", "True"}, {"other", "x"}}};
    branch_.OnAnswer({}, {}, std::string("Not implemented on this platform"));  // counts as the first answer
    branch_.OnAnswer(meta, Link(), std::nullopt);
    branch_.OnAnswer(meta, Link(), std::nullopt);
    // Three answers give two calls: the one with an error reaches no handler. It still uses up the
    // place of the first answer, so the links after it count as arriving during the run and not as
    // the opener.
    ASSERT_EQ(heard_.size(), 2u);
    EXPECT_EQ(heard_[0].invocation_type, DeepLinkInvocationType::NonDeferredDuringRun);
    const DeepLinkCallData& d = heard_[1];
    EXPECT_EQ(d.props.at("cid"), "b1");
    EXPECT_EQ(d.meta_props.at("action"), "lvl");
    EXPECT_EQ(d.config_props.at("idle_sec"), "5");
    EXPECT_EQ(d.state_props.at("force_dev"), "True");
    EXPECT_EQ(d.other_custom_meta.at("other"), "x");
    EXPECT_EQ(d.other_custom_meta.at("~referring_link"), "solvane://open");
    // The link given to handlers equals ~referring_link, without the query of the start-up link.
    EXPECT_EQ(d.url, std::optional<std::string>("solvane://open"));
    // A release build ships empty allow-lists: the state override changes nothing; a development
    // build (the build option) passes every key.
    if (engine::Application::Info().isDevelopmentBuild) EXPECT_TRUE(infra_->ForceDev.Value());
    else EXPECT_FALSE(infra_->ForceDev.Value());
    ASSERT_TRUE(PumpPosts(1));
    size_t responses = 0;
    for (const Json& p : Posts())
        for (const Json& b : p["beacons"]) responses += b["event"] == "deeplink.response" ? 1 : 0;
    // One response record for each link; the answer with the error adds none.
    EXPECT_EQ(responses, 2u);
}

TEST_F(BranchTest, FirstAnswerWithStartupLinkIsTheOpener) {
    BranchService::NonDeferredDeepLinkUrl = "solvane://open";
    // The same kind of link as in the test above, but as the first answer of the run, which makes
    // it the opener.
    branch_.OnAnswer({{{"ztcm_action", "lvl"}}}, Link(), std::nullopt);
    ASSERT_EQ(heard_.size(), 1u);
    EXPECT_EQ(heard_[0].invocation_type, DeepLinkInvocationType::NonDeferredOpener);
}

TEST(BranchOverrides, ReleasePassesOnlyTheAllowListDevelopmentPassesAll) {
    std::map<std::string, std::string> props{{"idle_sec", "5"}, {"disable_ads", "True"}};
    // The last argument stands for a development build. When it is false, only keys on the list
    // pass, so an empty list blocks both; when it is true, the list is not consulted.
    EXPECT_TRUE(BranchService::FilterOverrides(props, {}, false).empty());
    EXPECT_EQ(BranchService::FilterOverrides(props, {"idle_sec"}, false),
              (std::vector<std::pair<std::string, std::string>>{{"idle_sec", "5"}}));
    EXPECT_EQ(BranchService::FilterOverrides(props, {}, true).size(), 2u);
    EXPECT_TRUE(BranchService::StateOverrideAllowList().empty());  // ships empty
}

TEST_F(BranchTest, AFailingHandlerIsReportedAndStopsTheLaterOnes) {
    // Removes the fixture's own handler, so the one that throws is the first to be called.
    branch_.ResetForTests();
    int later = 0;
    branch_.RegisterForDeepLink([](const DeepLinkCallData&) { throw std::runtime_error("handler broke"); });
    branch_.RegisterForDeepLink([&](const DeepLinkCallData&) { ++later; });
    branch_.OnAnswer({{{"ztcm_action", "install"}}}, Link(), std::nullopt);
    // The exception ends the round of handlers but does not leave OnAnswer; it turns up as the
    // ex.branch_callback record checked below.
    EXPECT_EQ(later, 0);
    ASSERT_TRUE(PumpPosts(2));
    bool reported = false;
    for (const Json& p : Posts())
        for (const Json& b : p["beacons"]) reported = reported || b["event"] == "ex.branch_callback";
    EXPECT_TRUE(reported);
}

TEST_F(BranchTest, CreateDeepLinkPostsTheLinkDataAndReturnsTheShortLink) {
    // Sends the link request to the fixture's local server; TearDown resets the host.
    IdentitySettings::SetHost("link", server_.BaseUrl());
    server_.Enqueue("/v1/url", {200, R"({"url":"https://sh.rt/abc"})"});
    // Answers are used in the order they are queued, so the second call below gets the empty link.
    server_.Enqueue("/v1/url", {200, R"({"url":""})"});
    engine::Task<std::string> ok = branch_.CreateDeepLink("lvl", "solvane.app", std::string("b1"), "Board",
                                                          Json{{"cid", "b1"}, {"level", 3}});
    // The call returns a task before the answer is in, so the test keeps pumping until it
    // completes.
    ASSERT_TRUE(PumpUntil([&] { return ok.IsCompleted(); }));
    EXPECT_EQ(ok.Result(), "https://sh.rt/abc");
    auto reqs = server_.RequestsTo("/v1/url");
    ASSERT_EQ(reqs.size(), 1u);
    Json body = Json::parse(reqs[0].body);
    EXPECT_EQ(body["alias"], "b1");
    std::vector<std::string> keys;
    for (auto it = body["data"].begin(); it != body["data"].end(); ++it) keys.push_back(it.key());
    // The action gets the ztcm_ prefix and each parameter ztc_, the same prefixes OnAnswer cuts
    // off, so a link made here can be read back. The order of the keys is checked too.
    EXPECT_EQ(keys, (std::vector<std::string>{"url", "$marketing_title", "ztcm_action", "ztc_cid", "ztc_level"}));
    // The target is built from the domain and the alias.
    EXPECT_EQ(body["data"]["url"], "https://solvane.app/b1");

    engine::Task<std::string> empty = branch_.CreateDeepLink("lvl", "solvane.app", std::nullopt, "Board", Json::object());
    ASSERT_TRUE(PumpUntil([&] { return empty.IsCompleted(); }));
    // A 200 answer with an empty url still counts as a failure: the task is completed but faulted,
    // and Result throws instead of returning an empty link.
    EXPECT_TRUE(empty.IsFaulted());
    EXPECT_THROW(empty.Result(), std::runtime_error);
}

} // namespace

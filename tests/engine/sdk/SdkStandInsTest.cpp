#include "engine/async/Scheduler.h"
#include "engine/platform/DeepLink.h"
#include "engine/sdk/AppAnalyticsSdk.h"
#include "engine/sdk/AttributionSdk.h"
#include "engine/sdk/DeepLinkSdk.h"
#include "engine/sdk/SocialSdk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace engine;

class SdkTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        DeepLinkActivation::Reset();
        AttributionSdk::Reset();
        DeepLinkSdk::Reset();
        SocialSdk::Reset();
        AppAnalyticsSdk::Reset();
    }
    // Advances the clock as if at 60 frames per second and runs whatever the main Scheduler has
    // due. The third call, for example, passes 3 / 60.0 = 0.05 s for both times. The increment
    // comes first, so the first frame a test sees is number 1.
    void Frame() {
        ++frame_;
        Scheduler::Main().RunFrame(FrameTime{frame_, frame_ / 60.0, frame_ / 60.0, 1.0f});
    }
    uint64_t frame_ = 0;
};

// ---- Attribution ----

TEST_F(SdkTest, AttributionRecordsConfigurationInOrderAndDeliversScriptedPayloadAtInit) {
    std::vector<std::string> got;
    AttributionSdk::ScriptAttribution(R"({"attribution":false})");
    AttributionSdk::SetLogLevel(AttributionSdk::kLogLevelNone);
    AttributionSdk::SetAppGuid("guid-1");
    AttributionSdk::SetAttributionHandler([&](const std::string& j) { got.push_back(j); });
    // Installing the handler delivers nothing, even with a payload already scripted; Init is what
    // triggers it.
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(AttributionSdk::IsInitialized());
    AttributionSdk::Init();
    AttributionSdk::IdentityLink({{"ZTHostname", "host"}});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], R"({"attribution":false})");
    EXPECT_EQ(AttributionSdk::GetAttribution(), R"({"attribution":false})");
    // The log keeps call order and holds SDK calls only: ScriptAttribution, IsInitialized and
    // GetAttribution were also called above and left no entry.
    EXPECT_EQ(AttributionSdk::Log().Names(),
              (std::vector<std::string>{"SetLogLevel", "SetAppGuid", "SetAttributionHandler", "Init", "IdentityLink"}));
    EXPECT_EQ(AttributionSdk::Log().Calls().back().args[0]["ZTHostname"], "host");
}

// ---- Deep links ----

struct UrlCase {
    const char* url;
    // A vector of pairs rather than a map, so the comparison depends on order: ?b=2&a=1 must give
    // b before a.
    std::vector<std::pair<std::string, std::string>> metadata;  // after ~referring_link
    const char* path;
};

// The rows cover the parsing rules: + becomes a space and %21 becomes !, the empty piece in && is
// skipped, a key without = gets an empty value, and malformed escapes such as %zz stay as written.
// The fragment is dropped, and a URL without a path reports "/".
TEST_F(SdkTest, DeepLinkUrlBecomesMetadataInQueryOrder) {
    const UrlCase cases[] = {
        {"solvane://open?ztcm_action=lvl&ztc_cid=abc", {{"ztcm_action", "lvl"}, {"ztc_cid", "abc"}}, "/"},
        {"https://link.example/share/x?b=2&a=1#frag", {{"b", "2"}, {"a", "1"}}, "/share/x"},
        {"solvane://open?name=a+b%21&empty=&&flag", {{"name", "a b!"}, {"empty", ""}, {"flag", ""}}, "/"},
        {"solvane://open?bad=%zz%4", {{"bad", "%zz%4"}}, "/"},
    };
    for (const auto& c : cases) {
        auto [object, props] = DeepLinkSdk::AnswerForUrl(c.url);
        // Stops the test here, since the [0] and begin() + 1 below need at least one entry.
        ASSERT_FALSE(object.customMetadata.empty()) << c.url;
        EXPECT_EQ(object.customMetadata[0], (std::pair<std::string, std::string>("~referring_link", c.url)));
        std::vector<std::pair<std::string, std::string>> rest(object.customMetadata.begin() + 1, object.customMetadata.end());
        EXPECT_EQ(rest, c.metadata) << c.url;
        EXPECT_EQ(props.controlParams.at("$deeplink_path"), c.path) << c.url;
    }
}

TEST_F(SdkTest, DeepLinkSessionAnswersAtNextFrameWithOpeningLinkThenLaterActivations) {
    // The activation comes before any session exists; it is held and becomes the first answer.
    DeepLinkActivation::Activate("solvane://open?ztcm_action=lvl&ztc_cid=b1");
    std::vector<std::string> actions;
    DeepLinkSdk::InitSession([&](const DeepLinkObject& o, const DeepLinkProperties& p, const std::optional<std::string>& err) {
        EXPECT_FALSE(err);
        EXPECT_FALSE(p.controlParams.empty());
        // Entry 0 is ~referring_link, so the first query parameter sits at index 1.
        actions.push_back(o.customMetadata.size() > 1 ? o.customMetadata[1].second : "");
    });
    EXPECT_TRUE(actions.empty());  // never inside InitSession
    Frame();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0], "lvl");
    DeepLinkActivation::Activate("solvane://open?ztcm_action=install");
    // The handler given to InitSession stays installed: a later activation reaches it too, again
    // one frame on.
    Frame();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1], "install");
}

TEST_F(SdkTest, DeepLinkFirstAnswerWithoutLinkIsTheScriptedOneAndCarriesNoControlParameters) {
    int calls = 0;
    std::optional<std::string> error;
    DeepLinkSdk::ScriptFirstAnswer({}, {}, std::string("Not implemented on this platform"));
    DeepLinkSdk::InitSession([&](const DeepLinkObject& o, const DeepLinkProperties& p, const std::optional<std::string>& err) {
        ++calls;
        EXPECT_TRUE(o.customMetadata.empty());
        EXPECT_TRUE(p.controlParams.empty());
        error = err;
    });
    // This handler bumps the same counter, so an answer to either start beyond the first would
    // show. The two frames leave room for a late one.
    DeepLinkSdk::InitSession([&](const DeepLinkObject&, const DeepLinkProperties&, const std::optional<std::string>&) { ++calls; });
    Frame();
    Frame();
    EXPECT_EQ(calls, 1);  // a second start does not answer again
    EXPECT_EQ(error, std::optional<std::string>("Not implemented on this platform"));
}

// ---- Social network ----

TEST_F(SdkTest, SocialInitAnswersNextFrameAsScripted) {
    for (bool succeeds : {true, false}) {
        // SetUp runs once for the whole test, so the second pass must clear the initialised state
        // left by the first.
        SocialSdk::Reset();
        SocialSdk::ScriptInitSucceeds(succeeds);
        bool done = false;
        SocialSdk::Init([&] { done = true; }, nullptr);
        EXPECT_FALSE(done);
        Frame();
        // The callback runs for failure as well as success; IsInitialized is what tells them
        // apart.
        EXPECT_TRUE(done);
        EXPECT_EQ(SocialSdk::IsInitialized(), succeeds);
    }
    // The loop ended on the failing pass, so this also shows that events are recorded without a
    // successful Init.
    SocialSdk::LogAppEvent("fb_mobile_search", 0.5f, {{"fb_currency", "USD"}});
    ASSERT_EQ(SocialSdk::Events().size(), 1u);
    EXPECT_EQ(SocialSdk::Events()[0].valueToSum, std::optional<float>(0.5f));
    EXPECT_EQ(SocialSdk::Events()[0].parameters["fb_currency"], "USD");
}

// ---- App analytics ----

TEST_F(SdkTest, AppAnalyticsDependencyCheckAnswersOnAWorkerThread) {
    AppAnalyticsSdk::ScriptDependencyStatus(DependencyStatus::UnavailableMissing);
    // Atomics, because the callback writes them from another thread.
    std::atomic<bool> onWorker{false};
    std::atomic<int> status{-1};
    const auto mainId = std::this_thread::get_id();
    AppAnalyticsSdk::CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        onWorker = std::this_thread::get_id() != mainId;
        status = static_cast<int>(s);
    });
    // Must come before the checks and before the test returns: the callback holds references to
    // these locals.
    AppAnalyticsSdk::WaitForWorkers();
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(status, static_cast<int>(DependencyStatus::UnavailableMissing));
    EXPECT_FALSE(AppAnalyticsSdk::HasDefaultApp());
    EXPECT_STREQ(DependencyStatusName(DependencyStatus::UnavailableMissing), "UnavailableMissing");
}

TEST_F(SdkTest, AppAnalyticsTopicCallsCompleteNextFrameOrFailAsScripted) {
    Task<void> ok = AppAnalyticsSdk::SubscribeAsync("all");
    // The failure is scripted after the first call, so it hits the unsubscribe and leaves the
    // pending subscribe to succeed.
    AppAnalyticsSdk::ScriptTopicFailure("no network");
    Task<void> bad = AppAnalyticsSdk::UnsubscribeAsync("news");
    EXPECT_FALSE(ok.IsCompleted());
    Frame();
    EXPECT_TRUE(ok.IsCompleted());
    EXPECT_FALSE(ok.IsFaulted());
    EXPECT_TRUE(bad.IsFaulted());
    EXPECT_THROW(bad.Result(), std::runtime_error);
    EXPECT_EQ(AppAnalyticsSdk::Log().Names(), (std::vector<std::string>{"SubscribeAsync", "UnsubscribeAsync"}));
}

TEST_F(SdkTest, AppAnalyticsDeliversTokensAndMessagesToTheInstalledHandlers) {
    std::vector<std::string> tokens;
    std::map<std::string, std::string> data;
    AppAnalyticsSdk::DeliverToken("lost");  // no handler yet: dropped
    AppAnalyticsSdk::SetTokenReceivedHandler([&](const std::string& t) { tokens.push_back(t); });
    AppAnalyticsSdk::SetMessageReceivedHandler([&](const CloudMessage& m) { data = m.data; });
    // No frame is run here: the handlers are called inside the Deliver calls. The token dropped
    // earlier is not replayed once a handler exists.
    AppAnalyticsSdk::DeliverToken("tok");
    AppAnalyticsSdk::DeliverMessage({"sender", "id1", {{"k", "v"}}});
    EXPECT_EQ(tokens, std::vector<std::string>{"tok"});
    EXPECT_EQ(data.at("k"), "v");
}

} // namespace

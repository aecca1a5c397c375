// The mediation adapter on the simulated SDK: the app-key experiment, ids in both modes, the
// rewarded and interstitial callbacks, consent, the banner's hide loop, impressions and retries.
#include "tests/framework/ads/AdsTestSupport.h"

#include "framework/base/TimeUtils.h"

namespace {

using namespace adstest;
using engine::SimAdKind;
using engine::SimLoad;
using engine::SimShow;
using O = engine::SimShow::Outcome;

// Drives the mediation adapter through the simulated SDK and judges it from outside: by the calls
// the SDK logged, the events the local server received, the log text and the result of each show.
// A test sets configuration, state and scripted SDK answers first and then calls MakeAdapter,
// because Init picks the app key and starts the first loads. Shows are then run by ShowVideo, and
// time passes just when a test calls Run or RunUntil. The key tests share one parameterised body,
// with a row for each case.
class ISAdsTest : public AdsFixture {
protected:
    // The placement goes in before Init because the first interstitial load already depends on it:
    // with MediationRoot in demand-only mode that load carries the mediation root's instance id.
    std::shared_ptr<ISAds> MakeAdapter(AdPlacement placement = AdPlacement::Regular) {
        auto a = ISAds::Create(false);
        a->RequireInterstitialPlacement(placement);
        a->Init();
        return a;
    }
    engine::SimMediationSdk& Sdk() { return engine::SimMediationSdk::Shared(); }
    // Collects the arguments of each logged call with this name, in log order. A call that was
    // never made gives an empty vector, so the tests' .at(0) throws and fails the test instead of
    // reading past the end.
    std::vector<Json> Args(const std::string& name) {
        std::vector<Json> out;
        for (const auto& c : Mediation().Log().Calls())
            if (c.name == name) out.push_back(c.args);
        return out;
    }
    // The key the SDK was initialised with.
    std::string InitKey() { return Args("Init").at(0)[0].get<std::string>(); }
    // Steps from now in whole days of 86,400,000 ms, so -1 gives yesterday's date and 0 today's.
    // The cast keeps the product in 64 bits; 25 days in milliseconds would already overflow a
    // 32-bit int.
    static std::string DateFromToday(int days) {
        const int64_t ms = TimeUtils::UnixTimeMs() + static_cast<int64_t>(days) * 86'400'000;
        const std::time_t t = static_cast<std::time_t>(ms / 1000);
        std::tm utc{};
        // The configuration field holds a UTC date. Local time could give the neighbouring day
        // around midnight and turn a "starts tomorrow" row into a started one.
        gmtime_r(&t, &utc);
        // Ten characters of date and the terminating null fit with room to spare.
        char buf[16];
        std::strftime(buf, sizeof buf, "%Y-%m-%d", &utc);
        return buf;
    }
};

// ---- App key -----------------------------------------------------------------------------

struct KeyRow {
    const char* name;
    int startInDays;             // the experiment's start date from today; 99: none
    const char* earliestVersion; // the install's first version
    const char* minVersion;      // the experiment's lowest install version
    const char* expValue;        // value of the key the experiment reads
    const char* key;             // the key used
};

// WithParamInterface adds GetParam to the existing fixture, so the rows run with the same helpers
// and set-up as the plain tests.
class AppKeyTest : public ISAdsTest, public ::testing::WithParamInterface<KeyRow> {};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures, where
// it would otherwise dump the struct's bytes.
void PrintTo(const KeyRow& r, std::ostream* os) { *os << r.name; }

TEST_P(AppKeyTest, ChoosesItsKey) {
    const KeyRow& r = GetParam();
    // The experiment holds the name of another configuration value, and what that value contains
    // decides the group. Here ads_show_banner_during is that value: "b-group" leads to 000000bb,
    // "c-group" to 000000cc, and "a-group", which matches neither, to the default 0000000b.
    conf_.ads_appkey_conf_key = std::string("ads_show_banner_during");
    conf_.ads_appkey_b_conf_val = std::string("b-group");
    conf_.ads_appkey_c_conf_val = std::string("c-group");
    conf_.ads_appkey_min_install_ver = std::string(r.minVersion);
    conf_.ads_show_banner_during = std::string(r.expValue);
    // With 99 the date stays unset, which is a different case from a date in the future.
    if (r.startInDays != 99) conf_.ads_appkey_start_date_utc = DateFromToday(r.startInDays);
    // Has to be in the state before MakeAdapter, since the install version is weighed when the key
    // is chosen.
    infra_->EarliestVersion.SetValue(std::string(r.earliestVersion));
    MakeAdapter();
    EXPECT_EQ(InitKey(), r.key);
    EXPECT_FALSE(Logged(r.key)) << "an app key is never logged";
}

// The first two rows hold "c-group" and still expect the default key, as an experiment without a
// start date or with a future one does not count. Day 0 counts as started. The last two rows fix
// the version limit as inclusive: 14.0 is below 14.5 and gets the default key, while 14.5 itself
// gets 000000cc. An empty minimum excludes no install.
const KeyRow kKeys[] = {
    {"no_experiment", 99, "14.0", "", "c-group", "0000000b"},
    {"starts_tomorrow", 1, "14.0", "", "c-group", "0000000b"},
    {"started_group_b", 0, "14.0", "", "b-group", "000000bb"},
    {"started_group_c", -3, "14.0", "", "c-group", "000000cc"},
    {"started_no_group", -3, "14.0", "", "a-group", "0000000b"},
    {"install_too_old", -3, "14.0", "14.5", "c-group", "0000000b"},
    {"install_new_enough", -3, "14.5", "14.5", "c-group", "000000cc"},
};
// Names the cases after their rows, giving Keys/AppKeyTest.ChoosesItsKey/started_group_b instead
// of a bare index. Row names must therefore be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, AppKeyTest, ::testing::ValuesIn(kKeys), [](const auto& i) { return std::string(i.param.name); });

TEST_F(ISAdsTest, FromTheStartDateTheFrozenExperimentHoldsEvenWhenTheConfigurationDropsIt) {
    conf_.ads_appkey_conf_key = std::string("ads_show_banner_during");
    conf_.ads_appkey_c_conf_val = std::string("c-group");
    conf_.ads_show_banner_during = std::string("c-group");
    conf_.ads_appkey_start_date_utc = DateFromToday(-1);
    auto a = MakeAdapter();
    EXPECT_EQ(InitKey(), "000000cc");
    // Once the start date is reached, Init copies the experiment into the persistent state. This
    // copy is what lets the key survive the resets that follow.
    EXPECT_EQ(infra_->AppkeyExpConfKey.Value(), std::optional<std::string>("ads_show_banner_during"));
    conf_.ads_appkey_conf_key.reset();
    conf_.ads_appkey_c_conf_val.reset();
    conf_.ads_appkey_start_date_utc.reset();
    // Asked again after the experiment's settings are gone, the same adapter must still answer
    // with group C's key; falling back to 0000000b would move an install to another key in the
    // middle of the experiment.
    EXPECT_EQ(a->GetAppKey(), "000000cc");
}

TEST_F(ISAdsTest, AMalformedStartDateIsWarnedAboutAndIgnored) {
    conf_.ads_appkey_conf_key = std::string("ads_show_banner_during");
    // The shape is right but February has no 30th, so a pattern check alone would accept it.
    // Rolled over into March it would be a past date and start the experiment.
    conf_.ads_appkey_start_date_utc = std::string("2021-02-30");
    MakeAdapter();
    EXPECT_TRUE(Logged("ISAds cannot UpdateFromConfigToState as ads_appkey_start_date_utc is not a valid date '2021-02-30'"));
    // An empty value shows that nothing was frozen from the rejected date.
    EXPECT_EQ(infra_->AppkeyExpConfKey.Value(), std::nullopt);
    EXPECT_EQ(InitKey(), "0000000b");
}

TEST_F(ISAdsTest, OffAndroidTheIosKeyIsUsed) {
    // Works on a copy of the current facts so that just the platform changes, and stores it before
    // MakeAdapter because the key is chosen during Init.
    engine::DeviceFacts f = engine::DeviceInfo::Get();
    f.platform = engine::RuntimePlatform::IPhone;
    engine::DeviceInfo::Set(f);
    MakeAdapter();
    EXPECT_EQ(InitKey(), "0000000a");
}

// ---- Ids -------------------------------------------------------------------------------------

TEST_F(ISAdsTest, IdsByModeAndPlacement) {
    // Created but not initialised, as looking up an id needs no SDK. One adapter serves all rows
    // while the mode changes under it, so the mode has to be read at each lookup and not
    // remembered from creation.
    auto a = ISAds::Create(false);
    struct Row {
        bool demandOnly;
        AdType type;
        AdPlacement placement;
        // Empty where the combination has no id, which is distinct from the literal id "0".
        std::optional<std::string> id;
    };
    // Interstitials depend on both columns: RoundRobin has an id in normal mode and none in
    // demand-only mode, and MediationRoot is the reverse. The rewarded id for Regular is the same
    // in both modes.
    const std::vector<Row> rows = {
        {false, AdType::VideoRewarded, AdPlacement::Regular, "unit-ironsource_adunit_android_rewarded"},
        {true, AdType::VideoRewarded, AdPlacement::Regular, "unit-ironsource_adunit_android_rewarded"},
        {false, AdType::VideoRewarded, AdPlacement::MediationRoot, std::nullopt},
        {false, AdType::VideoInterstitial, AdPlacement::Regular, "unit-ironsource_adunit_android_interstitial"},
        {true, AdType::VideoInterstitial, AdPlacement::Regular, "0"},
        {true, AdType::VideoInterstitial, AdPlacement::Single, "0"},
        {false, AdType::VideoInterstitial, AdPlacement::RoundRobin, "unit-ironsource_adunit_android_interstitial_roundrobin"},
        {true, AdType::VideoInterstitial, AdPlacement::RoundRobin, std::nullopt},
        {false, AdType::VideoInterstitial, AdPlacement::MediationSub, "unit-ironsource_adunit_android_interstitial_mediation_sub"},
        {false, AdType::VideoInterstitial, AdPlacement::MediationRoot, std::nullopt},
        {true, AdType::VideoInterstitial, AdPlacement::MediationRoot, "unit-ironsource_instance_id_android_med_root"},
        {false, AdType::Banner, AdPlacement::Regular, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.demandOnly ? "demand-only " : "normal ") + AdTypeName(r.type) + " " + AdPlacementName(r.placement));
        infra_->ISDemandOnly.SetValue(r.demandOnly);
        EXPECT_EQ(a->GetAdunitID(r.type, r.placement), r.id);
    }
}

TEST_F(ISAdsTest, DemandOnlyLoadsAndShowsTheMediationRootByItsInstanceId) {
    // Set before the adapter exists, so that Init takes the demand-only path and the calls below
    // carry the demand-only names.
    infra_->ISDemandOnly.SetValue(true);
    Mediation().ScriptShow(SimAdKind::Interstitial, SimShow::Of(O::Complete));
    auto a = MakeAdapter(AdPlacement::MediationRoot);
    EXPECT_EQ(Args("InitDemandOnly").at(0)[1], Json::array());
    EXPECT_EQ(Args("LoadDemandOnlyInterstitial").at(0), Json::array({"unit-ironsource_instance_id_android_med_root"}));
    EXPECT_TRUE(a->IsInterstitialAdReadyDontUse());
    EXPECT_EQ(a->ShowVideo(AdType::VideoInterstitial, std::nullopt, "Level_Next", 0, nullptr, false).Result(), ShowResult::Finished);
    EXPECT_EQ(Args("ShowDemandOnlyInterstitial").at(0), Json::array({"unit-ironsource_instance_id_android_med_root"}));
    // One load from Init and one after the show make two.
    EXPECT_EQ(Args("LoadDemandOnlyInterstitial").size(), 2u) << "reloaded after the close";
}

// ---- Rewarded and interstitial callbacks -----------------------------------------------------

TEST_F(ISAdsTest, RewardedEndsFinishedOnlyWithTheRewardCallback) {
    // Three shows on one adapter, differing in the order of the reward and close callbacks. The
    // result is settled at the close, so a reward that comes later no longer turns Skipped into
    // Finished.
    auto a = MakeAdapter();
    Mediation().ScriptShow(SimAdKind::Rewarded, SimShow::Of(O::RewardThenClose));
    EXPECT_EQ(a->ShowVideo(AdType::VideoRewarded, std::nullopt, "skip_level", 0, nullptr, false).Result(), ShowResult::Finished);
    Json reward = AllData("ads.user_earn_reward").at(0);
    EXPECT_EQ(reward["reward_type"], "coins");
    EXPECT_EQ(reward["reward_amount"], 1.0);
    Mediation().ScriptShow(SimAdKind::Rewarded, SimShow::Of(O::CloseNoReward));
    EXPECT_EQ(a->ShowVideo(AdType::VideoRewarded, std::nullopt, "skip_level", 0, nullptr, false).Result(), ShowResult::Skipped);
    Mediation().ScriptShow(SimAdKind::Rewarded, SimShow::Of(O::CloseThenReward));
    EXPECT_EQ(a->ShowVideo(AdType::VideoRewarded, std::nullopt, "skip_level", 0, nullptr, false).Result(), ShowResult::Skipped);
    // Skipped shows count as well: one finished and two skipped give 3.
    EXPECT_EQ(a->StateOf(AdType::VideoRewarded).ad_num, 3);
    EXPECT_EQ(Args("ShowRewardedVideo").at(0), Json::array({"unit-ironsource_adunit_android_rewarded"}));
}

TEST_F(ISAdsTest, AnInterstitialShowFailureEndsTheShowFailedAndTheInterstitialIsLoadedAgain) {
    Mediation().ScriptShow(SimAdKind::Interstitial, SimShow::Fail("expired"));
    auto a = MakeAdapter();
    EXPECT_EQ(a->ShowVideo(AdType::VideoInterstitial, std::nullopt, "Level_Next", 0, nullptr, false).Result(), ShowResult::Failed);
    EXPECT_EQ(AllData("ads.error").at(0)["message"], "expired");
    // The reload is delayed, not immediate: there is still one load right after the failure, and
    // the second appears within the next 5.1 seconds.
    EXPECT_EQ(Args("LoadInterstitial").size(), 1u);
    Run(5.1);
    EXPECT_EQ(Args("LoadInterstitial").size(), 2u);
    EXPECT_TRUE(a->IsInterstitialAdReadyDontUse());
}

TEST_F(ISAdsTest, AFailedInterstitialLoadIsRetriedAFewTimes) {
    // Sets the default answer rather than scripting a single load, so the retries fail like the
    // first attempt.
    Mediation().SetDefaultLoad(SimAdKind::Interstitial, SimLoad::Fail("no fill"));
    auto a = MakeAdapter();
    Run(30);
    // Thirty seconds leave time for further attempts, so a total of 4 shows that the retries stop.
    // Each of the four failures also sends its own error event.
    EXPECT_EQ(Args("LoadInterstitial").size(), 4u) << "the first load and three retries";
    EXPECT_EQ(a->InterstitialRetries(), 3);
    EXPECT_EQ(AllData("ads.error").size(), 4u);
    EXPECT_TRUE(Logged("ISAds: won't load interstitials again"));
}

TEST_F(ISAdsTest, RewardedUnavailableBeforeAnyAnswerIsAnErrorAfterwardsOnlyALogLine) {
    Mediation().ScriptLoad(SimAdKind::Rewarded, SimLoad::Fail("none"));
    auto a = MakeAdapter();
    EXPECT_EQ(AllData("ads.error").at(0)["message"], ISAds::kRewardedUnavailable);
    EXPECT_TRUE(a->IsRewardedInitStateKnown());
    Mediation().ScriptShow(SimAdKind::Rewarded, SimShow::Of(O::RewardThenClose));
    // Drops the error event from the first answer, so the empty check at the end covers just what
    // happens once the availability is known.
    server_.ClearRequests();
    Mediation().ScriptLoad(SimAdKind::Rewarded, SimLoad::Succeed());
    Sdk().Init("0000000b"); // the SDK reloads and announces availability
    ASSERT_TRUE(a->IsRewardedAdReadyDontUse());
    EXPECT_EQ(a->ShowVideo(AdType::VideoRewarded, std::nullopt, "skip_level", 0, nullptr, false).Result(), ShowResult::Finished);
    EXPECT_TRUE(AllData("ads.error").empty()) << "availability false once known is only logged";
    EXPECT_TRUE(Logged(ISAds::kRewardedUnavailable));
}

TEST_F(ISAdsTest, ConsentIsToldToTheSdkWhenGrantedAndWhenRevoked) {
    // Each row pairs a consent state with the full list of SetConsent argument lists expected.
    // Granted gives [[true]], while Unknown gives an empty list: the SDK is told nothing instead
    // of a refusal.
    const std::vector<std::pair<ConsentState, Json>> rows = {
        {ConsentState::Granted, Json::array({Json::array({true})})},
        {ConsentState::Revoked, Json::array({Json::array({false})})},
        {ConsentState::Unknown, Json::array()},
    };
    for (const auto& [consent, calls] : rows) {
        SCOPED_TRACE(static_cast<int>(consent));
        // Starts each row with an empty call log. Otherwise the Revoked row would see
        // [[true],[false]] and fail.
        Sdk().Reset();
        Mediation().SetDelivery(engine::SimDelivery::Inline);
        PrivacySystem::ConsentStatus().SetValue(consent);
        MakeAdapter();
        Json got = Json::array();
        for (const Json& a : Args("SetConsent")) got.push_back(a);
        EXPECT_EQ(got, calls);
        // The user id is passed on in all three rows, whatever the consent.
        EXPECT_EQ(Args("SetUserId").at(0), Json::array({AppInfo::hostname()}));
    }
}

// ---- Banner and impressions ------------------------------------------------------------------

TEST_F(ISAdsTest, AFreshBannerShowsItselfAndIsHiddenAgainEachFrameForASecond) {
    // The load takes half a second, so the 0.6 second run below ends just after the banner has
    // arrived.
    Mediation().ScriptLoad(SimAdKind::Banner, SimLoad::Succeed(0.5));
    // Must be false before MakeAdapter, so that the banner load waits for the game-ready event.
    gameReady_ = false;
    auto a = MakeAdapter();
    EXPECT_EQ(Args("LoadBanner").size(), 0u) << "banners load at game-ready";
    gameReady_ = true;
    gameReadyEvent_.Invoke();
    EXPECT_EQ(Args("LoadBanner").at(0), Json::array({"Smart", "Bottom"}));
    Run(0.6);
    EXPECT_TRUE(a->bannerReady);
    EXPECT_FALSE(a->bannerShowing) << "no facade asked for it: hidden";
    EXPECT_FALSE(Sdk().BannerVisible());
    const size_t hides = Args("HideBanner").size();
    Run(0.5);
    EXPECT_GT(Args("HideBanner").size(), hides + 2) << "hidden again every frame";
    // The banner arrives at about 0.5 s, so its hide loop runs to about 1.5 s. The count above was
    // taken at 1.1 s, inside the loop; this run ends at 2.1 s, past it, and the next second must
    // add no calls.
    Run(1);
    const size_t after = Args("HideBanner").size();
    Run(1);
    EXPECT_EQ(Args("HideBanner").size(), after) << "the loop ends after a second";
    // A repeated game-ready event must not request a second banner.
    gameReadyEvent_.Invoke();
    EXPECT_EQ(Args("LoadBanner").size(), 1u) << "once";
}

TEST_F(ISAdsTest, AnImpressionOfABannerUnitIsReportedAsABannerWhateverTheLastVideo) {
    Mediation().ScriptShow(SimAdKind::Rewarded, SimShow::Of(O::RewardThenClose));
    auto a = MakeAdapter();
    // Makes a rewarded video the last one shown, which is the type a banner impression could
    // wrongly inherit.
    ASSERT_EQ(a->ShowVideo(AdType::VideoRewarded, std::nullopt, "skip_level", 0, nullptr, false).Result(), ShowResult::Finished);
    engine::MediationImpression imp;
    imp.adUnit = "Banner";
    imp.adNetwork = "sim_network";
    imp.revenue = 0.002;
    Sdk().DeliverImpression(imp);
    // The same impression is sent again with just the unit changed, so the difference in type
    // comes from the unit.
    imp.adUnit = "rewarded_video";
    Sdk().DeliverImpression(imp);
    std::vector<Json> v = AllData("ads.view_data");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["type"], "Banner");
    EXPECT_EQ(v[0]["adUnit"], "Banner");
    EXPECT_EQ(v[0]["adNetwork"], "sim_network");
    // The revenue has passed through JSON text, and 0.002 has no exact binary form, hence a
    // comparison with a small tolerance.
    EXPECT_DOUBLE_EQ(v[0]["revenue"].get<double>(), 0.002);
    EXPECT_EQ(v[1]["type"], "VideoRewarded");
}

TEST_F(ISAdsTest, CallbacksFromTheSdksOwnThreadAreHandledOnTheMainThread) {
    Mediation().SetDelivery(engine::SimDelivery::WorkerThread);
    Mediation().ScriptShow(SimAdKind::Interstitial, SimShow::Of(O::Complete, 1));
    auto a = MakeAdapter();
    // With answers coming from a worker thread, nothing is ready when MakeAdapter returns. Frames
    // have to run until both kinds are loaded, and the limit turns a lost callback into a failure
    // instead of a hang.
    ASSERT_TRUE(RunUntil([&] { return a->IsInterstitialAdReadyDontUse() && a->IsRewardedAdReadyDontUse(); }, 1));
    engine::Task<ShowResult> t = a->ShowVideo(AdType::VideoInterstitial, std::nullopt, "Level_Next", 0, nullptr, false);
    // The result is read only after the task has completed, which takes frames here, unlike in the
    // tests that read it straight after ShowVideo.
    ASSERT_TRUE(RunUntil([&] { return t.IsCompleted(); }, 3));
    EXPECT_EQ(t.Result(), ShowResult::Finished);
    EXPECT_EQ(AllData("ads.start").size(), 1u);
}

} // namespace

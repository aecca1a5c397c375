// The mobile-ads adapter on the simulated SDK: loading by placement, the retry budget, paid
// events, old objects' callbacks, banners, requests and devices.
#include "framework/ads/AdMobAds.h"
#include "framework/ads/ISAds.h"
#include "tests/framework/ads/AdsTestSupport.h"

#include <cstdlib>

namespace {

using namespace adstest;
using engine::SimAdKind;
using engine::SimLoad;
using engine::SimShow;
using O = engine::SimShow::Outcome;

class AdMobAdsTest : public AdsFixture {
protected:
    // Init starts the first loads, so scripted outcomes, consent, ad units and environment
    // settings have to be in place before this is called.
    std::shared_ptr<AdMobAds> MakeAdapter(AdPlacement placement = AdPlacement::Regular) {
        auto a = AdMobAds::Create(false);
        a->RequireInterstitialPlacement(placement);
        a->Init();
        return a;
    }
    engine::SimMobileAdsSdk& Sdk() { return engine::SimMobileAdsSdk::Shared(); }
    // The arguments of every recorded call with this name.
    std::vector<Json> Args(const std::string& name) {
        // The arguments come in call order: at(0) is the first call and back() the latest.
        std::vector<Json> out;
        for (const auto& c : MobileAds().Log().Calls())
            if (c.name == name) out.push_back(c.args);
        return out;
    }
};

TEST_F(AdMobAdsTest, AfterInitOnlyTheRegularPlacementIsLoadedSoOtherPlacementsAreNeverReady) {
    auto a = MakeAdapter(AdPlacement::RoundRobin);
    EXPECT_TRUE(a->Abs_IsReadyInAdSystem(AdType::VideoInterstitial, AdPlacement::Regular));
    EXPECT_FALSE(a->Abs_IsReadyInAdSystem(AdType::VideoInterstitial, AdPlacement::RoundRobin));
    EXPECT_FALSE(a->IsInterstitialAdReadyDontUse()) << "its default placement is RoundRobin";
    EXPECT_TRUE(a->IsRewardedAdReadyDontUse());
    // One interstitial was created in all, for the Regular placement, although RoundRobin was the
    // one required before Init.
    EXPECT_EQ(Args("CreateInterstitial"), (std::vector<Json>{Json::array({"unit-admob_adunit_android_interstitial"})}));
}

TEST_F(AdMobAdsTest, LoadFailuresAreRetriedWhileTheRunsSharedBudgetLasts) {
    // A default outcome applies to each interstitial load from here on, so the retries fail too.
    // ScriptLoad, used further down, covers a single load.
    MobileAds().SetDefaultLoad(SimAdKind::Interstitial, SimLoad::Fail("no fill"));
    auto a = MakeAdapter();
    std::vector<Json> errors = AllData("ads.error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["message"], "Failed to load: no fill");
    EXPECT_EQ(errors[0]["type"], "VideoInterstitial");
    // Stops just short of the retry sleep, to show that the failed load is not repeated at once.
    Run(4.9);
    EXPECT_EQ(MobileAds().Log().Count("CreateInterstitial"), 1u) << "the retry sleeps ads_admob_fail_sleep_sec";
    Run(20);
    // The first three failures each use up one unit of the budget and start a retry. The fourth
    // finds it spent, so the count stays at 3 while four ads were created.
    EXPECT_EQ(a->errorCounts, 3);
    EXPECT_EQ(MobileAds().Log().Count("CreateInterstitial"), 4u) << "the first load and three retries";
    EXPECT_TRUE(Logged("AdMob RetryAdLoadAfterError: Won't try any more ad loads as error count is too high"));
    // The budget is the run's, for every type: a rewarded failure now is not retried either.
    MobileAds().ScriptLoad(SimAdKind::Rewarded, SimLoad::Fail("no fill"));
    a->PrepRewarded(AdPlacement::Regular);
    Run(10);
    // One rewarded ad came from Init and one from PrepRewarded; a retry would have made a third.
    EXPECT_EQ(MobileAds().Log().Count("CreateRewarded"), 2u);
    // Logged once for the interstitial that used up the budget and once for the rewarded ad that
    // found it empty.
    EXPECT_EQ(LogCount("Won't try any more ad loads"), 2u);
}

TEST_F(AdMobAdsTest, ARetriedLoadThatSucceedsServesAgain) {
    MobileAds().ScriptLoad(SimAdKind::Rewarded, SimLoad::Fail("timeout"));
    // Callbacks now arrive from another thread, so the state cannot be read straight after Init;
    // the test has to wait with RunUntil.
    MobileAds().SetDelivery(engine::SimDelivery::WorkerThread);
    auto a = MakeAdapter();
    ASSERT_TRUE(RunUntil([&] { return a->errorCounts == 1; }, 1));
    EXPECT_FALSE(a->IsRewardedAdReadyDontUse());
    // Six seconds leave room for the retry sleep, which the budget test shows to last beyond 4.9
    // seconds.
    ASSERT_TRUE(RunUntil([&] { return a->IsRewardedAdReadyDontUse(); }, 6));
    EXPECT_EQ(MobileAds().Log().Count("CreateRewarded"), 2u);
}

TEST_F(AdMobAdsTest, PaidValuesReportRevenueAndTheServingNetwork) {
    struct Row {
        std::optional<std::string> className;
        const char* network;
        const char* source;
    };
    // Three adapter classes map to short network names. A class without a mapping is passed
    // through unchanged, and a missing one becomes "unknown". The source field keeps the full
    // class name, so the mapping loses nothing.
    const std::vector<Row> rows = {
        {"com.google.ads.mediation.facebook.FacebookAdapter", "facebook", "com.google.ads.mediation.facebook.FacebookAdapter"},
        {"com.google.ads.mediation.unity.UnityAdapter", "unity_ads", "com.google.ads.mediation.unity.UnityAdapter"},
        {"com.google.android.gms.ads.mediation.rtb.AdMobAdapter", "admob", "com.google.android.gms.ads.mediation.rtb.AdMobAdapter"},
        {"com.vungle.mediation.VungleAdapter", "com.vungle.mediation.VungleAdapter", "com.vungle.mediation.VungleAdapter"},
        {std::nullopt, "unknown", "unknown"},
    };
    auto a = MakeAdapter();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.network);
        engine::SimShow show = SimShow::Of(O::Complete);
        show.paid = engine::SimPaid{1'500'000, "USD", "Estimated", r.className};
        MobileAds().ScriptShow(SimAdKind::Interstitial, show);
        // Drops the events of the row before, so that at(0) below is this row's own view data.
        server_.ClearRequests();
        ASSERT_EQ(a->ShowVideo(AdType::VideoInterstitial, std::nullopt, "Level_Next", 0, nullptr, false).Result(), ShowResult::Finished);
        Json v = AllData("ads.view_data").at(0);
        EXPECT_EQ(v["micro_value"], 1'500'000);
        // Paid values come in millionths of the currency unit: 1,500,000 / 1,000,000 = 1.5.
        EXPECT_DOUBLE_EQ(v["revenue"].get<double>(), 1.5);
        EXPECT_EQ(v["currency"], "USD");
        EXPECT_EQ(v["precision"], "Estimated");
        EXPECT_EQ(v["adNetwork"], r.network);
        EXPECT_EQ(v["adNetwork_source"], r.source);
        EXPECT_EQ(v["type"], "VideoInterstitial");
    }
}

TEST_F(AdMobAdsTest, AnOldObjectsCallbackIsLoggedAndIgnored) {
    MobileAds().ScriptShow(SimAdKind::Rewarded, SimShow::Of(O::RewardThenClose));
    auto a = MakeAdapter();
    // Kept from before the show, so that the test can tell the replacement from it and fire a
    // callback on it later.
    engine::MobileAdRef first = a->rewardedAd();
    ASSERT_EQ(a->ShowVideo(AdType::VideoRewarded, std::nullopt, "skip_level", 0, nullptr, false).Result(), ShowResult::Finished);
    ASSERT_NE(a->rewardedAd(), first) << "a closed rewarded ad is replaced";
    // Taken after the replacement was made, so any further increase could come only from the late
    // callback.
    const size_t created = MobileAds().Log().Count("CreateRewarded");
    Sdk().FireClosed(first); // a late close of the old object
    Run(0.2);
    EXPECT_TRUE(Logged("AdMob: OLD EVENT was called"));
    EXPECT_EQ(MobileAds().Log().Count("CreateRewarded"), created) << "no reload for an old object";
    EXPECT_TRUE(a->IsRewardedAdReadyDontUse());
}

TEST_F(AdMobAdsTest, WithConsentRevokedEveryRequestAsksForNonPersonalisedAds) {
    // Consent is read when a request is built, so it has to be revoked before Init sends the first
    // loads.
    PrivacySystem::ConsentStatus().SetValue(ConsentState::Revoked);
    MakeAdapter();
    std::vector<Json> loads = Args("Load");
    ASSERT_EQ(loads.size(), 3u); // interstitial, rewarded, banner
    // The third argument of a load holds the request's extras.
    for (const Json& l : loads) EXPECT_EQ(l[2], (Json{{"npa", "1"}}));
    PrivacySystem::ConsentStatus().SetValue(ConsentState::Granted);
    auto again = AdMobAds::Create(false);
    again->PrepInterstitial(AdPlacement::Regular);
    // With consent granted the extras are an empty object; the "npa" key is left out, not set to
    // "0". The last recorded load belongs to the new adapter, which loads here without Init.
    EXPECT_EQ(Args("Load").back()[2], Json::object());
}

TEST_F(AdMobAdsTest, HidingAShowingBannerFinishesItOnceAndTheViewStaysLoaded) {
    auto a = MakeAdapter();
    ASSERT_TRUE(a->ShowBanner("menu"));
    EXPECT_TRUE(a->IsBannerShowing());
    EXPECT_TRUE(Sdk().BannerVisible());
    EXPECT_EQ(AllData("ads.start").size(), 1u);
    a->HideBanner(true);
    // The second call finds no showing banner and must not report another finish.
    a->HideBanner(true);
    std::vector<Json> finish = AllData("ads.finish");
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_EQ(finish[0]["result"], "Finished");
    EXPECT_EQ(finish[0]["type"], "Banner");
    EXPECT_FALSE(Sdk().BannerVisible());
    EXPECT_EQ(MobileAds().Log().Count("Destroy"), 0u) << "destroying does not apply to this network";
    // The view was hidden, not destroyed, so it can be shown again at once without a new load.
    EXPECT_TRUE(a->ShowBanner("menu"));
}

TEST_F(AdMobAdsTest, AFreshBannerStaysHiddenUntilAShowIsAskedForAndTheFirstShowBeforeItLoadsIsNotReady) {
    // The banner's load takes two seconds, so the show below comes while it is still pending.
    MobileAds().ScriptLoad(SimAdKind::Banner, SimLoad::Succeed(2));
    auto a = MakeAdapter();
    EXPECT_FALSE(a->ShowBanner("menu"));
    EXPECT_EQ(AllData("ads.not_ready").at(0)["type"], "Banner");
    // Runs past the two seconds, so the load has finished by now.
    Run(2.5);
    EXPECT_FALSE(Sdk().BannerVisible()) << "no facade serves through this adapter: it keeps the banner hidden";
    EXPECT_EQ(AllData("ads.ready").back()["type"], "Banner");
}

TEST_F(AdMobAdsTest, AMissingAdUnitWarnsAndLoadsNothing) {
    // An empty ID counts as missing. It has to be cleared before Init, which would otherwise
    // create the rewarded ad.
    AppInfo::admob_adunit_android_rewarded.clear();
    auto a = MakeAdapter();
    EXPECT_EQ(MobileAds().Log().Count("CreateRewarded"), 0u);
    EXPECT_FALSE(a->IsRewardedAdReadyDontUse());
    // Lets the pending events reach the server before its posts are read.
    Settle();
    bool found = false;
    for (const Json& post : Posts())
        for (const Json& b : post["beacons"])
            if (b["event"] == "missing_adunit") {
                found = true;
                // The event's data is JSON held as a string inside the JSON post, so it needs a
                // parse of its own.
                EXPECT_EQ(Json::parse(b["data"].get<std::string>())["err"],
                          "no adunit ID found for adsystem AdMob serving AdMob for adtype VideoRewarded placement Regular in test-mode False");
            }
    EXPECT_TRUE(found);
}

TEST_F(AdMobAdsTest, TestDevicesComeFromTheirSettingAndAdAudioFollowsTheAppsAudio) {
    // The list is split at "|", each part is trimmed and empty parts are dropped, so this text
    // gives just "abc" and "def".
    ASSERT_EQ(setenv("SOLVANE_ADMOB_TEST_DEVICE_IDS", " abc | def ||", 1), 0);
    infra_->AudioEnabled.SetValue(false);
    auto a = MakeAdapter();
    // The environment belongs to the whole process; left set, it would reach the adapters of later
    // tests.
    unsetenv("SOLVANE_ADMOB_TEST_DEVICE_IDS");
    // The outer array is the list of arguments and the inner one is the single argument, the list
    // of IDs.
    EXPECT_EQ(Args("SetTestDeviceIds").at(0), Json::array({Json::array({"abc", "def"})}));
    EXPECT_EQ(Args("SetAppMuted").at(0), Json::array({true}));
    infra_->AudioEnabled.SetValue(true);
    // The muted flag is the reverse of AudioEnabled: false gave true at Init, and true now gives
    // false.
    a->CheckMuteState();
    EXPECT_EQ(Args("SetAppMuted").back(), Json::array({false}));
    EXPECT_TRUE(Logged("AdMob Adapter State: [SimMobileAdsAdapter] Ready: simulated network (latency: 12)"));
}

TEST_F(AdMobAdsTest, TheSameAdapterServesBothSourceNames) {
    // Both names have to lead to one object, since two adapters would each keep their own ads and
    // error count.
    std::shared_ptr<BaseAds> a = AdsSystem::InstantiateActualAdSystem("A");
    std::shared_ptr<BaseAds> b = AdsSystem::InstantiateActualAdSystem("AdMob");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, AdMobAds::Instance);
    EXPECT_NE(AdsSystem::InstantiateActualAdSystem("I"), a);
    try {
        (void)AdsSystem::InstantiateActualAdSystem("X");
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unknown AdSystem: X");
    }
}

} // namespace

namespace {

// Each network class keeps its own one adapter: making one replaces only that class's, and
// forgetting one leaves the other's; the defaults every adapter shares answer the same for both.
TEST_F(AdMobAdsTest, EachNetworkClassKeepsItsOwnAdapter) {
    std::shared_ptr<AdMobAds> admob = AdMobAds::Create(false);
    std::shared_ptr<ISAds> is = ISAds::Create(false);
    EXPECT_EQ(AdMobAds::Instance, admob);
    EXPECT_EQ(ISAds::Instance, is);
    // The local pointer keeps the first adapter alive, so the comparison below is between two
    // living objects and cannot be fooled by a reused address.
    std::shared_ptr<AdMobAds> again = AdMobAds::Create(false);
    EXPECT_NE(again, admob);
    EXPECT_EQ(AdMobAds::Instance, again);
    EXPECT_EQ(ISAds::Instance, is);
    // Clears only the static pointer; the adapter itself lives on in "again", which the loop below
    // still uses.
    AdMobAds::ResetForTests();
    EXPECT_EQ(AdMobAds::Instance, nullptr);
    EXPECT_EQ(ISAds::Instance, is);
    // Plain pointers are enough here, as the two shared pointers above own the adapters throughout
    // the loop.
    for (BaseAds* a : {static_cast<BaseAds*>(again.get()), static_cast<BaseAds*>(is.get())}) {
        SCOPED_TRACE(a->serving_adsystem);
        // An empty optional, which is not the same as an answer of false.
        EXPECT_EQ(a->IsActuallyShowingVideo(), std::nullopt);
        EXPECT_FALSE(a->rewardAchieved);
        EXPECT_TRUE(a->ExternalStats().is_null());
        // Set on the first adapter, while the second still starts with null in the next round: the
        // stats belong to each adapter, not to both together.
        a->SetExternalStats(Json{{"level_num", 3}});
        EXPECT_EQ(a->ExternalStats()["level_num"], 3);
    }
    // Forgets the second adapter too, so no static instance is carried into later tests.
    ISAds::ResetForTests();
}

} // namespace

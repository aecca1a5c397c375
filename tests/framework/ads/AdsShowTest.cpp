// The facade's shows: the busy overlay and the counters, dry runs, rewarded videos and their
// offline alert, the life-cycle opportunities, banners, the watchdog and the delayed show.
#include "tests/framework/ads/AdsTestSupport.h"

#include "engine/platform/Reachability.h"
#include "framework/ads/MetaAds.h"
#include "framework/state/LevelMapManager.h"

namespace {

using namespace adstest;
using engine::SimAdKind;
using engine::SimLoad;
using engine::SimShow;
using O = engine::SimShow::Outcome;

// These tests run whole shows against simulated ad SDKs and check what the player and the game
// see: the busy overlay, the events, the counters and the result. A test scripts how the SDK will
// load or show, builds the system, starts a show and then moves time with Run() until the returned
// task completes. Shows last one second by default, so the state during a show can be checked
// before Run(1.1) ends it. A script covers the next show or load, after which the defaults apply
// again.
class AdsShowTest : public AdsFixture {
protected:
    // The base set-up runs first, and the defaults are placed on top of it. A test that wants
    // another outcome scripts it after this point.
    void SetUp() override {
        AdsFixture::SetUp();
        MobileAds().SetDefaultShow(SimAdKind::Interstitial, SimShow::Of(O::Complete, 1));
        MobileAds().SetDefaultShow(SimAdKind::Rewarded, SimShow::Of(O::RewardThenClose, 1));
    }
    // Counts show calls that reached the mobile ads SDK. Shows through the mediation SDK are kept
    // in a separate log and do not appear here.
    size_t Shows() { return MobileAds().Log().Count("Show"); }
};

// The order is overlay, then the about-to-show event, then the SDK's show, then the result with
// the counters. The subscriber checks the middle step by requiring that no show has been logged
// when it runs.
TEST_F(AdsShowTest, ARealVideoHoldsTheBusyOverlayForExactlyItsShowAndUpdatesTheCounters) {
    AdsSystem& ads = MakeAds();
    int aboutToShow = 0, finished = 0;
    ads.OnVideoAdAboutToShow.Subscribe([&] { ++aboutToShow; EXPECT_EQ(Shows(), 0u) << "before the ad goes on screen"; });
    ads.OnAdFinished.Subscribe([&] { ++finished; });
    infra_->ActiveLevelNumFlat.SetValue(4);
    engine::Task<ShowResult> t = ads.ShowVideoInterstitial("Level_Next", 0);
    // busyLive_ is the number of overlays open now, while busyOpened_ counts those opened so far.
    // Together they show that one overlay was opened and that it was closed again.
    EXPECT_EQ(busyLive_, 1);
    EXPECT_EQ(aboutToShow, 1);
    Run(1.1);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.Result(), ShowResult::Finished);
    EXPECT_EQ(busyLive_, 0);
    EXPECT_EQ(busyOpened_, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(ads.InterstitialViewsThisSession(), 1);
    // The fixture starts this value at 999, so 0 proves that the show reset it.
    EXPECT_EQ(infra_->WinCountSinceLastAd.Value(), 0);
    EXPECT_EQ(ads.LevelsWithAdsShown(), std::set<int32_t>{4});
    EXPECT_EQ(ads.AdViewCount(), 1);
    EXPECT_EQ(ads.LastPlayedVideoType(), AdType::VideoInterstitial);
    EXPECT_TRUE(Logged("VideoInterstitial ad ended with res Finished"));
}

// The task is complete as soon as the call returns, so its result is read without running time.
// The untouched 999 shows that a refusal does not restart the count of wins.
TEST_F(AdsShowTest, ARefusedInterstitialFailsWithoutOverlayOrCounterChange) {
    AdsSystem& ads = MakeAds();
    ads.TempDisableAds(0);
    EXPECT_EQ(ads.ShowVideoInterstitial("Level_Next", 0).Result(), ShowResult::Failed);
    EXPECT_EQ(busyOpened_, 0);
    EXPECT_EQ(ads.InterstitialViewsThisSession(), 0);
    EXPECT_EQ(infra_->WinCountSinceLastAd.Value(), 999);
    EXPECT_TRUE(ads.LevelsWithAdsShown().empty());
    EXPECT_EQ(Shows(), 0u);
}

// A dry run answers whether a show would go ahead. It is tried both ready and suspended: yes in
// the first case, no in the second, and neither leaves an event or a counter behind.
TEST_F(AdsShowTest, ADryRunOpensNoOverlayAndChangesNoCounterEvenWhenReady) {
    AdsSystem& ads = MakeAds();
    int finished = 0;
    ads.OnAdFinished.Subscribe([&] { ++finished; });
    EXPECT_TRUE(ads.ShowVideoDryRun(AdType::VideoInterstitial, "Level_Next").Result());
    EXPECT_EQ(busyOpened_, 0);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(ads.InterstitialViewsThisSession(), 0);
    EXPECT_EQ(infra_->WinCountSinceLastAd.Value(), 999);
    EXPECT_EQ(Shows(), 0u);
    ads.TempDisableAds(0);
    EXPECT_FALSE(ads.ShowVideoDryRun(AdType::VideoInterstitial, "Level_Next").Result());
    EXPECT_TRUE(AllData("ads.no_show").empty());
}

// The player closes the first video early, so no reward is paid. An ad was on screen all the same,
// so the win count is reset and the level recorded as after a full show.
TEST_F(AdsShowTest, ARewardedVideoClosedBeforeTheRewardIsSkippedPaysNothingYetCountsAsShown) {
    // Applies to the first rewarded show alone; the second one below falls back to the default and
    // is watched to the end.
    MobileAds().ScriptShow(SimAdKind::Rewarded, SimShow::Of(O::CloseNoReward, 1));
    AdsSystem& ads = MakeAds();
    int finished = 0;
    ads.OnAdFinished.Subscribe([&] { ++finished; });
    engine::Task<bool> paid = ads.Game_Rewarded("skip_level");
    Run(1.1);
    ASSERT_TRUE(paid.IsCompleted());
    EXPECT_FALSE(paid.Result());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(infra_->WinCountSinceLastAd.Value(), 0);
    // The test sets no level, so the show is recorded for the starting level, 1.
    EXPECT_EQ(ads.LevelsWithAdsShown(), std::set<int32_t>{1});
    EXPECT_EQ(ads.InterstitialViewsThisSession(), 0);
    EXPECT_TRUE(Logged("VideoRewarded ad ended with res Skipped"));

    engine::Task<bool> again = ads.Game_Rewarded("2x stars");
    Run(1.1);
    ASSERT_TRUE(again.IsCompleted());
    EXPECT_TRUE(again.Result()) << "watched to the end: paid";
    EXPECT_EQ(ads.InterstitialViewsThisSession(), 0) << "a rewarded video is not an interstitial";
    EXPECT_EQ(AllData("ads.request_show").back()["sourceEvent"], "2x stars");
}

TEST_F(AdsShowTest, ARewardedRequestOfflineShowsTheAlertAndNeverReachesTheSource) {
    AdsSystem& ads = MakeAds();
    engine::Reachability::Set(engine::NetworkReachability::NotReachable);
    engine::Task<bool> paid = ads.Game_Rewarded("unlock_level_set");
    // The task stays open as long as the alert does, so the caller gets its answer after the
    // player has closed the message.
    EXPECT_FALSE(paid.IsCompleted()) << "waits for the player to dismiss it";
    ASSERT_EQ(engine::NativeAlert::Shown().size(), 1u);
    EXPECT_EQ(engine::NativeAlert::Shown()[0].title, "No Internet");
    EXPECT_EQ(engine::NativeAlert::Shown()[0].message, "Please connect to the internet to view a rewarded video");
    Run(0.2);
    ASSERT_TRUE(paid.IsCompleted());
    EXPECT_FALSE(paid.Result());
    EXPECT_EQ(Shows(), 0u);
    EXPECT_EQ(busyOpened_, 0);
}

// The policy is still asked, which is why its log line appears, but with the bypass its refusal
// does not stop the show.
TEST_F(AdsShowTest, TheAdminBypassShowsAnInterstitialInRecordModeAfterTheRefusalIsLogged) {
    AdsSystem& ads = MakeAds();
    infra_->RecordMode.SetValue(true);
    engine::Task<ShowResult> t = ads.ShowVideo(AdType::VideoInterstitial, "admin", 0, true, false);
    Run(1.1);
    EXPECT_EQ(t.Result(), ShowResult::Finished);
    EXPECT_TRUE(Logged("Not showing any ads in RecordMode"));
    EXPECT_EQ(Shows(), 1u);
}

// The exception comes from a subscriber, after the overlay has opened and before the SDK is asked
// to show. It must not reach the caller: the result is Failed, the overlay is closed and the error
// is reported as an event.
TEST_F(AdsShowTest, AFailureInsideTheShowIsReportedAndGivesFailedWithTheOverlayClosed) {
    AdsSystem& ads = MakeAds();
    auto id = ads.OnVideoAdAboutToShow.Subscribe([] { throw std::runtime_error("screen gone"); });
    EXPECT_EQ(ads.ShowVideoRewarded("skip_level", 0).Result(), ShowResult::Failed);
    EXPECT_EQ(busyOpened_, 1);
    EXPECT_EQ(busyLive_, 0);
    // The event name must match what the system sends letter for letter, including this spelling.
    Json ex = AllData("ex.AdsStstem.ShowVideo").at(0);
    EXPECT_EQ(ex["err"]["message"], "screen gone");
    // Without this the same subscriber would throw again and the second show would fail too.
    ads.OnVideoAdAboutToShow.Unsubscribe(id);
    EXPECT_FALSE(ads.ads()->IsVideoPlaying()) << "the adapter is not left showing";
    Run(0.1);
    engine::Task<ShowResult> again = ads.ShowVideoRewarded("skip_level", 0);
    Run(1.1);
    EXPECT_EQ(again.Result(), ShowResult::Finished);
}

// ---- Opportunities ---------------------------------------------------------------------

struct OpportunityRow {
    const char* name;
    // A pointer to member, so the one test body can turn on a different setting for each row.
    bool ConfigBase::*key;                       // the switch
    std::function<void(AdsSystem&)> call;        // the hub's call
    const char* sourceEvent;                     // of the request
};

// Derives from AdsShowTest to inherit the one-second shows that the test body relies on.
class OpportunityTest : public AdsShowTest, public ::testing::WithParamInterface<OpportunityRow> {};
void PrintTo(const OpportunityRow& r, std::ostream* os) { *os << r.name; }

// Calls the same step twice, with the switch off and then on. Having exactly one request at the
// end also proves that the first call did not ask for an ad.
TEST_P(OpportunityTest, RequestsAnInterstitialOnlyWhenSwitchedOn) {
    const OpportunityRow& row = GetParam();
    AdsSystem& ads = MakeAds();
    row.call(ads);
    Run(1.1);
    EXPECT_EQ(Shows(), 0u) << "switched off";
    // Reads as conf_.*(row.key), since the plain member access binds tighter. The system sees the
    // change without being rebuilt.
    conf_.*row.key = true;
    row.call(ads);
    Run(1.1);
    EXPECT_EQ(Shows(), 1u);
    std::vector<Json> req = AllData("ads.request_show");
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0]["sourceEvent"], row.sourceEvent);
    EXPECT_EQ(req[0]["type"], "VideoInterstitial");
}

// Restart and next return tasks, which are dropped here; the test's Run() carries the show to its
// end. Level_Next() must be given false, because true asks for an ad whatever the switch says and
// the switched-off half would fail.
const OpportunityRow kOpportunities[] = {
    {"app_open", &ConfigBase::ads_show_video_on_app_open, [](AdsSystem& a) { a.App_Open(); }, "App_Open"},
    {"app_resume", &ConfigBase::ads_show_video_on_app_resume, [](AdsSystem& a) { a.App_Resume(); }, "App_Resume"},
    {"game_ready", &ConfigBase::ads_show_video_on_game_ready, [](AdsSystem& a) { a.Game_Ready(); }, "Game_Ready"},
    {"level_load", &ConfigBase::ads_show_video_on_level_load, [](AdsSystem& a) { a.Level_Load(3); }, "Level_Load"},
    {"level_ready", &ConfigBase::ads_show_video_on_level_ready, [](AdsSystem& a) { a.Level_Ready(false); }, "Level_Ready"},
    {"level_start", &ConfigBase::ads_show_video_on_level_start, [](AdsSystem& a) { a.Level_Start(); }, "Level_Start"},
    {"level_lost", &ConfigBase::ads_show_video_on_level_lost, [](AdsSystem& a) { a.Level_Lost(Json::object()); }, "Level_Lost"},
    {"level_restart", &ConfigBase::ads_show_video_on_level_restart, [](AdsSystem& a) { (void)a.Level_Restart(); }, "Level_Restart"},
    {"level_next", &ConfigBase::ads_show_video_on_level_next, [](AdsSystem& a) { (void)a.Level_Next(false); }, "Level_Next"},
};
INSTANTIATE_TEST_SUITE_P(Steps, OpportunityTest, ::testing::ValuesIn(kOpportunities),
                         [](const auto& i) { return std::string(i.param.name); });

// The tasks of these two steps stay open until the ad has ended, so a caller that awaits them does
// not move on underneath it. Next gets its ad from the argument, restart from its switch.
TEST_F(AdsShowTest, LevelNextAndRestartAreAwaitedAndCompleteAfterTheShow) {
    conf_.ads_show_video_on_level_restart = true;
    AdsSystem& ads = MakeAds();
    engine::Task<void> next = ads.Level_Next(true); // the flow asks for an ad whatever the switch
    EXPECT_FALSE(next.IsCompleted());
    Run(1.1);
    EXPECT_TRUE(next.IsCompleted());
    engine::Task<void> restart = ads.Level_Restart();
    EXPECT_FALSE(restart.IsCompleted());
    Run(1.1);
    EXPECT_TRUE(restart.IsCompleted());
}

TEST_F(AdsShowTest, LevelNextWithoutAdsAndItsSwitchOffCompletesWithoutAskingThePolicy) {
    AdsSystem& ads = MakeAds();
    Settle();
    server_.ClearRequests();
    ClearLogs();
    // The suspension is a probe: if the step did ask the policy, it would be refused and leave a
    // "no-show" line. The missing line therefore proves that it was not asked.
    ads.TempDisableAds(0);
    EXPECT_TRUE(ads.Level_Next(false).IsCompleted());
    EXPECT_FALSE(Logged("no-show"));
    EXPECT_TRUE(Events().empty());
}

// A resume during a video or under an overlay is dropped, not queued: after the rewarded video has
// ended, the count is still 1. A new App_Resume() call is needed to get an ad.
TEST_F(AdsShowTest, AppResumeWaitsWhileAVideoPlaysOrTheOverlayIsUp) {
    conf_.ads_show_video_on_app_resume = true;
    MobileAds().SetDefaultShow(SimAdKind::Rewarded, SimShow::Of(O::RewardThenClose, 5));
    AdsSystem& ads = MakeAds();
    engine::Task<ShowResult> rewarded = ads.ShowVideoRewarded("skip_level", 0);
    ads.App_Resume();
    Run(5.1);
    EXPECT_EQ(Shows(), 1u) << "only the rewarded video";
    // Holds the overlay open with no ad playing, so this condition is tested apart from the first.
    // Releasing the handle closes it.
    auto marker = AdsEnvironment::Busy();
    ads.App_Resume();
    Run(1.1);
    EXPECT_EQ(Shows(), 1u);
    marker.reset();
    ads.App_Resume();
    Run(1.1);
    EXPECT_EQ(Shows(), 2u);
}

// Without a level map the facts are left out altogether. With a map both keys are present, even
// though this one has no levels in it.
TEST_F(AdsShowTest, LevelStepsHandTheLevelFactsToTheSource) {
    AdsSystem& ads = MakeAds();
    ads.Level_Ready(false);
    EXPECT_EQ(ads.ads()->ExternalStats(), Json::object()) << "no level map: both absent";
    LevelMapManager map(std::map<std::string, std::vector<std::string>>{});
    LevelMapManager::Instance = &map;
    ads.Level_Load(1);
    // The map is a local object, so the global pointer is cleared before it can outlive the map.
    LevelMapManager::Instance = nullptr;
    EXPECT_TRUE(ads.ads()->ExternalStats().contains("level_num"));
    EXPECT_TRUE(ads.ads()->ExternalStats().contains("level_name"));
}

// ---- Watchdog and the delayed show ---------------------------------------------------

TEST_F(AdsShowTest, AShowThatNeverAnswersEndsFailedSoTheNextLevelIsNotBlocked) {
    // The show here is given up after 30 seconds, so the test looks at 29 and at 30.5. Set before
    // the show starts.
    BaseAds::ShowWatchdogSeconds() = {5, 30};
    MobileAds().ScriptShow(SimAdKind::Interstitial, SimShow::Of(O::NeverClose));
    AdsSystem& ads = MakeAds();
    engine::Task<void> next = ads.Level_Next(true);
    Run(29);
    EXPECT_FALSE(next.IsCompleted());
    EXPECT_EQ(busyLive_, 1);
    Run(1.5);
    // The level flow continues although the SDK never answered. The overlay is gone and the
    // adapter no longer counts as playing, so the next show is possible.
    EXPECT_TRUE(next.IsCompleted());
    EXPECT_EQ(busyLive_, 0);
    EXPECT_EQ(ads.InterstitialViewsThisSession(), 0) << "a failed show counts nothing";
    EXPECT_FALSE(ads.ads()->IsVideoPlaying());
    EXPECT_EQ(ads.ShowVideoDryRun(AdType::VideoInterstitial, "Level_Next").Result(), true) << "not overlapping any more";
}

// The ad needs 3 seconds to load, so the request fails at once but stays armed for 5 seconds. When
// the load arrives in time, the policy is asked again; the suspension made in between refuses it,
// under the source event of the first request.
TEST_F(AdsShowTest, ADelayedShowAsksThePolicyAgainBeforeItFires) {
    MobileAds().ScriptLoad(SimAdKind::Interstitial, SimLoad::Succeed(3));
    AdsSystem& ads = MakeAds();
    EXPECT_EQ(ads.ShowVideoInterstitial("Game_Ready", 5).Result(), ShowResult::Failed);
    ads.TempDisableAds(0); // e.g. the player took the rewarded offer meanwhile
    Run(3.5);
    EXPECT_EQ(Shows(), 0u);
    EXPECT_TRUE(AllData("ads.show_delayed").empty());
    Json refusal = AllData("ads.no_show").at(0);
    EXPECT_EQ(refusal["reason"], "temp_disabled");
    EXPECT_EQ(refusal["sourceEvent"], "Game_Ready");
    // Back to 0, so an ad that becomes ready later does not fire for this old request.
    EXPECT_FLOAT_EQ(AdMobAds::Instance->StateOf(AdType::VideoInterstitial).maxDelayToShowWhenReady, 0) << "disarmed";
}

// Same timing as above, but with nothing in the way: the ad is ready at 3 seconds, inside the 5
// allowed, and shows by itself. The caller was told Failed long before, so this show leaves the
// interstitial counter alone.
TEST_F(AdsShowTest, ADelayedShowThatThePolicyAllowsFiresWithoutOverlayOrCounters) {
    MobileAds().ScriptLoad(SimAdKind::Interstitial, SimLoad::Succeed(3));
    AdsSystem& ads = MakeAds();
    EXPECT_EQ(ads.ShowVideoInterstitial("Game_Ready", 5).Result(), ShowResult::Failed);
    EXPECT_EQ(busyOpened_, 1) << "the request itself held the overlay";
    EXPECT_EQ(busyLive_, 0);
    Run(3.5);
    EXPECT_EQ(Shows(), 1u);
    EXPECT_EQ(AllData("ads.show_delayed").size(), 1u);
    EXPECT_EQ(busyOpened_, 1) << "the delayed show holds none";
    // Runs past the end of the one-second show, so the counter is checked after it has finished
    // and not during it.
    Run(1);
    EXPECT_EQ(ads.InterstitialViewsThisSession(), 0);
}

// ---- The game's facade -----------------------------------------------------------------

TEST_F(AdsShowTest, TheSystemIsTheGamesFacadeWhileItLives) {
    AdsSystem& ads = MakeAds();
    IAdsFacade& facade = AdsFacade::Current();
    // The cast makes both sides the address of the interface part, which can differ from the
    // address of the whole object.
    ASSERT_EQ(&facade, static_cast<IAdsFacade*>(&ads));
    EXPECT_TRUE(facade.ShowVideoDryRun(AdType::VideoInterstitial, "Level_Next").Result());
    // The admin console's show passes the policy even in record mode, and counts as a show.
    infra_->RecordMode.SetValue(true);
    engine::Task<bool> shown = facade.ShowVideo(AdType::VideoInterstitial, "admin", true);
    Run(1.1);
    ASSERT_TRUE(shown.IsCompleted());
    EXPECT_TRUE(shown.Result());
    EXPECT_EQ(facade.InterstitialViewsThisSession(), 1);
    EXPECT_FALSE(facade.ShowVideo(AdType::VideoInterstitial, "Level_Next", false).Result()) << "record mode refuses";
    infra_->RecordMode.SetValue(false);
    EXPECT_TRUE(facade.ShowBanner("admin"));
    EXPECT_TRUE(facade.IsBannerShowing());
    facade.HideBanner();
    EXPECT_FALSE(facade.IsBannerShowing());
    facade.TempDisableAds(0);
    EXPECT_TRUE(facade.IsTempDisabled());

    engine::SceneObject* owner = &ads.Owner();
    // Destroys the system along with its owner, so neither ads nor facade may be used after this.
    engine::DestroyImmediate(owner);
    engine::World::Current().FlushDestroys();
    EXPECT_EQ(AdsFacade::Installed(), nullptr) << "gone with the system: no ad source answers";
}

// The system does not replace a facade that is already there, and its destruction does not remove
// one that it did not install.
TEST_F(AdsShowTest, AFacadeInstalledBeforeTheSystemStaysInstalled) {
    NoAdSource other;
    AdsFacade::Install(&other);
    AdsSystem& ads = MakeAds();
    EXPECT_EQ(AdsFacade::Installed(), &other);
    engine::SceneObject* owner = &ads.Owner();
    engine::DestroyImmediate(owner);
    engine::World::Current().FlushDestroys();
    EXPECT_EQ(AdsFacade::Installed(), &other);
    // The installed object is a local of this test, so it must be taken out before it goes out of
    // scope.
    AdsFacade::Install(nullptr);
}

// ---- Banners ---------------------------------------------------------------------------

TEST_F(AdsShowTest, ShowBannerBeforeInitAnswersFalseWithoutAskingThePolicy) {
    conf_.ads_auto_init = false;
    AdsSystem& ads = MakeAds();
    ClearLogs();
    EXPECT_FALSE(ads.ShowBanner("menu"));
    EXPECT_FALSE(Logged("no-show"));
    EXPECT_TRUE(AllData("ads.no_show").empty());
    ads.Init();
    EXPECT_TRUE(ads.ShowBanner("menu"));
    EXPECT_TRUE(ads.IsBannerShowing());
}

TEST_F(AdsShowTest, ShowAndHideBannerRaiseTheirEvents) {
    AdsSystem& ads = MakeAds();
    int shown = 0, hidden = 0;
    ads.OnBannerShown.Subscribe([&] { ++shown; });
    ads.OnBannerHidden.Subscribe([&] { ++hidden; });
    EXPECT_TRUE(ads.ShowBanner("menu"));
    EXPECT_TRUE(engine::SimMobileAdsSdk::Shared().BannerVisible());
    ads.HideBanner(false);
    EXPECT_FALSE(ads.IsBannerShowing());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);
    ads.TempDisableAds(0);
    // A refused banner must not raise the shown event, so the count stays at 1.
    EXPECT_FALSE(ads.ShowBanner("menu"));
    EXPECT_EQ(shown, 1);
}

// Normally hiding keeps the banner for later. With banners switched off there is no later use, so
// the hide call destroys it and the adapter no longer reports one ready.
TEST_F(AdsShowTest, HideBannerDestroysItWhenBannersAreOffForTheSession) {
    conf_.ads_source = std::string("ISAds");
    gameReady_ = true;
    AdsSystem& ads = MakeAds();
    ASSERT_TRUE(ads.ShowBanner("menu"));
    conf_.ads_show_banner_ads = false;
    ads.HideBanner(false);
    EXPECT_EQ(Mediation().Log().Count("DestroyBanner"), 1u);
    EXPECT_FALSE(ISAds::Instance->bannerReady);
}

// No call is made on the system after the value changes: it reacts to the change itself and takes
// down a banner that is already on screen.
TEST_F(AdsShowTest, RecordModeDestroysTheBanner) {
    conf_.ads_source = std::string("ISAds");
    gameReady_ = true;
    AdsSystem& ads = MakeAds();
    ASSERT_TRUE(ads.ShowBanner("menu"));
    infra_->RecordMode.SetValue(true);
    EXPECT_EQ(Mediation().Log().Count("DestroyBanner"), 1u);
    EXPECT_FALSE(engine::SimMediationSdk::Shared().BannerVisible());
}

// The first request answers no because the banner needs 2 seconds to load. It then appears without
// a second call, and the request it makes carries "ready" as its source event in place of "menu".
TEST_F(AdsShowTest, ABannerThatLoadsLaterShowsThroughTheFacadeWithReadyWhenAsked) {
    MobileAds().ScriptLoad(SimAdKind::Banner, SimLoad::Succeed(2));
    AdsSystem& ads = MakeAds();
    EXPECT_FALSE(ads.ShowBanner("menu"));
    Run(2.5);
    EXPECT_TRUE(ads.IsBannerShowing());
    EXPECT_TRUE(engine::SimMobileAdsSdk::Shared().BannerVisible());
    EXPECT_EQ(AllData("ads.request_show").back()["sourceEvent"], "ready");
}

// Two banner sources are active, and the facade serves through AdMob. The mediation banner
// finishes loading a second later and must not end up on screen beside the one already showing.
TEST_F(AdsShowTest, ABannerOfAnAdapterTheFacadeDoesNotServeThroughStaysHidden) {
    conf_.ads_source = std::string("RR_AI");
    gameReady_ = true;
    Mediation().ScriptLoad(SimAdKind::Banner, SimLoad::Succeed(1));
    AdsSystem& ads = MakeAds();
    // Checks the starting condition: if the other adapter were the serving one, its banner would
    // be right to show and the test would prove nothing.
    ASSERT_EQ(dynamic_cast<MetaAds*>(ads.ads())->currAds()->serving_adsystem, "AdMob");
    EXPECT_TRUE(ads.ShowBanner("menu"));
    Run(1.5); // the mediation banner loads and the SDK puts it up
    EXPECT_FALSE(engine::SimMediationSdk::Shared().BannerVisible()) << "not served through: hidden by its adapter";
    EXPECT_TRUE(engine::SimMobileAdsSdk::Shared().BannerVisible());
}

} // namespace

// The permission tests of the facade: one row per refusal reason, the cooldown forms, the
// suspension, and the rating prompt's one-time refusal.
#include "tests/framework/ads/AdsTestSupport.h"

#include "engine/platform/Reachability.h"
#include "framework/analytics/SessionService.h"

namespace {

using namespace adstest;

// These tests put one question to the ad system, whether an ad of a given type may show now, and
// check both the answer and its trace. Configuration, stored values and rating flags are shared
// state that the policy reads at the moment of the call, so a test can change them after MakeAds()
// and ask again. A refusal shows up as an "ads.no_show" event or as a log line, and the tests
// clear start-up traffic where they count either. Simulated time moves when a test calls Run(),
// which is how cooldowns and suspensions expire.
class AdsPolicyTest : public AdsFixture {};

// ---- Every refusal reason ----------------------------------------------------------------

struct RefusalRow {
    const char* name;                              // what the row checks
    AdType type;                                   // the request
    const char* sourceEvent;
    std::function<void(AdsFixture&, AdsSystem&)> setUp; // makes the refusal happen
    // Each row sets exactly one of reason and logLine. With a null reason the test requires that
    // no event was sent and uses logLine, so logLine must not be null there.
    const char* reason;                            // "ads.no_show" reason; null: only a log line
    const char* logLine;                           // the log line of a session switch, or null
};

void PrintTo(const RefusalRow& row, std::ostream* os) { *os << row.name; }

// The row lambdas live outside the class, so these static helpers open the fixture to them. The
// downcast is valid because setUp is called with *this of a RefusalTest; passing another fixture
// would be undefined behaviour.
class RefusalTest : public AdsFixture, public ::testing::WithParamInterface<RefusalRow> {
public:
    // Gives the rows access to the fixture's parts.
    static ConfigBase& Conf(AdsFixture& f) { return static_cast<RefusalTest&>(f).conf_; }
    static InfraState& Infra(AdsFixture& f) { return *static_cast<RefusalTest&>(f).infra_; }
    static RatingFlags& Rating(AdsFixture& f) { return static_cast<RefusalTest&>(f).rating_; }
    using AdsFixture::StoreInstall;
};

// The request is asked twice with the same arguments, before and after the row's change. Since the
// first answer must be yes, the second answer can be put down to that change alone.
TEST_P(RefusalTest, RefusesWithItsReason) {
    const RefusalRow& row = GetParam();
    AdsSystem& ads = MakeAds();
    ASSERT_NE(ads.ads(), nullptr) << ::testing::PrintToString(logs_);
    ASSERT_TRUE(ads.AllowedToShowAdNow(row.type, row.sourceEvent, false)) << "allowed before the row's change";
    // Start-up events and log lines are let out and dropped here, so the count of exactly one
    // event below belongs to the row.
    Settle();
    server_.ClearRequests();
    ClearLogs();
    row.setUp(*this, ads);
    EXPECT_FALSE(ads.AllowedToShowAdNow(row.type, row.sourceEvent, false));
    // Matters for the "offline" row, which leaves the network unreachable. The refusal has been
    // decided by now, so restoring the network cannot alter it; it lets Flush() deliver the event.
    engine::Reachability::Reset(); // the report waits for the network
    (void)BeaconSender::Flush();
    std::vector<Json> noShows = AllData("ads.no_show");
    if (row.reason) {
        ASSERT_EQ(noShows.size(), 1u);
        EXPECT_EQ(noShows[0]["reason"], row.reason);
        EXPECT_EQ(noShows[0]["sourceEvent"], row.sourceEvent);
        EXPECT_EQ(noShows[0]["type"], AdTypeName(row.type));
        // Placement and ad system are the same for all rows, because no row changes the default
        // source that MakeAds() builds.
        EXPECT_EQ(noShows[0]["placement"], "Regular");
        EXPECT_EQ(noShows[0]["adsystem"], "AdMob");
    } else {
        EXPECT_TRUE(noShows.empty()) << "a session switch only logs";
        EXPECT_TRUE(Logged(row.logLine)) << row.logLine << ::testing::PrintToString(logs_);
    }
}

using R = RefusalTest;
using T = AdType;
// The request of a row has to be one that its rule applies to: rewarded videos pass a suspension,
// for example, so the suspended rows use a banner and an interstitial. A new row must also be
// allowed under the fixture's defaults before its setUp runs, or the first assertion of the test
// fails.
const RefusalRow kRefusals[] = {
    {"record_mode", T::VideoRewarded, "skip_level", [](auto& f, auto&) { R::Infra(f).RecordMode.SetValue(true); }, nullptr,
     "Not showing any ads in RecordMode"},
    {"ads_off", T::VideoRewarded, "skip_level", [](auto& f, auto&) { R::Conf(f).ads_enabled = false; }, nullptr,
     "Not showing any ads as ads_enabled=false"},
    {"video_ads_off", T::VideoInterstitial, "Level_Next", [](auto& f, auto&) { R::Conf(f).ads_show_video_ads = false; }, nullptr,
     "Not showing video ad as ads_show_video_ads=false"},
    {"rewarded_off", T::VideoRewarded, "skip_level", [](auto& f, auto&) { R::Conf(f).ads_show_rewarded = false; }, nullptr,
     "Not showing rewarded video ad as they are disabled"},
    {"interstitials_off", T::VideoInterstitial, "Level_Next", [](auto& f, auto&) { R::Conf(f).ads_show_interstitial = false; },
     nullptr, "Not showing interstitial video ad as they are disabled"},
    {"banners_off", T::Banner, "menu", [](auto& f, auto&) { R::Conf(f).ads_show_banner_ads = false; }, nullptr,
     "Not showing video ad as ads_show_banner_ads=false"},
    {"no_ads_purchase", T::VideoInterstitial, "Level_Next", [](auto& f, auto&) { R::Infra(f).DisableAds.SetValue(true); },
     nullptr, "Not showing any ads as DisableAds=true"},
    {"offline_at_first_check", T::Banner, "menu",
     [](auto& f, auto&) { R::Infra(f).AdsDisabledForNoConnectivity.SetValue(std::string("disabled")); },
     "disabled_no_connectivity", nullptr},
    {"inner_rating", T::VideoInterstitial, "Level_Next", [](auto& f, auto&) { R::Rating(f).innerRatingThisSession = true; },
     "user_inner_rate", nullptr},
    {"rated", T::VideoInterstitial, "Level_Next", [](auto& f, auto&) { R::Rating(f).ratedThisSession = true; }, "user_rated",
     nullptr},
    {"feedback", T::VideoInterstitial, "Level_Next", [](auto& f, auto&) { R::Rating(f).feedbackThisSession = true; },
     "user_feedback", nullptr},
    {"offline", T::VideoRewarded, "skip_level",
     [](auto&, auto&) { engine::Reachability::Set(engine::NetworkReachability::NotReachable); }, "no_internet", nullptr},
    {"not_a_store_install", T::VideoRewarded, "skip_level", [](auto&, auto&) { R::StoreInstall(false); },
     "bad_app_store", nullptr},
    {"suspended_banner", T::Banner, "menu", [](auto&, auto& ads) { ads.TempDisableAds(5); }, "temp_disabled", nullptr},
    {"suspended_interstitial", T::VideoInterstitial, "Level_Next", [](auto&, auto& ads) { ads.TempDisableAds(0); },
     "temp_disabled", nullptr},
    {"too_early", T::VideoInterstitial, "Level_Next", [](auto& f, auto&) { R::Conf(f).ads_video_min_delay_sec = 1e6f; },
     "min_delay", nullptr},
    {"cooldown", T::VideoInterstitial, "Level_Next",
     [](auto& f, auto& ads) {
         // Scripted without a duration, the show ends within the call, so its result can be read
         // on the next line without running time.
         engine::SimMobileAdsSdk::Shared().Network().ScriptShow(engine::SimAdKind::Interstitial,
                                                                engine::SimShow::Of(engine::SimShow::Outcome::Complete));
         ASSERT_EQ(ads.ShowVideoInterstitial("Level_Next", 0).Result(), ShowResult::Finished);
         // Set after the show, so the 100 seconds are measured against an ad that has just ended.
         // No time is run in between, which leaves the request well inside the cooldown.
         R::Conf(f).ads_video_min_cooldown_sec = std::string("100");
     },
     "cooldown", nullptr},
    {"low_level", T::VideoInterstitial, "Level_Ready",
     [](auto& f, auto&) {
         R::Conf(f).ads_video_min_level_num = 3;
         // Level 3 meets a minimum of 3 for "Level_Next" but not for "Level_Ready", where level 3
         // has yet to be played. That is why this row asks with "Level_Ready".
         R::Infra(f).ActiveLevelNumFlat.SetValue(3);
     },
     "min_level", nullptr},
    {"few_wins", T::VideoInterstitial, "Level_Next",
     [](auto& f, auto&) {
         R::Conf(f).ads_video_min_level_wins = 3;
         // Two wins against a minimum of three. The stored value starts at 999, so without this
         // line the minimum would be met.
         R::Infra(f).WinCountSinceLastAd.SetValue(2);
     },
     "min_wins", nullptr},
    {"rating_dialog", T::VideoInterstitial, "Level_Next", [](auto& f, auto&) { R::Rating(f).ratingDialogOpen = true; },
     "rating_dialog_open", nullptr},
    {"like_prompt", T::VideoInterstitial, "Level_Next",
     [](auto& f, auto&) { R::Rating(f).promptedJustNow = R::Rating(f).askedIfLikeJustNow = true; }, "user_like_rating_prompt",
     nullptr},
    {"rating_prompt", T::VideoInterstitial, "Level_Next", [](auto& f, auto&) { R::Rating(f).promptedJustNow = true; },
     "user_rating_prompt", nullptr},
};

// The row name becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Reasons, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalRow>& i) { return std::string(i.param.name); });

// The first show records level 6, and a second request in the same level is refused until the
// replay switch is turned on. Nothing else changes between the last two requests, so the switch
// alone decides.
TEST_F(AdsPolicyTest, LevelShownRefusesASecondInterstitialInALevelUnlessReplaysAreAllowed) {
    conf_.ads_video_show_for_replayed_level = false;
    MobileAds().SetDefaultShow(engine::SimAdKind::Interstitial, engine::SimShow::Of(engine::SimShow::Outcome::Complete));
    infra_->ActiveLevelNumFlat.SetValue(6);
    AdsSystem& ads = MakeAds();
    ASSERT_EQ(ads.ShowVideoInterstitial("Level_Next", 0).Result(), ShowResult::Finished);
    EXPECT_EQ(ads.LevelsWithAdsShown(), std::set<int32_t>{6});
    // The show set the win count back to 0. Raising it to 5 keeps a wins minimum from being the
    // reason for the refusal.
    infra_->WinCountSinceLastAd.SetValue(5);
    EXPECT_FALSE(ads.AllowedToShowAdNow(AdType::VideoInterstitial, "Level_Restart", false));
    EXPECT_EQ(AllData("ads.no_show").at(0)["reason"], "level_shown");
    conf_.ads_video_show_for_replayed_level = true;
    EXPECT_TRUE(ads.AllowedToShowAdNow(AdType::VideoInterstitial, "Level_Restart", false));
}

// Here the switch is off before the system is built, so no ad source is created at all. The
// "ads_off" row covers the other order, where a source exists and the switch goes off later.
TEST_F(AdsPolicyTest, WithoutAdsEnabledTheFacadeIsInertAndEveryTestRefuses) {
    conf_.ads_enabled = false;
    AdsSystem& ads = MakeAds();
    EXPECT_EQ(ads.ads(), nullptr);
    EXPECT_TRUE(registered_.empty());
    for (AdType t : {AdType::Banner, AdType::VideoInterstitial, AdType::VideoRewarded})
        EXPECT_FALSE(ads.AllowedToShowAdNow(t, "menu", false));
    EXPECT_TRUE(Logged("Can't show ads as this.ads == null"));
    EXPECT_FALSE(ads.IsRewardedAdReadyDontUse());
    EXPECT_FALSE(ads.IsBannerShowing());
    EXPECT_TRUE(AllData("ads.no_show").empty());
}

// Every obstacle is raised at once: level 1 under a minimum of 5, a start delay of a million
// seconds, a suspension, a huge cooldown and the purchase. The rewarded request still passes and
// reports nothing.
TEST_F(AdsPolicyTest, RewardedPassesSuspensionCooldownLevelOneAndTheNoAdsPurchase) {
    AdsSystem& ads = MakeAds();
    conf_.ads_video_min_level_num = 5;
    conf_.ads_video_min_delay_sec = 1e6f;
    infra_->ActiveLevelNumFlat.SetValue(1);
    infra_->DisableAds.SetValue(true);
    ads.TempDisableAds(0);
    ads.SetCooldownOverride(1e9f);
    EXPECT_TRUE(ads.AllowedToShowAdNow(AdType::VideoRewarded, "skip_level", false));
    EXPECT_TRUE(AllData("ads.no_show").empty());
    // The purchase is checked with a log line instead of an event, so it is lifted first.
    // Otherwise the banner's refusal would not carry the suspension as its reason.
    infra_->DisableAds.SetValue(false);
    EXPECT_FALSE(ads.AllowedToShowAdNow(AdType::Banner, "menu", false));
    EXPECT_EQ(AllData("ads.no_show").at(0)["reason"], "temp_disabled");
}

// With a minimum of 3 and active level 3, "Level_Next" counts level 3 as done and passes, while
// "Level_Ready" has just 2 levels behind it and is refused. At level 4, "Level_Ready" has 3 behind
// it and passes.
TEST_F(AdsPolicyTest, NextLevelOpportunityCountsTheLevelJustFinished) {
    AdsSystem& ads = MakeAds();
    conf_.ads_video_min_level_num = 3;
    infra_->ActiveLevelNumFlat.SetValue(3);
    EXPECT_TRUE(ads.AllowedToShowAdNow(AdType::VideoInterstitial, "Level_Next", false));
    EXPECT_FALSE(ads.AllowedToShowAdNow(AdType::VideoInterstitial, "Level_Ready", false));
    infra_->ActiveLevelNumFlat.SetValue(4);
    EXPECT_TRUE(ads.AllowedToShowAdNow(AdType::VideoInterstitial, "Level_Ready", false));
}

// The starting value of 999 stands for no ad shown yet and exceeds any realistic minimum, here 3.
// A start at 0 would hold back the first interstitial until enough levels were won.
TEST_F(AdsPolicyTest, FreshInstallHas999WinsSoMinWinsDoesNotRefuseTheFirstInterstitial) {
    AdsSystem& ads = MakeAds();
    conf_.ads_video_min_level_wins = 3;
    EXPECT_EQ(infra_->WinCountSinceLastAd.Value(), 999);
    EXPECT_TRUE(ads.AllowedToShowAdNow(AdType::VideoInterstitial, "Level_Next", false));
}

// The check has a side effect: it consumes the prompt flags, even on a dry run. Whoever asks first
// gets the refusal, and the next request no longer sees the prompt.
TEST_F(AdsPolicyTest, RatingPromptRefusesOnceThenTheNextRequestIsJudgedNormally) {
    AdsSystem& ads = MakeAds();
    rating_.promptedJustNow = rating_.askedIfLikeJustNow = true;
    EXPECT_FALSE(ads.AllowedToShowAdNow(AdType::VideoInterstitial, "Level_Next", true)); // a dry run clears them too
    EXPECT_FALSE(rating_.promptedJustNow);
    EXPECT_FALSE(rating_.askedIfLikeJustNow);
    EXPECT_TRUE(Logged("VideoInterstitial no-show due to user_like_rating_prompt"));
    EXPECT_TRUE(ads.AllowedToShowAdNow(AdType::VideoInterstitial, "Level_Next", false));

    rating_.promptedJustNow = true;
    rating_.refusedThisSession = true; // the player refused the prompt: allowed at once
    EXPECT_TRUE(ads.AllowedToShowAdNow(AdType::VideoInterstitial, "Level_Next", false));
    // The flag is consumed on the allowed path too, so an old prompt cannot refuse a later
    // request.
    EXPECT_FALSE(rating_.promptedJustNow);
    // Still empty, because the single refusal in this test was a dry run, which logs but sends no
    // event.
    EXPECT_TRUE(AllData("ads.no_show").empty());
}

// Covers all three ad types, including rewarded videos, which get past most other obstacles.
TEST_F(AdsPolicyTest, RecordModeRefusesEveryAdWithoutAnEvent) {
    AdsSystem& ads = MakeAds();
    infra_->RecordMode.SetValue(true);
    for (AdType t : {AdType::Banner, AdType::VideoInterstitial, AdType::VideoRewarded})
        EXPECT_FALSE(ads.AllowedToShowAdNow(t, "menu", false));
    EXPECT_TRUE(AllData("ads.no_show").empty());
}

// ---- Cooldowns -------------------------------------------------------------------------

TEST_F(AdsPolicyTest, CooldownForms) {
    struct Row {
        // No value stands for a missing setting, which is a separate case from an empty string;
        // both fall back to 10 seconds.
        std::optional<std::string> cd;
        int level;
        float seconds;
    };
    // "30_10" fits a start of 30 that loses one second per level after the first and stops at 10:
    // level 5 gives 30 - 4 = 26, level 21 gives 30 - 20 = 10, and level 100 stays at 10. Text that
    // is not one or two numbers gives the fallback of 10. Spaces around a number are accepted, and
    // "0" is a valid value meaning no cooldown, not a fallback.
    const std::vector<Row> rows = {
        {"45", 1, 45},         {"45", 30, 45},      {"30_10", 1, 30}, {"30_10", 5, 26},   {"30_10", 21, 10},
        {"30_10", 100, 10},    {"1_2_3", 1, 10},    {" 12.5 ", 1, 12.5f}, {"abc", 1, 10}, {"30_x", 5, 10},
        {std::nullopt, 1, 10}, {"", 1, 10},         {"0", 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cd.value_or("<none>") + " at level " + std::to_string(r.level));
        // GetCooldownFrom() is static and takes just the text; the level comes from this stored
        // value, so it must be set before the call.
        infra_->ActiveLevelNumFlat.SetValue(r.level);
        EXPECT_FLOAT_EQ(AdsSystem::GetCooldownFrom(r.cd), r.seconds);
    }
    // "abc" occurs once in the table, so one warning is expected so far. The repeated call below
    // must not add a second one.
    EXPECT_EQ(LogCount("Ads cooldown 'abc' is not a number"), 1u);
    (void)AdsSystem::GetCooldownFrom(std::string("abc"));
    EXPECT_EQ(LogCount("Ads cooldown 'abc' is not a number"), 1u) << "warned once";
}

// After a rewarded video the larger of 30 and 60 applies. The override then lifts the result to
// 90, and the later, smaller override of 40 leaves it there.
TEST_F(AdsPolicyTest, CooldownAfterRewardedTakesTheLargerAndTheOverrideOnlyGrows) {
    conf_.ads_video_min_cooldown_sec = std::string("30");
    conf_.ads_video_min_cooldown_sec_after_rewarded = std::string("60");
    MobileAds().SetDefaultShow(engine::SimAdKind::Rewarded, engine::SimShow::Of(engine::SimShow::Outcome::RewardThenClose));
    AdsSystem& ads = MakeAds();
    // No rewarded video has been shown yet, so the value of 60 does not count at this point.
    EXPECT_FLOAT_EQ(ads.GetCooldown(), 30);
    auto shown = ads.ShowVideoRewarded("skip_level", 0);
    ASSERT_TRUE(shown.IsCompleted());
    EXPECT_EQ(shown.Result(), ShowResult::Finished);
    EXPECT_FLOAT_EQ(ads.GetCooldown(), 60);
    ads.SetCooldownOverride(90);
    ads.SetCooldownOverride(40);
    EXPECT_FLOAT_EQ(ads.GetCooldown(), 90);
}

// At level 5, "30_10" gives 30 - 4 = 26 seconds. The two checks lie on either side of it, at 20
// seconds and at 20 + 7 = 27.
TEST_F(AdsPolicyTest, TwoNumberCooldownAtLevelFiveRefusesAt20SecondsAndAllowsAt27) {
    conf_.ads_video_min_cooldown_sec = std::string("30_10");
    infra_->ActiveLevelNumFlat.SetValue(5);
    MobileAds().SetDefaultShow(engine::SimAdKind::Interstitial, engine::SimShow::Of(engine::SimShow::Outcome::Complete));
    AdsSystem& ads = MakeAds();
    ASSERT_EQ(ads.ShowVideoInterstitial("Level_Next", 0).Result(), ShowResult::Finished);
    Run(20);
    server_.ClearRequests();
    // The dry run comes first, so the empty event list proves that it sent nothing; the real
    // request after it is refused for the same reason and does report.
    EXPECT_FALSE(ads.AllowedToShowAdNow(AdType::VideoInterstitial, "Level_Next", true));
    EXPECT_TRUE(Logged("VideoInterstitial no-show due to cooldown"));
    EXPECT_TRUE(AllData("ads.no_show").empty()) << "a dry run only logs";
    EXPECT_FALSE(ads.AllowedToShowAdNow(AdType::VideoInterstitial, "Level_Next", false));
    EXPECT_EQ(AllData("ads.no_show").at(0)["reason"], "cooldown");
    Run(7);
    EXPECT_TRUE(ads.AllowedToShowAdNow(AdType::VideoInterstitial, "Level_Next", false));
}

// ---- Suspension ------------------------------------------------------------------------

TEST_F(AdsPolicyTest, TempDisableZeroHoldsUntilANewSessionMinusOneLiftsFiveHolds300Seconds) {
    AdsSystem& ads = MakeAds();
    ads.TempDisableAds(0);
    Run(3600, 60);
    EXPECT_TRUE(ads.IsTempDisabled());
    ads.InstanceOnOnSessionStarted();
    EXPECT_FALSE(ads.IsTempDisabled());

    ads.TempDisableAds(5);
    Run(299, 1);
    EXPECT_TRUE(ads.IsTempDisabled());
    Run(2, 1);
    EXPECT_FALSE(ads.IsTempDisabled());

    ads.TempDisableAds(5);
    ads.TempDisableAds(-1);
    EXPECT_FALSE(ads.IsTempDisabled());

    // No suspension is active here, so the answer comes from the cooldown setting alone; 1001 is
    // just above the limit.
    conf_.ads_video_min_cooldown_sec = std::string("1001");
    EXPECT_TRUE(ads.IsTempDisabled()) << "a cooldown above 1000 seconds counts as a suspension";
}

// Goes through the session event instead of calling the handler, so it also proves that the system
// subscribed to it.
TEST_F(AdsPolicyTest, ANewSessionResetsTheSessionCounterAndTheSuspension) {
    AdsSystem& ads = MakeAds();
    ads.SetInterstitialViewsThisSession(4);
    ads.TempDisableAds(0);
    SessionService::Instance().OnSessionStarted.Invoke();
    EXPECT_EQ(ads.InterstitialViewsThisSession(), 0);
    EXPECT_FALSE(ads.IsTempDisabled());
}

TEST_F(AdsPolicyTest, AWonLevelCountsTowardsTheWinsSinceTheLastAd) {
    // The returned system is not needed, but building it is what connects the level-won event to
    // the counter.
    MakeAds();
    // Starts from 0 because the default of 999 would hide the count of two wins.
    infra_->WinCountSinceLastAd.SetValue(0);
    levelWon_.Invoke();
    levelWon_.Invoke();
    EXPECT_EQ(infra_->WinCountSinceLastAd.Value(), 2);
}

} // namespace

// The adapter base, driven through the mobile-ads adapter on the simulated SDK: the show paths in
// every delivery mode, overlaps, dry runs, the delayed show, the start-up and show watchdogs, and
// the event payload.
#include "tests/framework/ads/AdsTestSupport.h"

namespace {

using namespace adstest;
using engine::SimAdKind;
using engine::SimDelivery;
using engine::SimLoad;
using engine::SimShow;
using O = engine::SimShow::Outcome;

// Drives a single AdMobAds adapter, without the facade, against the simulated SDK. A test scripts
// loads and shows first, then calls MakeAdapter, whose Init already starts loading. Show hands
// back a task, and Run or Await moves the clock until the SDK's answers or a watchdog complete it.
// The checks then compare the task's result with the adapter's state per ad type, the SDK's call
// log and the telemetry events.
class BaseAdsTest : public AdsFixture {
protected:
    // The mobile-ads adapter alone, initialised, serving the Regular placement.
    std::shared_ptr<AdMobAds> MakeAdapter() {
        auto a = AdMobAds::Create(false);
        a->RequireInterstitialPlacement(AdPlacement::Regular);
        // Loads begin in here and, with inline delivery, are answered before it returns, so load
        // scripts queued later miss the first load.
        a->Init();
        return a;
    }
    // The last argument is the dry-run switch, off here. A maxDelay above zero lets a show that
    // finds no ad fire later, when the load arrives.
    engine::Task<ShowResult> Show(BaseAds& a, AdType type, float maxDelay = 0) {
        return a.ShowVideo(type, std::nullopt, "Level_Next", maxDelay, nullptr, false);
    }
    // Frames until the task ends (worker deliveries included); false on a hang.
    bool Await(const engine::Task<ShowResult>& t) {
        // Each pass gives worker threads a moment to post and then steps 0.1 s, up to 30 s of
        // manual time, well beyond the two-second shows in kPaths.
        return RunUntil([&] { return t.IsCompleted(); });
    }
};

// ---- Show paths in every delivery mode --------------------------------------------------

struct PathRow {
    const char* name;
    AdType type;
    SimShow show;
    ShowResult result;
    const char* finish; // "ads.finish" result, or null for none
};

class ShowPathTest : public BaseAdsTest, public ::testing::WithParamInterface<std::tuple<PathRow, SimDelivery>> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in PathRow's namespace.
// Failures then print the row's name instead of its raw bytes.
void PrintTo(const PathRow& r, std::ostream* os) { *os << r.name; }

TEST_P(ShowPathTest, EndsWithItsResult) {
    const auto& [row, delivery] = GetParam();
    // Set before the adapter exists so that its loads, and not just the show, use this delivery
    // mode.
    MobileAds().SetDelivery(delivery);
    MobileAds().ScriptShow(row.type == AdType::VideoRewarded ? SimAdKind::Rewarded : SimAdKind::Interstitial, row.show);
    auto a = MakeAdapter();
    const AdType type = row.type;  // clang 14 cannot capture a structured binding
    // With next-frame or worker delivery the ad is not loaded when Init returns, and showing at
    // once would fail as not ready.
    ASSERT_TRUE(RunUntil([&] { return a->Abs_IsReadyInAdSystem(type, AdPlacement::Regular); }));
    engine::Task<ShowResult> t = Show(*a, row.type);
    ASSERT_TRUE(Await(t));
    EXPECT_EQ(t.Result(), row.result);
    const BaseAds::State& st = a->StateOf(row.type);
    EXPECT_FALSE(st.is_showing);
    // Skipped shows count as well as finished ones; a failed show leaves the number at 0.
    EXPECT_EQ(st.ad_num, row.result == ShowResult::Failed ? 0 : 1);
    std::vector<Json> finish = AllData("ads.finish");
    if (row.finish) {
        ASSERT_EQ(finish.size(), 1u);
        EXPECT_EQ(finish[0]["result"], row.finish);
    } else {
        EXPECT_TRUE(finish.empty());
    }
    // The request is reported once for every row, even when the show fails and no ads.finish
    // follows.
    EXPECT_EQ(AllData("ads.request_show").size(), 1u);
}

// The close settles the result: a reward that comes before it gives Finished, while one that comes
// after it is too late and the show stays Skipped.
const PathRow kPaths[] = {
    {"interstitial_complete", AdType::VideoInterstitial, SimShow::Of(O::Complete, 2), ShowResult::Finished, "Finished"},
    {"reward_then_close", AdType::VideoRewarded, SimShow::Of(O::RewardThenClose, 2), ShowResult::Finished, "Finished"},
    {"close_then_reward", AdType::VideoRewarded, SimShow::Of(O::CloseThenReward, 2), ShowResult::Skipped, "Skipped"},
    {"close_without_reward", AdType::VideoRewarded, SimShow::Of(O::CloseNoReward, 2), ShowResult::Skipped, "Skipped"},
    {"rewarded_show_fails", AdType::VideoRewarded, SimShow::Fail("expired"), ShowResult::Failed, nullptr},
};

// The enum value indexes kDelivery, so its entries must follow the order of SimDelivery.
// GoogleTest allows only letters, digits and underscores here, and the names must be unique, as in
// "reward_then_close_worker_thread".
std::string PathName(const ::testing::TestParamInfo<std::tuple<PathRow, SimDelivery>>& i) {
    static const char* const kDelivery[] = {"inline", "next_frame", "worker_thread"};
    return std::string(std::get<0>(i.param).name) + "_" + kDelivery[static_cast<int>(std::get<1>(i.param))];
}

// Five paths times three delivery modes give 15 tests.
INSTANTIATE_TEST_SUITE_P(Paths, ShowPathTest,
                         ::testing::Combine(::testing::ValuesIn(kPaths),
                                            ::testing::Values(SimDelivery::Inline, SimDelivery::NextFrame, SimDelivery::WorkerThread)),
                         PathName);

TEST_F(BaseAdsTest, AShowFailureEndsTheWaitingShowFailedWithTheSdkMessage) {
    MobileAds().ScriptShow(SimAdKind::Rewarded, SimShow::Fail("expired"));
    auto a = MakeAdapter();
    engine::Task<ShowResult> t = Show(*a, AdType::VideoRewarded);
    ASSERT_TRUE(Await(t));
    EXPECT_EQ(t.Result(), ShowResult::Failed);
    // The adapter puts its own prefix before the SDK's text "expired".
    EXPECT_EQ(AllData("ads.error").at(0)["message"], "Failed to show: expired");
    EXPECT_TRUE(AllData("ads.finish").empty());
}

TEST_F(BaseAdsTest, AShowEndedInsideTheNetworkCallReturnsAtOnce) {
    // Works on a copy of the installed hooks, so the fixture's config and event hooks stay in
    // place and only isEditor differs.
    AdsHooks h = AdsEnvironment::Hooks();
    h.isEditor = [] { return true; }; // the editor ends every show inside the call
    AdsEnvironment::SetHooks(h);
    // The SDK would never close this show, so a finished task can only come from the editor path.
    MobileAds().ScriptShow(SimAdKind::Interstitial, SimShow::Of(O::NeverClose));
    auto a = MakeAdapter();
    engine::Task<ShowResult> t = Show(*a, AdType::VideoInterstitial);
    // No frame has run since the call, so the task must already be complete when Show returns.
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.Result(), ShowResult::Finished);
}

TEST_F(BaseAdsTest, ASecondShowWhileOneIsOnScreenIsRefusedAsOverlapping) {
    MobileAds().ScriptShow(SimAdKind::Rewarded, SimShow::Of(O::RewardThenClose, 10));
    auto a = MakeAdapter();
    engine::Task<ShowResult> first = Show(*a, AdType::VideoRewarded);
    // No frame runs between the two calls, so the ten-second first show is still on screen.
    engine::Task<ShowResult> second = Show(*a, AdType::VideoRewarded);
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_EQ(second.Result(), ShowResult::Failed);
    EXPECT_FALSE(first.IsCompleted()) << "the running show is left alone";
    Json overlap = AllData("ads.overlapping").at(0);
    EXPECT_EQ(overlap["overlap_source"], "state");
    EXPECT_EQ(overlap["overlap_sourceEvent"], "Level_Next");
    // Eleven seconds outlast the first show, which must still end with its own result after the
    // refusal.
    Run(11);
    EXPECT_EQ(first.Result(), ShowResult::Finished);
}

TEST_F(BaseAdsTest, ADryRunOnAReadyAdapterAnswersFinishedAndDoesNothingElse) {
    auto a = MakeAdapter();
    Settle();
    // Drops the events sent during start-up, so the empty check below covers the dry run alone.
    server_.ClearRequests();
    engine::Task<ShowResult> t = a->ShowVideo(AdType::VideoInterstitial, std::nullopt, "Level_Next", 0, nullptr, true);
    EXPECT_EQ(t.Result(), ShowResult::Finished);
    EXPECT_FALSE(a->StateOf(AdType::VideoInterstitial).is_showing);
    EXPECT_EQ(MobileAds().Log().Count("Show"), 0u);
    EXPECT_TRUE(Events().empty());
}

TEST_F(BaseAdsTest, NoAdLoadedSendsNotReadyAndFails) {
    MobileAds().ScriptLoad(SimAdKind::Interstitial, SimLoad::Never());
    auto a = MakeAdapter();
    EXPECT_EQ(Show(*a, AdType::VideoInterstitial).Result(), ShowResult::Failed);
    Json nr = AllData("ads.not_ready").at(0);
    EXPECT_EQ(nr["type"], "VideoInterstitial");
    EXPECT_EQ(nr["sourceEvent"], "Level_Next");
    // The start time stays unset because no show began.
    EXPECT_FALSE(a->StateOf(AdType::VideoInterstitial).start_time.has_value());
}

// ---- The delayed show -------------------------------------------------------------------

TEST_F(BaseAdsTest, ALateLoadWithinTheMaxDelayFiresTheDelayedShowOnceThenItIsDisarmed) {
    MobileAds().ScriptLoad(SimAdKind::Interstitial, SimLoad::Succeed(3));
    MobileAds().SetDefaultShow(SimAdKind::Interstitial, SimShow::Of(O::Complete, 1));
    auto a = MakeAdapter();
    // The caller gets Failed at once, although the request stays armed. The load lands at 3 s,
    // inside the 5 s limit, and the adapter then starts the show by itself.
    EXPECT_EQ(Show(*a, AdType::VideoInterstitial, 5).Result(), ShowResult::Failed);
    EXPECT_EQ(AllData("ads.not_ready_attempting_delay").size(), 1u);
    Run(3.5);
    EXPECT_EQ(AllData("ads.show_delayed").size(), 1u);
    EXPECT_EQ(MobileAds().Log().Count("Show"), 1u);
    Run(2); // closes, and the reload is ready: nobody asked for it
    EXPECT_TRUE(a->Abs_IsReadyInAdSystem(AdType::VideoInterstitial, AdPlacement::Regular));
    EXPECT_EQ(MobileAds().Log().Count("Show"), 1u) << "the delayed show fires once";
    EXPECT_EQ(AllData("ads.show_delayed").size(), 1u);
    EXPECT_TRUE(AllData("ads.not_ready_after_delay").empty());
}

TEST_F(BaseAdsTest, ALoadAfterTheMaxDelaySendsNotReadyAfterDelayInsteadAndDisarms) {
    // Seven seconds is past the 5 s limit given to Show, so the arriving ad must not be shown.
    MobileAds().ScriptLoad(SimAdKind::Interstitial, SimLoad::Succeed(7));
    auto a = MakeAdapter();
    EXPECT_EQ(Show(*a, AdType::VideoInterstitial, 5).Result(), ShowResult::Failed);
    Run(7.5);
    EXPECT_EQ(AllData("ads.not_ready_after_delay").size(), 1u);
    EXPECT_TRUE(AllData("ads.show_delayed").empty());
    EXPECT_EQ(MobileAds().Log().Count("Show"), 0u);
    // Zero is the disarmed value; if the old 5 stayed, a later load could still set off a show.
    EXPECT_FLOAT_EQ(a->StateOf(AdType::VideoInterstitial).maxDelayToShowWhenReady, 0);
}

// ---- Watchdogs --------------------------------------------------------------------------

TEST_F(BaseAdsTest, ANetworkThatNeverAnswersIsReportedOnceAsNoResponse) {
    MobileAds().ScriptLoad(SimAdKind::Interstitial, SimLoad::Never());
    MobileAds().ScriptLoad(SimAdKind::Rewarded, SimLoad::Never());
    MobileAds().ScriptLoad(SimAdKind::Banner, SimLoad::Never());
    auto a = MakeAdapter();
    // Stops just short of the 10 s that the fixture puts in ads_expected_response_sec; the next
    // Run carries the clock to 10.9 s.
    Run(9.9);
    EXPECT_TRUE(AllData("ads.no_response").empty());
    Run(1);
    std::vector<Json> nr = AllData("ads.no_response");
    // Both video types stayed silent, yet one report covers them, under the interstitial type.
    ASSERT_EQ(nr.size(), 1u);
    EXPECT_EQ(nr[0]["err"], "No response from AdMob:AdMob after 10 seconds");
    EXPECT_EQ(nr[0]["type"], "VideoInterstitial");
}

TEST_F(BaseAdsTest, AnAnswerForEitherVideoTypeSilencesTheStartupWatchdog) {
    MobileAds().ScriptLoad(SimAdKind::Interstitial, SimLoad::Never());
    // A failed load is still an answer, so it silences the watchdog even though the interstitial
    // never replies.
    MobileAds().ScriptLoad(SimAdKind::Rewarded, SimLoad::Fail("no fill"));
    auto a = MakeAdapter();
    Run(11);
    EXPECT_TRUE(AllData("ads.no_response").empty());
}

TEST_F(BaseAdsTest, AShowThatNeverOpensOrNeverClosesEndsFailedAfterTheWatchdog) {
    // The first limit is for a show to open, the second for it to close. SetUp puts the defaults
    // back for the next test.
    BaseAds::ShowWatchdogSeconds() = {5, 60};
    MobileAds().ScriptShow(SimAdKind::Interstitial, SimShow::Of(O::NoAnswer));
    MobileAds().ScriptShow(SimAdKind::Rewarded, SimShow::Of(O::NeverClose));
    auto a = MakeAdapter();
    engine::Task<ShowResult> noOpening = Show(*a, AdType::VideoInterstitial);
    // The interstitial is still waiting to open at this point, and the rewarded show is not
    // refused as overlapping.
    engine::Task<ShowResult> noClose = Show(*a, AdType::VideoRewarded);
    Run(5.5);
    ASSERT_TRUE(noOpening.IsCompleted());
    EXPECT_EQ(noOpening.Result(), ShowResult::Failed);
    EXPECT_FALSE(noClose.IsCompleted()) << "it opened: the close limit applies";
    // Brings the total to 60.5 s, just past the close limit.
    Run(55);
    ASSERT_TRUE(noClose.IsCompleted());
    EXPECT_EQ(noClose.Result(), ShowResult::Failed);
    std::vector<Json> errors = AllData("ads.error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0]["message"], "No answer from AdMob to the show after 5 seconds");
    EXPECT_EQ(errors[1]["message"], "No answer from AdMob to the show after 60 seconds");
    EXPECT_FALSE(a->IsVideoPlaying());
}

// ---- Event payload ----------------------------------------------------------------------

TEST_F(BaseAdsTest, EventDataMergesLevelFactsExtraAndThePayloadWhichWins) {
    auto a = MakeAdapter();
    // "adsystem" clashes with the payload on purpose, as does "ad_num" in the extra data below.
    // The payload's AdMob and 0 must replace "overwritten" and 99, while level_num and reason,
    // which clash with nothing, pass through.
    a->SetExternalStats(Json{{"level_num", 4}, {"adsystem", "overwritten"}});
    Json d = a->GetEventData(AdType::VideoInterstitial, AdPlacement::Regular, std::nullopt, Json{{"reason", "x"}, {"ad_num", 99}});
    EXPECT_EQ(d["level_num"], 4);
    EXPECT_EQ(d["reason"], "x");
    EXPECT_EQ(d["adsystem"], "AdMob");
    EXPECT_EQ(d["serving_adsystem"], "AdMob");
    EXPECT_EQ(d["ad_num"], 0);
    EXPECT_EQ(d["type"], "VideoInterstitial");
    EXPECT_EQ(d["placement"], "Regular");
    EXPECT_EQ(d["sourceEvent"], "N/A");
    // No show has run, so the play time is null instead of a misleading zero.
    EXPECT_TRUE(d["playTime"].is_null());
    EXPECT_EQ(d["placement_id"], BaseAds::MaskedId("unit-admob_adunit_android_interstitial"));
}

TEST_F(BaseAdsTest, AdUnitIdsNeverReachEventsOrLogsInTheClear) {
    MobileAds().ScriptShow(SimAdKind::Interstitial, SimShow::Of(O::Complete));
    auto a = MakeAdapter();
    ASSERT_EQ(Show(*a, AdType::VideoInterstitial).Result(), ShowResult::Finished);
    Settle();
    // SetIds starts the ad-unit ids with "unit-", so finding that prefix anywhere in a post means
    // an unmasked id got out.
    for (const Json& post : Posts()) EXPECT_EQ(post.dump().find("unit-"), std::string::npos) << post.dump();
    EXPECT_FALSE(Logged("unit-admob"));
    // Proves that the load line was written at all; without it the check above would also pass on
    // an empty log.
    EXPECT_TRUE(Logged("Loading VideoInterstitial ad with placement id-"));
    const std::string masked = BaseAds::MaskedId("unit-x");
    EXPECT_EQ(masked.size(), 11u);
    EXPECT_EQ(masked, BaseAds::MaskedId("unit-x")) << "stable";
    EXPECT_NE(masked, BaseAds::MaskedId("unit-y"));
    // "0" and the empty string come back unchanged, unlike real ids, which become an 11-character
    // mask that is the same on each call.
    EXPECT_EQ(BaseAds::MaskedId("0"), "0");
    EXPECT_EQ(BaseAds::MaskedId(""), "");
}

} // namespace

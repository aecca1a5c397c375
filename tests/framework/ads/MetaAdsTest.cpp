// The network chains over the real adapters on the simulated SDKs: who serves each show in every
// mode, readiness, dry runs and the level facts.
#include "tests/framework/ads/AdsTestSupport.h"

#include "framework/ads/MetaAds.h"

namespace {

using namespace adstest;
using engine::SimAdKind;
using engine::SimLoad;
using engine::SimShow;
using O = engine::SimShow::Outcome;

class MetaAdsTest : public AdsFixture {
protected:
    // The defaults let shows in both SDKs end well, so a Failed result comes from the chain's
    // choice and not from an ad's outcome.
    void SetUp() override {
        AdsFixture::SetUp();
        MobileAds().SetDefaultShow(SimAdKind::Rewarded, SimShow::Of(O::RewardThenClose));
        MobileAds().SetDefaultShow(SimAdKind::Interstitial, SimShow::Of(O::Complete));
        Mediation().SetDefaultShow(SimAdKind::Rewarded, SimShow::Of(O::RewardThenClose));
        Mediation().SetDefaultShow(SimAdKind::Interstitial, SimShow::Of(O::Complete));
    }
    // Init starts the first loads, so an answer meant for them must be scripted before this call.
    // One scripted afterwards meets the reload that follows a show.
    std::shared_ptr<MetaAds> Chain(const std::string& source, AdsMode mode) {
        auto m = std::make_shared<MetaAds>(false, source, mode);
        m->Init();
        return m;
    }
    // Expects the show to finish inside the call, without running frames. A pending task is
    // recorded as a failure and returned as Failed, so its missing result is never read; ASSERT
    // macros cannot be used here because the function returns a value.
    ShowResult ShowNow(IAds& ads, AdType type, bool dryRun = false) {
        engine::Task<ShowResult> t = ads.ShowVideo(type, std::nullopt, "Level_Next", 0, nullptr, dryRun);
        EXPECT_TRUE(t.IsCompleted());
        return t.IsCompleted() ? t.Result() : ShowResult::Failed;
    }
    size_t MobileShows() { return MobileAds().Log().Count("Show"); }
    // This SDK logs the two kinds under separate names, hence the sum, while the mobile-ads SDK
    // logs a single "Show".
    size_t MediationShows() { return Mediation().Log().Count("ShowRewardedVideo") + Mediation().Log().Count("ShowInterstitial"); }
};

TEST_F(MetaAdsTest, PlacementsAndNamesByModeAndPosition) {
    struct Row {
        const char* source;
        AdsMode mode;
        std::vector<AdPlacement> placements;
    };
    const std::vector<Row> rows = {
        {"RR_AI", AdsMode::RoundRobin, {AdPlacement::RoundRobin, AdPlacement::RoundRobin}},
        {"BF_IA", AdsMode::BackFill, {AdPlacement::BF_Head, AdPlacement::Backfill}},
        {"AL_AI", AdsMode::Alt, {AdPlacement::AL_Head, AdPlacement::Alt}},
        {"MD_IA", AdsMode::Mediation, {AdPlacement::MediationRoot, AdPlacement::MediationSub}},
        {"MD_I_B", AdsMode::Mediation, {AdPlacement::MediationRoot_B}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source);
        // Both adapters are single shared instances, and the placement and chain name written by
        // one row would otherwise still be there in the next.
        ISAds::ResetForTests();
        AdMobAds::ResetForTests();
        MetaAds m(false, r.source, r.mode);
        // Stops the test on a wrong size, as the loop below indexes Adapters() by the expected
        // placements.
        ASSERT_EQ(m.Adapters().size(), r.placements.size());
        for (size_t i = 0; i < r.placements.size(); ++i) {
            const BaseAds& a = *m.Adapters()[i];
            EXPECT_EQ(m.PlacementOf(&a), r.placements[i]);
            EXPECT_EQ(a.lastRequiredAdPlacement, r.placements[i]);
            EXPECT_EQ(a.adsystem, r.source) << "events name the chain";
        }
        Json d = m.GetEventData(AdType::VideoRewarded, AdPlacement::Regular, std::string("x"), nullptr);
        EXPECT_EQ(d["adsystem"], r.source);
        // An event carries two names: adsystem is the whole chain and serving_adsystem the adapter
        // whose turn it is.
        EXPECT_EQ(d["serving_adsystem"], m.currAds()->serving_adsystem);
    }
}

TEST_F(MetaAdsTest, RoundRobinTakesTurnsAndPassesOverANetworkWithNothingLoaded) {
    auto m = Chain("RR_AI", AdsMode::RoundRobin);
    // Mobile ads come first in RR_AI, so the six shows go mobile, mediation, mobile, mediation,
    // mobile, mobile. The sixth is mediation's turn, but its reload never came.
    ASSERT_EQ(ShowNow(*m, AdType::VideoRewarded), ShowResult::Finished);
    EXPECT_EQ(MobileShows(), 1u);
    ASSERT_EQ(ShowNow(*m, AdType::VideoRewarded), ShowResult::Finished);
    EXPECT_EQ(MediationShows(), 1u);
    ASSERT_EQ(ShowNow(*m, AdType::VideoRewarded), ShowResult::Finished);
    EXPECT_EQ(MobileShows(), 2u);
    // The mediation network's turn, with nothing loaded there: the other serves, and the turn
    // passes on from it.
    Mediation().ScriptLoad(SimAdKind::Rewarded, SimLoad::Never());
    ASSERT_EQ(ShowNow(*m, AdType::VideoRewarded), ShowResult::Finished); // mediation shows, reload never comes
    EXPECT_EQ(MediationShows(), 2u);
    ASSERT_EQ(ShowNow(*m, AdType::VideoRewarded), ShowResult::Finished);
    EXPECT_EQ(MobileShows(), 3u);
    ASSERT_EQ(ShowNow(*m, AdType::VideoRewarded), ShowResult::Finished) << "mediation's turn, not loaded: mobile ads";
    EXPECT_EQ(MobileShows(), 4u);
    // Mobile ads, at index 0, served the last show, so the turn moves to 1. Counting from the
    // network that was passed over would have given 0.
    EXPECT_EQ(m->CurrentIndex(), 1u) << "the turn passed on from the mobile-ads network";
    // Regular was asked for, but the event reports the placement the chain gave to its adapter.
    EXPECT_EQ(m->GetEventData(AdType::VideoRewarded, AdPlacement::Regular, std::nullopt, nullptr)["placement"], "RoundRobin");
}

TEST_F(MetaAdsTest, InChainsTheMobileAdsNetworkServesNoInterstitialsAsOnlyRegularIsLoaded) {
    auto m = Chain("RR_AI", AdsMode::RoundRobin);
    // Mobile ads get their turn but have nothing loaded for the RoundRobin placement, so each show
    // moves on to mediation and all three are counted there.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(ShowNow(*m, AdType::VideoInterstitial), ShowResult::Finished);
    EXPECT_EQ(MobileShows(), 0u);
    EXPECT_EQ(Mediation().Log().Count("ShowInterstitial"), 3u);
    EXPECT_TRUE(Logged("AdMob not ready, rotating to next adsystem ISAds"));
}

TEST_F(MetaAdsTest, BackFillAsksTheHeadFirstEveryTimeAndReturnsToIt) {
    // Set as the default so that the head, the mediation network in BF_IA, stays empty through any
    // reload until the test changes it.
    Mediation().SetDefaultLoad(SimAdKind::Rewarded, SimLoad::Never());
    auto m = Chain("BF_IA", AdsMode::BackFill);
    ASSERT_EQ(ShowNow(*m, AdType::VideoRewarded), ShowResult::Finished);
    EXPECT_EQ(MobileShows(), 1u) << "the head had nothing: the back-fill served";
    EXPECT_EQ(m->CurrentIndex(), 0u) << "back to the head";
    Mediation().SetDefaultLoad(SimAdKind::Rewarded, SimLoad::Succeed());
    engine::SimMediationSdk::Shared().Init("k"); // the head's video loads
    ASSERT_EQ(ShowNow(*m, AdType::VideoRewarded), ShowResult::Finished);
    EXPECT_EQ(MediationShows(), 1u);
    // Still 1: the head is asked first again, although the back-fill served the previous show.
    EXPECT_EQ(MobileShows(), 1u);
}

TEST_F(MetaAdsTest, AltIsNotReadyUntilTheHeadAnsweredThenKeepsTheAdapterThatShowedFirst) {
    // Leaves the head without an answer for interstitials alone; its rewarded load still succeeds,
    // which is why readiness differs between the two kinds below.
    MobileAds().ScriptLoad(SimAdKind::Interstitial, SimLoad::Never());
    auto m = Chain("AL_AI", AdsMode::Alt);
    ASSERT_TRUE(m->Adapters()[1]->IsInterstitialAdReadyDontUse()) << "the mediation network has one";
    EXPECT_FALSE(m->IsInterstitialAdReadyDontUse()) << "the head has not answered for interstitials";
    EXPECT_TRUE(m->IsRewardedAdReadyDontUse()) << "it has for rewarded videos";
    // The dry run follows the chain's readiness and fails while the head is silent. The real show
    // that follows goes on to the mediation network and then drops the head, leaving one adapter
    // of two.
    ASSERT_EQ(ShowNow(*m, AdType::VideoInterstitial, true), ShowResult::Failed);
    EXPECT_EQ(m->Adapters().size(), 2u) << "a dry run narrows nothing";
    ASSERT_EQ(ShowNow(*m, AdType::VideoInterstitial), ShowResult::Finished);
    ASSERT_EQ(m->Adapters().size(), 1u);
    EXPECT_EQ(m->currAds()->serving_adsystem, "ISAds");
    EXPECT_EQ(m->GetEventData(AdType::VideoInterstitial, AdPlacement::Regular, std::nullopt, nullptr)["placement"], "Alt");
}

TEST_F(MetaAdsTest, MediationNeverRotates) {
    auto m = Chain("MD_I_B", AdsMode::Mediation);
    ASSERT_EQ(m->Adapters().size(), 1u);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(ShowNow(*m, AdType::VideoRewarded), ShowResult::Finished);
    EXPECT_EQ(m->CurrentIndex(), 0u);
    auto two = Chain("MD_IA", AdsMode::Mediation);
    // Scripted after the chain's Init, so it meets the reload after the first show and the second
    // show finds the head empty. The results are discarded because the point is that mobile ads
    // are not called in either case.
    Mediation().ScriptLoad(SimAdKind::Rewarded, SimLoad::Never());
    for (int i = 0; i < 2; ++i) (void)ShowNow(*two, AdType::VideoRewarded);
    EXPECT_EQ(MobileShows(), 0u) << "only the head serves, ready or not";
}

TEST_F(MetaAdsTest, ADryRunNeverRotates) {
    auto m = Chain("RR_AI", AdsMode::RoundRobin);
    // A dry run reports whether a show would work without calling an SDK. Three real shows would
    // have left the index at 1.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ShowNow(*m, AdType::VideoRewarded, true), ShowResult::Finished);
    EXPECT_EQ(m->CurrentIndex(), 0u);
    EXPECT_EQ(MobileShows() + MediationShows(), 0u);
}

TEST_F(MetaAdsTest, LevelFactsReachEachAdapterWhenItBecomesCurrent) {
    auto m = Chain("RR_AI", AdsMode::RoundRobin);
    m->SetExternalStats(Json{{"level_num", 7}, {"level_name", "json:s1_07"}});
    EXPECT_EQ(m->Adapters()[0]->ExternalStats()["level_num"], 7);
    // The facts go to the current adapter alone, so the second has none until Rotate makes it
    // current and hands them over.
    EXPECT_TRUE(m->Adapters()[1]->ExternalStats().is_null());
    m->Rotate();
    EXPECT_EQ(m->Adapters()[1]->ExternalStats()["level_name"], "json:s1_07");
    EXPECT_EQ(m->GetEventData(AdType::VideoRewarded, AdPlacement::Regular, std::nullopt, nullptr)["level_num"], 7);
}

TEST_F(MetaAdsTest, ANetworkNamedTwiceIsOneSharedAdapter) {
    MetaAds m(false, "RR_AA", AdsMode::RoundRobin);
    ASSERT_EQ(m.Adapters().size(), 2u);
    // Both positions hold the same pointer, so loaded ads and show state are common to the two
    // turns.
    EXPECT_EQ(m.Adapters()[0], m.Adapters()[1]);
    EXPECT_EQ(m.Adapters()[0], AdMobAds::Instance);
}

TEST_F(MetaAdsTest, AnUnknownLetterFailsTheConstruction) {
    // Uses try and catch instead of EXPECT_THROW so that the message can be compared as well. The
    // valid A before the X shows that the error names the offending letter, not the first one.
    try {
        MetaAds m(false, "RR_AX", AdsMode::RoundRobin);
        // Reached only if construction succeeds; without it the test would pass when nothing is
        // thrown.
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unknown AdSystem: X");
    }
}

} // namespace

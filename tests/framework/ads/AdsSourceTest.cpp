// The choice of the ad source: the first-run draw, the per-country allow-lists, the building of
// the source and its replacement during a run.
#include "tests/framework/ads/AdsTestSupport.h"

#include "framework/ads/MetaAds.h"

namespace {

using namespace adstest;
using engine::SimAdKind;
using engine::SimLoad;
using engine::SimShow;
using O = engine::SimShow::Outcome;

// Checks which ad source the facade ends up with and when it may change. Most tests set the prefs,
// conf_, the country and the scripted draws first and then build AdsSystem, because the choice is
// made while the facade is created. A correction goes through the fixture's hook, which records it
// in changes_ and writes it into conf_, so the next Restart sees it. Tests of a running facade
// fire configLoaded_ or set the country instead, then read the current and pending names.
class AdsSourceTest : public AdsFixture {
protected:
    // SetUp marks the draw as done, so this must run before the facade is built.
    void FirstStart() { ZanticPrefs::SetBool(AdsSystem::kSourceDrawnKey, false); }
    // Ends this run's facade and starts a new one, as the next start of the app does.
    AdsSystem& Restart() {
        // The old facade must be gone before MakeAds, which expects AdsSystem::Get() to be null.
        // Prefs, conf_ and changes_ survive, as they would between two starts.
        for (auto& r : objects_)
            if (engine::SceneObject* o = r.Get()) engine::DestroyImmediate(o);
        objects_.clear();
        ISAds::ResetForTests();
        AdMobAds::ResetForTests();
        return MakeAds();
    }
};

TEST_F(AdsSourceTest, TheFirstStartDrawsMobileAdsForOneUserInFiveAndTheNextStartDrawsNothing) {
    struct Row {
        float r;
        const char* source;
    };
    // The limit is inclusive: 0.2 still gives AdMob, while 0.2001 falls to MD_I.
    for (const Row& row : {Row{0.0f, "AdMob"}, Row{0.2f, "AdMob"}, Row{0.2001f, "MD_I"}, Row{1.0f, "MD_I"}}) {
        SCOPED_TRACE(row.r);
        FirstStart();
        changes_.clear();
        draw_ = row.r;
        AdsSystem& ads = Restart();
        EXPECT_EQ(ads.CurrentAdSourceName(), row.source);
        EXPECT_EQ(changes_, (std::vector<std::pair<std::string, std::string>>{{"ads_source", row.source}}));
        EXPECT_TRUE(ZanticPrefs::GetBool(AdsSystem::kSourceDrawnKey, false));
    }
    changes_.clear();
    // A draw of 0 would pick AdMob, so MD_I can only stay if the stored flag stops the draw.
    draw_ = 0.0f;
    conf_.ads_source = std::string("MD_I");
    EXPECT_EQ(Restart().CurrentAdSourceName(), "MD_I") << "no second draw";
    EXPECT_TRUE(changes_.empty());
}

TEST_F(AdsSourceTest, AUsUserOutsideTheAllowListGetsAnEntryOfItWhichTheNextStartKeeps) {
    infra_->CountryCode.SetValue(std::string("US"));
    conf_.ads_source = std::string("MD_I");
    conf_.ads_source_allowed_us = std::string("AdMob|RR_AI");
    conf_.ads_source_allowed_exus = std::string("ISAds");
    // Index 1 of the two entries in "AdMob|RR_AI" is RR_AI; MD_I is not on the list and must be
    // replaced.
    pick_ = 1;
    AdsSystem& ads = MakeAds();
    EXPECT_EQ(ads.CurrentAdSourceName(), "RR_AI");
    EXPECT_NE(dynamic_cast<MetaAds*>(ads.ads()), nullptr);
    EXPECT_EQ(changes_, (std::vector<std::pair<std::string, std::string>>{{"ads_source", "RR_AI"}}));
    changes_.clear();
    // A second pick would now give AdMob. RR_AI stays because the hook wrote it into conf_.
    pick_ = 0;
    EXPECT_EQ(Restart().CurrentAdSourceName(), "RR_AI") << "it is on the list now";
    EXPECT_TRUE(changes_.empty());
}

TEST_F(AdsSourceTest, OtherCountriesUseTheOtherListAndAnEmptyCountryOrListChangesNothing) {
    struct Row {
        std::optional<std::string> country;
        const char* us;
        const char* exus;
        const char* source;
    };
    const std::vector<Row> rows = {
        {std::string("DE"), "AdMob", "ISAds", "ISAds"},
        {std::string("DE"), "AdMob", "", "MD_I"},
        {std::nullopt, "AdMob", "ISAds", "MD_I"},
        {std::string("US"), "", "ISAds", "MD_I"},
        {std::string("US"), "MD_I|AdMob", "ISAds", "MD_I"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.country.value_or("<none>") + " us=" + r.us + " exus=" + r.exus);
        infra_->CountryCode.SetValue(r.country);
        // Set again for each row, since the first row's correction leaves ISAds in conf_.
        conf_.ads_source = std::string("MD_I");
        conf_.ads_source_allowed_us = std::string(r.us);
        conf_.ads_source_allowed_exus = std::string(r.exus);
        EXPECT_EQ(Restart().CurrentAdSourceName(), r.source);
    }
}

TEST_F(AdsSourceTest, AReplacementServesOnlyOnceItHasAnInterstitialAndTheOldSourceServesMeanwhile) {
    MobileAds().SetDefaultShow(SimAdKind::Rewarded, SimShow::Of(O::RewardThenClose));
    Mediation().SetDefaultShow(SimAdKind::Rewarded, SimShow::Of(O::RewardThenClose));
    // The five-second load keeps the replacement pending long enough to test the old source.
    Mediation().ScriptLoad(SimAdKind::Interstitial, SimLoad::Succeed(5));
    AdsSystem& ads = MakeAds();
    ASSERT_EQ(ads.CurrentAdSourceName(), "AdMob");
    conf_.ads_source = std::string("ISAds");
    // The changed field has no effect until this event makes the facade read it.
    configLoaded_.Invoke();
    EXPECT_EQ(ads.PendingAdSourceName(), "ISAds");
    EXPECT_TRUE(Logged("Changing adsystem from AdMob to ISAds due to a change in config"));
    ASSERT_EQ(ads.ShowVideoRewarded("skip_level", 0).Result(), ShowResult::Finished);
    EXPECT_EQ(MobileAds().Log().Count("Show"), 1u) << "served by the old source";
    EXPECT_EQ(ads.CurrentAdSourceName(), "AdMob");
    configLoaded_.Invoke(); // the same name again: nothing new is built
    EXPECT_EQ(Mediation().Log().Count("Init"), 1u);
    Run(5.1);
    EXPECT_EQ(ads.CurrentAdSourceName(), "AdMob") << "the switch happens at the next use";
    // Calling ads() makes the switch. Reading CurrentAdSourceName does not, which is why the check
    // above still sees AdMob after the load.
    ASSERT_NE(ads.ads(), nullptr);
    EXPECT_EQ(ads.CurrentAdSourceName(), "ISAds");
    EXPECT_EQ(ads.PendingAdSourceName(), "");
    EXPECT_TRUE(Logged("Changing adsystem COMPLETE! from AdMob to ISAds"));
    ASSERT_EQ(ads.ShowVideoRewarded("skip_level", 0).Result(), ShowResult::Finished);
    EXPECT_EQ(Mediation().Log().Count("ShowRewardedVideo"), 1u);
}

TEST_F(AdsSourceTest, ACountryChangeReevaluatesTheChoice) {
    conf_.ads_source_allowed_exus = std::string("ISAds");
    AdsSystem& ads = MakeAds();
    ASSERT_EQ(ads.CurrentAdSourceName(), "AdMob");
    // No config event is fired here; the new country value alone must start the replacement.
    infra_->CountryCode.SetValue(std::string("FR"));
    EXPECT_EQ(ads.PendingAdSourceName(), "ISAds");
    EXPECT_TRUE(Logged("due to a change in country"));
}

TEST_F(AdsSourceTest, ASourceOutsideTheTableLeavesTheFacadeWithoutASource) {
    // Both names end in the same message about X, so for RR_AX the error gives only the last part
    // of the name.
    for (const char* name : {"X", "RR_AX"}) {
        SCOPED_TRACE(name);
        conf_.ads_source = std::string(name);
        AdsSystem& ads = Restart();
        EXPECT_EQ(ads.ads(), nullptr);
        EXPECT_TRUE(Logged("AdsSystem: no ad source: Unknown AdSystem: X"));
        EXPECT_FALSE(ads.AllowedToShowAdNow(AdType::VideoRewarded, "skip_level", false));
        EXPECT_TRUE(registered_.empty()) << "not registered";
        // Otherwise the second name could pass on the line logged for the first.
        ClearLogs();
    }
}

TEST_F(AdsSourceTest, AnUnknownNameDuringARunKeepsTheServingSource) {
    AdsSystem& ads = MakeAds();
    conf_.ads_source = std::string("BF_AZ");
    configLoaded_.Invoke();
    EXPECT_EQ(ads.CurrentAdSourceName(), "AdMob");
    // The failed build leaves nothing pending, so a later use cannot switch away from AdMob.
    EXPECT_EQ(ads.PendingAdSourceName(), "");
    EXPECT_TRUE(Logged("Unknown AdSystem: Z"));
}

TEST_F(AdsSourceTest, ASingleNetworkSourceServesTheRegularPlacement) {
    conf_.ads_source = std::string("I");
    AdsSystem& ads = MakeAds();
    ASSERT_EQ(ads.ads(), ISAds::Instance.get());
    EXPECT_EQ(ISAds::Instance->lastRequiredAdPlacement, AdPlacement::Regular);
    EXPECT_EQ(registered_, (std::vector<IGameSystem*>{&ads}));
}

} // namespace

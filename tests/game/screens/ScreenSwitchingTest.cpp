// The screen manager's switching over ui3 and the platform: which panels each moment shows and
// hides, the board's interactivity and the banner orders, on a started game.
#include "tests/game/screens/ScreensFixture.h"

#include "framework/ads/IAdsFacade.h"

#include "engine/ui/Canvas.h"

#include <tuple>

using screenstest::ScreensFixture;
using Solvane::ScreenPlatform;

namespace {

// Records the banner orders; refuses every video.
class BannerLog : public Zantic::Zanlib::NoAdSource {
public:
    void HideBanner() override { orders.push_back("hide"); }
    // Returning true reports the banner as shown. The source is kept in the log, so a test can
    // tell "show:win" from "show:lose".
    bool ShowBanner(const std::string& source) override {
        orders.push_back("show:" + source);
        return true;
    }
    std::vector<std::string> orders;
};

struct SwitchCase {
    const char* ui3;
    ScreenPlatform platform;
};

// Builds the readable suffix of each test, such as "new_big_iphone". Suffixes must be unique
// within the suite and use only letters, digits and underscores.
std::string Name(const ::testing::TestParamInfo<SwitchCase>& info) {
    const char* p = info.param.platform == ScreenPlatform::Device ? "device" : info.param.platform == ScreenPlatform::IPhone ? "iphone" : "editor";
    return std::string(info.param.ui3) + "_" + p;
}

class ScreenSwitching : public ScreensFixture, public ::testing::WithParamInterface<SwitchCase> {
protected:
    // Both "gameplay" and "level_end" are listed, so play and the end screens may each ask for a
    // banner; BannerRules covers a setting with neither.
    void Configure(Solvane::Config& conf) override {
        conf.ui3 = GetParam().ui3;
        conf.intro = false;
        conf.privacy_system = false;
        conf.ads_show_banner_during = "gameplay,level_end";
        conf.rate_level_text = "like";
    }
    // The log goes in once the scene exists, and the platform is set before the first frames are
    // pumped. Orders given during start-up are dropped at the end, so each test compares only the
    // orders it causes itself.
    void SetUp() override {
        ScreensFixture::SetUp();
        Zantic::Zanlib::AdsFacade::Install(&ads_);
        UI().platform = GetParam().platform;
        ASSERT_TRUE(PumpUntil([&] { return Game().LevelIsReady(); })) << "no level";
        Step(2);
        ads_.orders.clear();
    }
    void TearDown() override {
        // The facade holds a pointer to this fixture's member, so it is taken out before the scene
        // is torn down.
        Zantic::Zanlib::AdsFacade::Install(nullptr);
        ScreensFixture::TearDown();
    }
    // A prefix match: "new", "new_big" and "newX" count as new, "old" does not.
    bool IsNew() const { return std::string(GetParam().ui3).rfind("new", 0) == 0; }
    // An exact match, unlike IsNew: "newX" has the new menus but still ends a level on ScoreMenu.
    bool WinIsNew() const { return std::string(GetParam().ui3) == "new" || std::string(GetParam().ui3) == "new_big"; }
    bool Fades() const { return GetParam().platform != ScreenPlatform::Device; }

    BannerLog ads_;
};

TEST_P(ScreenSwitching, SceneStartShowsTheRootAndTheHudOnceTheLevelIsReady) {
    // With the intro off, the level gets ready under the logo, so a ready level alone does not
    // mean the logo is gone. 120 frames are 2 s on the 60-frame clock.
    ASSERT_TRUE(PumpUntil([&] { return !Shown("LogoTransitionCanvas"); }, 120)) << "the logo plays to its end";
    EXPECT_TRUE(Shown("OldUIRoot"));
    EXPECT_TRUE(Shown("GameHudCanvas"));
    for (const char* hidden : {"MenuOverlay", "LogoTransitionCanvas", "IntroCanvas", "PGItemChooserCanvas", "RateLevelCanvas", "MainMenu", "RecordCanvas"})
        EXPECT_FALSE(Shown(hidden)) << hidden;
    EXPECT_TRUE(Game().IsInteractive());
}

TEST_P(ScreenSwitching, MenuEntryAndBackToPlay) {
    UI().DoSettingFromGameHud();
    EXPECT_EQ(Shown("NewLevelSetsCanvas"), IsNew());
    EXPECT_EQ(Shown("MainMenu"), !IsNew());
    EXPECT_FALSE(Shown("GameHudCanvas"));
    // The overlay needs both a fading platform and a ui3 other than "new_big": "new" on IPhone
    // shows it, "new_big" on IPhone and "new" on Device do not.
    EXPECT_EQ(Shown("MenuOverlay"), Fades() && std::string(GetParam().ui3) != "new_big");
    EXPECT_FALSE(Game().IsInteractive());
    EXPECT_EQ(ads_.orders, (std::vector<std::string>{"hide"}));

    ads_.orders.clear();
    // The same call leads back to play for every ui3, including "old", where MainMenu was the
    // panel opened.
    UI().NewLevelSetsClosed();
    Step(30);  // the overlay's fade out
    EXPECT_TRUE(Shown("GameHudCanvas"));
    EXPECT_FALSE(Shown("MainMenu"));
    EXPECT_FALSE(Shown("LevelsMenu_scroll"));
    EXPECT_FALSE(Shown("NewLevelSetsCanvas"));
    EXPECT_FALSE(Shown("MenuOverlay"));
    EXPECT_TRUE(Game().IsInteractive());
    // The whole list is compared, so a second show or a stray hide would fail as well.
    EXPECT_EQ(ads_.orders, (std::vector<std::string>{"show:menu"}));
}

TEST_P(ScreenSwitching, TheOlderMenusLeaveTheCurrentListsAloneWhenTheyClose) {
    // Opened by hand so that each has something to lose: CloseMenues takes the two lists down only
    // for the new menus, but the rating prompt in every case.
    UI().ShowPanel("NewLevelSetsCanvas");
    UI().ShowPanel("NewLevelsCanvas");
    UI().ShowPanel("RateLevelCanvas");
    UI().CloseMenues();
    EXPECT_EQ(Shown("NewLevelSetsCanvas"), !IsNew());
    EXPECT_EQ(Shown("NewLevelsCanvas"), !IsNew());
    EXPECT_FALSE(Shown("RateLevelCanvas"));
}

TEST_P(ScreenSwitching, LevelWonShowsTheGenerationsWinScreenAndTheRatingPromptLater) {
    UI().ShowWinScreen();
    EXPECT_EQ(Shown("NewWinCanvas"), WinIsNew());
    EXPECT_EQ(Shown("ScoreMenu"), !WinIsNew());
    EXPECT_FALSE(Shown("GameHudCanvas"));
    EXPECT_EQ(ads_.orders, (std::vector<std::string>{"show:win"}));
    // The prompt fades in: after 1.2 s with the current win screen, at once otherwise (its panel
    // is up from the start of the fade, at no alpha).
    auto alpha = [&] { return UI().RateLevelCanvas.Get()->GetComponent<engine::ui::CanvasGroup>()->alpha; };
    // Six frames are 0.1 s: well inside the 1.2 s wait, yet enough for an immediate fade to have
    // left zero.
    Step(6);
    EXPECT_TRUE(Shown("RateLevelCanvas"));
    if (WinIsNew()) {
        EXPECT_EQ(alpha(), 0.0f);
    } else {
        EXPECT_GT(alpha(), 0.0f);
    }
    // 6 + 72 frames make 1.3 s, just past the 1.2 s wait, so the delayed fade has begun but need
    // not be finished.
    Step(72);
    EXPECT_TRUE(Shown("RateLevelCanvas"));
    EXPECT_GT(alpha(), 0.0f);
}

// No branch on the parameter here: NewLoseCanvas serves "old" as well as the new values.
TEST_P(ScreenSwitching, LevelLostShowsTheLoseScreenForEveryGeneration) {
    UI().ShowLoseScreen();
    EXPECT_TRUE(Shown("NewLoseCanvas"));
    EXPECT_FALSE(Shown("GameHudCanvas"));
    EXPECT_EQ(ads_.orders, (std::vector<std::string>{"show:lose"}));
}

TEST_P(ScreenSwitching, AHudRefreshOnAVisibleHudKeepsItAndAHideOnAHiddenOneDoesNothing) {
    ASSERT_TRUE(Shown("GameHudCanvas"));
    UI().GameHudActive(true);
    EXPECT_TRUE(Shown("GameHudCanvas"));
    UI().GameHudActive(false);
    // The repeated hide meets a HUD that is already down and must leave it so.
    UI().GameHudActive(false);
    EXPECT_FALSE(Shown("GameHudCanvas"));
}

// Nine of the twelve pairs. Each ui3 runs on Device, where nothing fades, and on at least one
// platform that does fade, so both sides of the overlay rule are met wherever they differ.
INSTANTIATE_TEST_SUITE_P(Ui3ByPlatform, ScreenSwitching,
                         ::testing::Values(SwitchCase{"new", ScreenPlatform::Device}, SwitchCase{"new", ScreenPlatform::IPhone},
                                           SwitchCase{"new", ScreenPlatform::Editor}, SwitchCase{"new_big", ScreenPlatform::Device},
                                           SwitchCase{"new_big", ScreenPlatform::IPhone}, SwitchCase{"newX", ScreenPlatform::Device},
                                           SwitchCase{"newX", ScreenPlatform::IPhone}, SwitchCase{"old", ScreenPlatform::Device},
                                           SwitchCase{"old", ScreenPlatform::Editor}),
                         Name);

// Banners: without "level_end" both end screens hide it; without "gameplay" play never shows it.
class BannerRules : public ScreensFixture {
protected:
    void Configure(Solvane::Config& conf) override {
        conf.ui3 = "new";
        conf.intro = false;
        conf.privacy_system = false;
        // Contains neither "gameplay" nor "level_end", the two entries the other suite relies on.
        conf.ads_show_banner_during = "menu_only";
    }
};

TEST_F(BannerRules, WithoutItsPlaceInTheSettingNoScreenShowsTheBanner) {
    BannerLog ads;
    Zantic::Zanlib::AdsFacade::Install(&ads);
    ASSERT_TRUE(PumpUntil([&] { return Game().LevelIsReady(); }));
    // Drops whatever start-up ordered, leaving just the three calls below to be counted.
    ads.orders.clear();
    UI().ShowWinScreen();
    UI().ShowLoseScreen();
    UI().DoGameHudFromMenu(true);
    // Three calls, two orders: the win and lose screens each hide the banner, and the return to
    // play adds nothing.
    EXPECT_EQ(ads.orders, (std::vector<std::string>{"hide", "hide"}));
    Zantic::Zanlib::AdsFacade::Install(nullptr);
}

} // namespace

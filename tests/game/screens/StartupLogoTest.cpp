// The start-up opens on the logo: it fades (the logo, then the panel) while the manager's other
// start steps run, and its end starts the intro, once; the privacy notice's close before that
// end does not start the game behind the logo. With the intro off the game starts at once under
// the fading logo; Enter or a click on the logo ends it and taps the intro.
#include "tests/game/screens/ScreensFixture.h"

#include "game/screens/StartupScreens.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIInput.h"

using screenstest::ScreensFixture;

namespace {

class StartupLogo : public ScreensFixture {
protected:
    void Configure(Solvane::Config& conf) override {
        conf.intro = intro_;
        conf.privacy_system = false;
    }
    Solvane::LogoTransitionCanvas& Logo() { return *UI().LogoTransitionCanvas.Get()->GetComponent<Solvane::LogoTransitionCanvas>(); }
    float LogoAlpha() { return Logo().Logo->color.a; }
    float PanelAlpha() { return UI().LogoTransitionCanvas.Get()->GetComponent<engine::ui::CanvasGroup>()->alpha; }

    bool intro_ = true;
};

TEST_F(StartupLogo, TheLogoFadesThenTheIntroStartsOnce) {
    Step();
    ASSERT_TRUE(Shown("LogoTransitionCanvas"));
    EXPECT_TRUE(Logo().IsPlaying());
    EXPECT_FALSE(Shown("IntroCanvas")) << "the intro waits for the logo";
    EXPECT_FALSE(Shown("GameHudCanvas"));
    EXPECT_FALSE(Game().IsIntroScene());
    // Sampled on the manual clock: the logo fades over its 1 s, then the panel over 0.2 s.
    const struct {
        int frame;                  // since the first
        float logoMin, logoMax;     // the logo's alpha
        float panelMin, panelMax;   // the panel's
        bool shown, intro;
    } samples[] = {
        {30, 0.05f, 0.95f, 1, 1, true, false},   // 0.5 s: the logo half way
        {63, 0, 0.05f, 0.3f, 1, true, false},    // 1.05 s: the logo gone, the panel fading
        {80, 0, 0.05f, 0, 0.05f, false, true},   // 1.35 s: the panel gone, the intro up
    };
    int at = 1;
    for (const auto& s : samples) {
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        Step(s.frame - at);
        at = s.frame;
        EXPECT_GE(LogoAlpha(), s.logoMin - 1e-3f);
        EXPECT_LE(LogoAlpha(), s.logoMax + 1e-3f);
        EXPECT_GE(PanelAlpha(), s.panelMin - 1e-3f);
        EXPECT_LE(PanelAlpha(), s.panelMax + 1e-3f);
        EXPECT_EQ(Shown("LogoTransitionCanvas"), s.shown);
        EXPECT_EQ(Shown("IntroCanvas"), s.intro);
    }
    EXPECT_FALSE(Logo().IsPlaying());
    ASSERT_TRUE(PumpUntil([&] { return Game().IsIntroScene(); }, 300)) << "the intro level loads behind the intro";
    // The game waits for the tap: no level of the map starts behind the intro.
    Step(120);
    EXPECT_TRUE(Shown("IntroCanvas"));
    EXPECT_FALSE(Game().LevelIsReady() && !Game().IsIntroScene());
    EXPECT_FALSE(Shown("GameHudCanvas"));
}

// Enter on the logo means "start", and so does a click anywhere on it (through the event
// system): the logo ends at once and the intro it leads to takes the press.
enum class Press { Enter, Click };

class StartupLogoPress : public StartupLogo, public ::testing::WithParamInterface<Press> {
protected:
    void SetUp() override {
        engine::ui::UIInput::Clear();
        StartupLogo::SetUp();
    }
    void TearDown() override {
        StartupLogo::TearDown();
        engine::ui::UIInput::Clear();
    }
    // The press, then a frame for the event system to deliver a click.
    void PressStart() {
        if (GetParam() == Press::Enter) {
            EXPECT_TRUE(UI().HandleKey('\n'));
            return;
        }
        ASSERT_TRUE(Logo().SkipButton.Get()) << "the logo has no button to skip it";
        const engine::ui::UIRect whole = engine::ui::RectOf(Logo().SkipButton->Owner())->Resolve().WorldBounds();
        engine::ui::UIInput::Tap(whole.min + engine::Vec2{whole.Width() * 0.8f, whole.Height() * 0.3f});  // off the logo itself
        Step();
    }
};

TEST_P(StartupLogoPress, APressOnTheLogoEndsItAndTapsTheIntro) {
    Step(5);
    ASSERT_TRUE(Logo().IsPlaying());
    PressStart();
    EXPECT_FALSE(Shown("LogoTransitionCanvas"));
    EXPECT_FALSE(Logo().IsPlaying());
    EXPECT_TRUE(Shown("IntroCanvas"));
    ASSERT_TRUE(PumpUntil([&] { return Game().LevelIsReady() && !Game().IsIntroScene(); }, 600)) << "the tap starts the game";
    EXPECT_FALSE(Shown("IntroCanvas"));
    EXPECT_FALSE(Shown("LogoTransitionCanvas")) << "the killed sequence does not bring the logo back";
    EXPECT_EQ(LevelNum(), 1);
}

INSTANTIATE_TEST_SUITE_P(EnterOrClick, StartupLogoPress, ::testing::Values(Press::Enter, Press::Click),
                         [](const ::testing::TestParamInfo<Press>& p) { return p.param == Press::Enter ? "Enter" : "Click"; });

class StartupLogoNoIntro : public StartupLogo {
protected:
    StartupLogoNoIntro() { intro_ = false; }
};

TEST_F(StartupLogoNoIntro, WithoutTheIntroTheGameStartsUnderTheLogo) {
    Step();
    EXPECT_TRUE(Shown("LogoTransitionCanvas"));
    ASSERT_TRUE(PumpUntil([&] { return Game().LevelIsReady(); }, 600));
    ASSERT_TRUE(PumpUntil([&] { return !Shown("LogoTransitionCanvas"); }, 120));
    EXPECT_FALSE(Shown("IntroCanvas"));
    EXPECT_FALSE(Game().IsIntroScene());
    Step(2);
    EXPECT_TRUE(Shown("GameHudCanvas"));
}

} // namespace

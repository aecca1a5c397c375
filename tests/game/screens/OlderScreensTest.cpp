// The older screen generations on the manual clock, with taps through the event system: a win
// with an old `ui3` shows the score panel, whose buttons go on, retry or open the main menu; the
// second generation's menus remember one step back; its win window's buttons; the reset
// confirmation; the button that forgets its turn.
#include "tests/game/screens/ScreensFixture.h"

#include "game/flow/LevelLoader.h"
#include "game/screens/older/MenuBaseCanvas.h"
#include "game/screens/older/OlderWinScreens.h"
#include "game/menus/OlderLevelLists.h"

#include "game/look/LevelView.h"

#include "framework/state/ZanticPrefs.h"

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIRenderer.h"

#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIInput.h"

#include <cstdlib>
#include <filesystem>

using screenstest::ScreensFixture;

namespace {

class OlderScreens : public ScreensFixture {
protected:
    void Configure(Solvane::Config& conf) override {
        conf.ui3 = "old";
        conf.intro = false;
        conf.privacy_system = false;
        conf.rate_level_text = "none";
    }
    void SetUp() override {
        engine::ui::UIInput::Clear();
        ScreensFixture::SetUp();
        ASSERT_TRUE(PumpUntil([&] { return Game().LevelIsReady(); })) << "no level";
        ASSERT_TRUE(PumpUntil([&] { return !UI().LogoPlays(); }, 120)) << "the logo over the start never ended";
        Step(2);
    }
    void TearDown() override {
        engine::TweenManager::Instance().KillAll();
        ScreensFixture::TearDown();
        engine::ui::UIInput::Clear();
    }
    template <typename C> C& Screen(const char* panel) { return *UI().RequirePanel(panel).GetComponent<C>(); }
    // A tap at the centre of the button, then frames for the event system and what follows.
    void Tap(const engine::Ref<engine::ui::Button>& b, int frames = 3) {
        ASSERT_TRUE(b.Get());
        ASSERT_TRUE(b->Owner().ActiveInHierarchy()) << b->Owner().Name() << " is not shown";
        engine::ui::UIInput::Tap(engine::ui::RectOf(b->Owner())->Resolve().WorldBounds().Center());
        Step(frames);
    }
    // Wins the level in play by its stored solution and waits for the score panel.
    void WinToScoreMenu() {
        ASSERT_TRUE(UI().Solve());
        ASSERT_TRUE(PumpUntil([&] { return Shown("ScoreMenu"); }, 900)) << UI().ActivePanels();
        Step(30);  // its entrance
    }
    static engine::Color ColorOf(const engine::Ref<engine::ui::Image>& i) { return i->color; }
};

TEST_F(OlderScreens, AWinShowsTheScorePanelWithTheLitStarsAndTheLevel) {
    WinToScoreMenu();
    EXPECT_FALSE(Shown("NewWinCanvas"));
    EXPECT_FALSE(Shown("GameHudCanvas"));
    auto& score = Screen<Solvane::ScoreMenu>("ScoreMenu");
    EXPECT_EQ(score.Title->text, "Level 1");
    const int lit = Game().GetStarsCount();
    const engine::Ref<engine::ui::Image>* stars[] = {&score.Star1, &score.Star2, &score.Star3};
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(ColorOf(*stars[k - 1]), lit >= k ? score.GoodColor : score.BadColor) << k;
    // Every count of lit stars colours its stars and no more.
    for (int s = 0; s <= 3; ++s) {
        score.UpdateScore(s);
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(ColorOf(*stars[k - 1]), s >= k ? score.GoodColor : score.BadColor) << s << " " << k;
    }
}

// The score panel's three buttons, each from a fresh win of level 1.
struct ButtonCase {
    const char* name;
    engine::Ref<engine::ui::Button> Solvane::WinMenu::*button;
    int level;          // the level in play afterwards
    bool hud;           // back to play with the HUD
    const char* shown;  // a panel shown afterwards (or null)
};

class ScoreButtons : public OlderScreens, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ScoreButtons, EachButtonLeavesThePanelForItsPlace) {
    const ButtonCase& c = GetParam();
    WinToScoreMenu();
    auto& menu = Screen<Solvane::WinMenu>("ScoreMenu");
    Tap(menu.*c.button);
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0 && (!c.hud || Game().LevelIsReady()); }));
    Step(5);
    EXPECT_FALSE(Shown("ScoreMenu"));
    EXPECT_EQ(LevelNum(), c.level);
    EXPECT_EQ(Shown("GameHudCanvas"), c.hud);
    EXPECT_EQ(Game().IsInteractive(), c.hud);
    if (c.shown) {
        EXPECT_TRUE(Shown(c.shown)) << UI().ActivePanels();
    }
    EXPECT_FALSE(Shown("NewLevelSetsCanvas"));  // the older generation's menu, not the current list
}

INSTANTIATE_TEST_SUITE_P(Old, ScoreButtons,
                         ::testing::Values(ButtonCase{"next", &Solvane::WinMenu::NextButton, 2, true, nullptr},
                                           ButtonCase{"retry", &Solvane::WinMenu::RetryButton, 1, true, nullptr},
                                           ButtonCase{"menu", &Solvane::WinMenu::MenuButton, 1, false, "MainMenu"}),
                         [](const ::testing::TestParamInfo<ButtonCase>& p) { return std::string(p.param.name); });

// A tap while the next level loads is not a second move.
TEST_F(OlderScreens, TheScorePanelMovesOnOnceForTwoQuickTaps) {
    WinToScoreMenu();
    auto& menu = Screen<Solvane::WinMenu>("ScoreMenu");
    engine::Task<void> first = menu.NextLevel();
    engine::Task<void> second = menu.NextLevel();
    EXPECT_TRUE(second.IsCompleted());
    ASSERT_TRUE(Await(first));
    ASSERT_TRUE(PumpUntil([&] { return Game().LevelIsReady(); }));
    EXPECT_EQ(LevelNum(), 2);
}

// Enter is the score panel's main action (Next), as for the current win screen; autoplay presses it.
TEST_F(OlderScreens, EnterMovesTheScorePanelOnAndAutoplayPressesIt) {
    WinToScoreMenu();
    EXPECT_TRUE(UI().HandleKey('\n'));
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0 && Game().LevelIsReady() && LevelNum() == 2; }));
    Step(3);
    EXPECT_FALSE(Shown("ScoreMenu"));
    UI().autoplay = true;  // it presses the end screens' main actions (its solving starts with a level's ready)
    ASSERT_TRUE(UI().Solve());
    ASSERT_TRUE(PumpUntil([&] { return LevelNum() == 3; }, 2400)) << "autoplay stopped at the score panel: " << UI().ActivePanels();
}

// One step back: a menu opened from another returns to it on Close, not on Close(true), and
// forgets where it came from either way; settings open only when set.
TEST_F(OlderScreens, SecondGenerationMenusRememberOneStepBack) {
    auto& home = Screen<Solvane::HomeCanvas>("NewUI_HomeCanvas");
    auto& pause = Screen<Solvane::InGameCanvas>("NewUI_InGameCanvas");
    struct Case {
        bool closeAll;
        bool homeAfter;
    };
    for (Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.closeAll ? "close all" : "close");
        home.ShowEffect();
        home.OpenAnother(&pause.Owner());
        EXPECT_FALSE(Shown("NewUI_HomeCanvas"));
        EXPECT_TRUE(Shown("NewUI_InGameCanvas"));
        EXPECT_EQ(pause.SourceCanvas.Get(), &home.Owner());
        pause.Close(c.closeAll);
        EXPECT_FALSE(Shown("NewUI_InGameCanvas"));
        EXPECT_EQ(Shown("NewUI_HomeCanvas"), c.homeAfter);
        EXPECT_EQ(pause.SourceCanvas.Get(), nullptr);
        home.HideEffect();
    }
    home.ShowEffect();
    home.OpenSettings();  // none set: nothing changes
    EXPECT_TRUE(Shown("NewUI_HomeCanvas"));
    home.SettingsCanvas = engine::Ref<engine::SceneObject>(&pause.Owner());
    home.OpenSettings();
    EXPECT_TRUE(Shown("NewUI_InGameCanvas"));
    EXPECT_FALSE(Shown("NewUI_HomeCanvas"));
    // Shown directly (no source), Close only hides it.
    pause.Close();
    EXPECT_TRUE(Shown("NewUI_HomeCanvas"));
    pause.ShowEffect();
    pause.Close();
    EXPECT_FALSE(Shown("NewUI_InGameCanvas"));
}

// A panel with its own way back, opened from a menu: shown and told which menu opened it.
class ReturningPanel : public engine::Component, public Solvane::IMenuPanel {
public:
    engine::SceneObject* source = nullptr;
    void OpenedFrom(engine::SceneObject& s) override { source = &s; }
};

TEST_F(OlderScreens, APanelWithItsOwnWayBackLearnsWhichMenuOpenedIt) {
    auto& pause = Screen<Solvane::InGameCanvas>("NewUI_InGameCanvas");
    engine::SceneObject& other = engine::SceneObject::Create("Other");
    other.SetActive(false);
    auto& returning = other.AddComponent<ReturningPanel>();
    pause.ShowEffect();
    pause.OpenAnother(&other);
    EXPECT_TRUE(other.ActiveSelf());
    EXPECT_FALSE(Shown("NewUI_InGameCanvas"));
    EXPECT_EQ(returning.source, &pause.Owner());
    pause.ShowEffect();
    pause.OpenAnother(nullptr);  // a panel missing from the scene: the menu hides, nothing else
    EXPECT_FALSE(Shown("NewUI_InGameCanvas"));
}

TEST_F(OlderScreens, TheInGameMenuGoesBackToPlayOrToTheOlderLevelGrid) {
    UI().DoSettingFromGameHud();
    EXPECT_FALSE(Game().IsInteractive());
    // The oldest main menu the entry opened sits over the pause menu: this one is reached
    // through its own buttons, so the main menu goes first.
    UI().CloseMainMenu();
    auto& pause = Screen<Solvane::InGameCanvas>("NewUI_InGameCanvas");
    pause.ShowEffect();
    Step(30);
    Tap(pause.LevelsButton);
    EXPECT_TRUE(Shown("NewUI_LevelsCanvas"));
    EXPECT_FALSE(Shown("NewUI_InGameCanvas"));
    UI().HidePanel("NewUI_LevelsCanvas");
    pause.ShowEffect();
    Step(30);
    Tap(pause.BackButton);
    EXPECT_FALSE(Shown("NewUI_InGameCanvas"));
    EXPECT_FALSE(Shown("MainMenu"));
    EXPECT_TRUE(Shown("GameHudCanvas"));
    EXPECT_TRUE(Game().IsInteractive());
}

// The older level grid's Back returns to whichever menu opened it (the pause menu, the win
// window), and only hides the grid when it was shown directly; a second Back has nowhere to go.
TEST_F(OlderScreens, TheOlderLevelGridsBackReturnsToTheMenuThatOpenedIt) {
    UI().CloseMainMenu();
    auto& grid = Screen<Solvane::LevelsCanvas>("NewUI_LevelsCanvas");
    struct Opener {
        const char* panel;
        engine::Ref<engine::ui::Button> levels;  // its button to the grid
    };
    const Opener openers[] = {
        {"NewUI_InGameCanvas", Screen<Solvane::InGameCanvas>("NewUI_InGameCanvas").LevelsButton},
        {"NewUI_WinCanvas", Screen<Solvane::WinCanvas>("NewUI_WinCanvas").LevelsButton},
    };
    for (const Opener& o : openers) {
        SCOPED_TRACE(o.panel);
        Screen<Solvane::MenuBaseCanvas>(o.panel).ShowEffect();
        Step(30);  // its entrance
        Tap(o.levels);
        ASSERT_TRUE(Shown("NewUI_LevelsCanvas"));
        EXPECT_FALSE(Shown(o.panel));
        EXPECT_EQ(grid.SourceCanvas.Get(), &UI().RequirePanel(o.panel));
        Tap(grid.BackButton);
        EXPECT_FALSE(Shown("NewUI_LevelsCanvas"));
        EXPECT_TRUE(Shown(o.panel)) << UI().ActivePanels();
        EXPECT_EQ(grid.SourceCanvas.Get(), nullptr);
        Screen<Solvane::MenuBaseCanvas>(o.panel).HideEffect();
    }
    // Shown directly: Back only hides it, and shows no menu that opened it before.
    UI().RequirePanel("NewUI_LevelsCanvas").SetActive(true);
    Step(3);
    Tap(grid.BackButton);
    EXPECT_FALSE(Shown("NewUI_LevelsCanvas"));
    for (const Opener& o : openers) EXPECT_FALSE(Shown(o.panel)) << o.panel;
}

// The second generation's win window: its stars' on and off objects for every count, its title,
// and where each button leads.
TEST_F(OlderScreens, TheSecondGenerationWinWindowShowsItsStarsAndItsButtonsLead) {
    auto& win = Screen<Solvane::WinCanvas>("NewUI_WinCanvas");
    const engine::Ref<engine::SceneObject>* on[] = {&win.Star1On, &win.Star2On, &win.Star3On};
    const engine::Ref<engine::SceneObject>* off[] = {&win.Star1Off, &win.Star2Off, &win.Star3Off};
    for (int s = 0; s <= 3; ++s) {
        win.UpdateScore(s);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ((*on[k - 1])->ActiveSelf(), s >= k) << s << " " << k;
            EXPECT_EQ((*off[k - 1])->ActiveSelf(), s < k) << s << " " << k;
        }
    }
    EXPECT_EQ(win.Title->text, "LEVEL 1 COMPLETE!");

    ASSERT_TRUE(UI().Solve());
    ASSERT_TRUE(PumpUntil([&] { return Shown("ScoreMenu"); }, 900));
    UI().HidePanel("ScoreMenu");
    win.ShowEffect();
    Step(30);
    Tap(win.StayButton);  // stays on the won board, back to play
    EXPECT_FALSE(Shown("NewUI_WinCanvas"));
    EXPECT_TRUE(Shown("GameHudCanvas"));
    EXPECT_TRUE(Game().IsInteractive());
    EXPECT_EQ(LevelNum(), 1);

    win.ShowEffect();
    Step(30);
    Tap(win.LevelsButton);
    EXPECT_TRUE(Shown("NewUI_LevelsCanvas"));
    EXPECT_FALSE(Shown("NewUI_WinCanvas"));
    UI().HidePanel("NewUI_LevelsCanvas");

    win.ShowEffect();
    Step(30);
    Tap(win.ContinueButton);
    EXPECT_FALSE(Shown("NewUI_WinCanvas"));
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0 && Game().LevelIsReady() && LevelNum() == 2; }));
    Step(3);
    EXPECT_TRUE(Shown("GameHudCanvas"));
    EXPECT_TRUE(Game().IsInteractive());
}

// The home menu's reset asks first: cancel keeps the saved game, OK wipes it and starts over.
TEST_F(OlderScreens, TheResetConfirmationWipesOnlyOnOk) {
    auto& home = Screen<Solvane::HomeCanvas>("NewUI_HomeCanvas");
    home.ShowEffect();
    Step(30);
    Tap(home.ResetButton);
    engine::SceneObject* confirm = home.RestartMenu.Get();
    ASSERT_TRUE(confirm && confirm->ActiveSelf());
    auto& restart = *confirm->GetComponent<Solvane::RestartMenu>();
    Zantic::Zanlib::ZanticPrefs::SetInt("Level", 7);
    Tap(restart.CancelButton);
    EXPECT_FALSE(confirm->ActiveSelf());
    EXPECT_EQ(Zantic::Zanlib::ZanticPrefs::GetInt("Level", 0), 7);
    Tap(home.ResetButton);
    Tap(restart.OkButton);
    EXPECT_EQ(Zantic::Zanlib::ZanticPrefs::GetInt("Level", 0), -1);
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0 && Game().LevelIsReady(); }));
}

TEST_F(OlderScreens, AStupidButtonForgetsItsTurnWhenHidden) {
    engine::SceneObject& b = engine::SceneObject::Create("Button");
    b.AddComponent<Solvane::StupidButton>();
    b.GetTransform().SetLocalEulerAngles({0, 0, 30});
    b.SetActive(false);
    EXPECT_EQ(b.GetTransform().Rotation(), engine::Quat::Identity());
}

// Each older screen drawn by the real offscreen renderer over the level: it covers its part of
// the frame. With SOLVANE_SCREENS_DIR set each picture is written there (docs/screens holds them).
TEST_F(OlderScreens, EachOlderScreenIsDrawnOverTheLevel) {
    auto made = engine::Renderer::CreateOffscreen(540, 960);
    ASSERT_TRUE(made.renderer) << made.error;
    engine::ui::UIRenderer ui(*made.renderer);
    auto frame = [&](bool withUI) {
        Solvane::RenderLevelScene(*made.renderer, engine::World::Current());
        if (withUI) ui.Draw(engine::World::Current());
        return made.renderer->ReadPixels();
    };
    auto picture = [&](const char* name, int x, int y) {
        Step(40);
        const engine::Image bare = frame(false), shot = frame(true);
        const size_t at = (size_t(y) * size_t(shot.width) + size_t(x)) * 4;
        EXPECT_FALSE(std::equal(bare.rgba.begin() + long(at), bare.rgba.begin() + long(at) + 3, shot.rgba.begin() + long(at)))
            << name << " did not draw at " << x << "," << y;
        if (const char* dir = std::getenv("SOLVANE_SCREENS_DIR"); dir && *dir) {
            std::filesystem::create_directories(dir);
            EXPECT_TRUE(engine::SavePng(shot, (std::filesystem::path(dir) / (std::string(name) + ".png")).string()).ok);
        }
    };
    UI().HidePanel("GameHudCanvas");
    UI().ShowPanel("ScoreMenu");
    picture("score_menu_old", 270, 300);
    UI().HidePanel("ScoreMenu");
    UI().ShowPanel("NewUI_WinCanvas");
    picture("win_window_old", 270, 300);
    UI().HidePanel("NewUI_WinCanvas");
    UI().ShowPanel("NewUI_InGameCanvas");
    picture("in_game_menu_old", 270, 400);
    UI().HidePanel("NewUI_InGameCanvas");
    auto& home = Screen<Solvane::HomeCanvas>("NewUI_HomeCanvas");
    home.ShowEffect();
    picture("home_old", 270, 300);
    home.RestartMenu->SetActive(true);
    picture("reset_confirm_old", 270, 480);
}

} // namespace

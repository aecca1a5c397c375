// The level-set list, the level grid and their windows over the real controller: tiles filled
// from the map (layouts, names, locks, numerals, progress and stars), the unlock flows with a
// scripted reward (refused, earned, asked twice while waiting), the grid's tiles and taps, the
// sandbox entry locked and unlocked, and the completed window after the menu entry.
#include "tests/game/menus/MenuFixture.h"
#include "tests/window/MenuWindowPoints.h"

#include "engine/core/SceneLoader.h"
#include "engine/platform/AssetsFolder.h"

#include <cmath>

namespace screenstest {
namespace {

using Solvane::Game;

// These tests drive the menus through taps on a running game and then read back both what the
// panels show and what the game holds. The usual path is to prepare stars, locks or the scripted
// video answer, open the list, tap a set's tile, and go on to its grid or, for a locked set, its
// unlock window. Game state is prepared before the menu opens, so the tiles are filled from it.
// Taps can start work that ends some frames later, so frames are run with Step, Settle or
// PumpUntil before such results are checked.
class LevelMenusTest : public MenuFixture {};

TEST(ProgressFill, ASetWithoutLevelsFillsNothingAndNeverNaN) {
    struct Case {
        int a, b;
        float fill;
    };
    // A total of zero gives 0 whatever the count, since 0/0 would be NaN and 3/0 infinite.
    // Otherwise the quotient is clamped to 0..1: 5 of 2 fills 1, and -1 of 2 fills 0.
    for (const Case& c : {Case{0, 0, 0}, Case{3, 0, 0}, Case{1, 3, 1.0f / 3}, Case{2, 2, 1}, Case{5, 2, 1}, Case{-1, 2, 0}}) {
        const float f = Solvane::ProgressFill(c.a, c.b);
        EXPECT_FALSE(std::isnan(f)) << c.a << "/" << c.b;
        EXPECT_FLOAT_EQ(f, c.fill) << c.a << "/" << c.b;
    }
    EXPECT_EQ(Solvane::ProgressText(3, 12), "3/12");
}

TEST_F(LevelMenusTest, EachSetHasATileWithItsLayoutNameLockNumeralAndProgress) {
    OpenMenu();
    ASSERT_TRUE(Shown(menus_->NewLevelSetsCanvas));
    EXPECT_EQ(ActivePanel(), "NewLevelSetsCanvas");
    auto& list = *List().GetComponent<Solvane::NewLevelSetsCanvas>();
    // This stops the test on a wrong count, because the loop below indexes three tiles.
    ASSERT_EQ(list.uiItems.size(), 3u);

    struct Row {
        bool v1;               // the layout without a subtitle
        std::string name;
        std::string subtitle;
        bool locked;
        std::string numeral;   // shown only when not locked
        bool circle;           // the active set
        std::string levels;    // unlocked / all
        float fill;
        std::string stars;     // collected / all
    };
    // The star totals are three for each level, so 3, 2 and 1 levels give 9, 6 and 3. The second
    // set has no name of its own and its tile falls back to "Levels"; its subtitle is what selects
    // the other layout.
    const Row rows[] = {
        {true, "Alpha", "", false, "I", true, "1/3", 1.0f / 3, "0/9"},
        {false, "Levels", "Second steps", true, "", false, "0/2", 0, "0/6"},
        {true, "Gamma", "", true, "", false, "0/1", 0, "0/3"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Row& r = rows[i];
        Solvane::NewLevelSetUI& t = SetTile(i);
        EXPECT_TRUE(Shown(t.Owner().GetScene() ? &t.Owner() : nullptr));
        EXPECT_EQ(t.V1->ActiveSelf(), r.v1);
        EXPECT_EQ(t.V2->ActiveSelf(), !r.v1);
        // Both layouts carry their own name and progress texts, and both are filled even though
        // one of them is hidden.
        EXPECT_EQ(TextOf(t.LevelSetNameA), r.name);
        EXPECT_EQ(TextOf(t.LevelSetNameB), r.name);
        EXPECT_EQ(TextOf(t.LevelSetSubtitle), r.subtitle);
        EXPECT_EQ(t.LockImage->ActiveSelf(), r.locked);
        // The lock and the numeral exclude each other. A locked tile's numeral text is not
        // checked, as it is hidden.
        EXPECT_EQ(t.LevelSetNumText->Owner().ActiveSelf(), !r.locked);
        if (!r.locked) {
            EXPECT_EQ(TextOf(t.LevelSetNumText), r.numeral);
        }
        EXPECT_EQ(t.Circle->ActiveSelf(), r.circle);
        EXPECT_EQ(TextOf(t.LevelProgressTextA), r.levels);
        EXPECT_EQ(TextOf(t.LevelProgressTextB), r.levels);
        EXPECT_FLOAT_EQ(t.LevelProgressImage->fillAmount, r.fill);
        EXPECT_EQ(TextOf(t.StarsProgressText), r.stars);
    }
}

TEST_F(LevelMenusTest, TheFirstSetOpensItsGridAtOnceWithLocksStarsAndTheActiveCircle) {
    // Two stars on level 1 and an unlocked level 2 without stars give three different tiles:
    // played, open and locked. They also give the totals below, 2/3 levels and 2 of 3 x 3 stars.
    Stars().SetLevelStars(1, Set(1), 2);
    Game().UnlockLevel(2, Set(1));
    OpenMenu();
    Tap(SetTile(0).Owner());
    ASSERT_TRUE(Shown(menus_->NewLevelsCanvas));
    EXPECT_FALSE(Shown(menus_->NewLockedLevelSetCanvas));
    EXPECT_TRUE(Shown(menus_->NewLevelSetsCanvas));  // the list stays under the grid
    auto& grid = *Grid().GetComponent<Solvane::NewLevelsCanvas>();
    EXPECT_EQ(TextOf(grid.LevelSetText), "Alpha");
    EXPECT_EQ(TextOf(grid.LevelSetNumText), "I");
    EXPECT_EQ(TextOf(grid.LevelProgressText), "2/3");
    EXPECT_EQ(TextOf(grid.StarsProgressText), "2/9");
    ASSERT_EQ(grid.uiLevels.size(), 3u);

    struct Tile {
        std::string text;
        bool lock;
        std::vector<std::string> stars;  // sprites; empty: hidden
        bool circle;
    };
    const Tile tiles[] = {
        {"1", false, {"star_full", "star_full", "star_empty"}, true},
        {"2", false, {"star_empty", "star_empty", "star_empty"}, false},
        {"", true, {}, false},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Solvane::LevelWithStarsNew& t = LevelTile(i);
        // Levels count from 1 while tiles are indexed from 0.
        EXPECT_EQ(t.level, i + 1);
        EXPECT_EQ(TextOf(t.Text), tiles[i].text);
        EXPECT_EQ(t.LockImage->ActiveSelf(), tiles[i].lock);
        EXPECT_EQ(t.circleEffect->ActiveSelf(), tiles[i].circle);
        const engine::Ref<engine::ui::Image>* s[] = {&t.Star1, &t.Star2, &t.Star3};
        for (int k = 0; k < 3; ++k) {
            // An open level with no stars still shows three empty ones; only a locked level hides
            // them.
            EXPECT_EQ((*s[k])->Owner().ActiveSelf(), !tiles[i].stars.empty());
            if (!tiles[i].stars.empty()) {
                EXPECT_EQ((*s[k])->sprite, tiles[i].stars[size_t(k)]);
            }
        }
    }
}

TEST_F(LevelMenusTest, ALockedTileIgnoresTapsAndAnUnlockedOneLoadsItsLevelAndHandsTheBoardBack) {
    Game().UnlockLevel(2, Set(1));
    OpenMenu();
    Tap(SetTile(0).Owner());
    ASSERT_TRUE(Shown(menus_->NewLevelsCanvas));
    // An open menu takes the board's input away; loading a level from the grid has to give it
    // back, as checked at the end.
    EXPECT_FALSE(Game().IsInteractive());

    Tap(LevelTile(2).Owner());
    // The frames give a load started by mistake time to show before the level number is read.
    Step(10);
    EXPECT_EQ(LevelNum(), 1);
    EXPECT_TRUE(Shown(menus_->NewLevelsCanvas));

    Tap(LevelTile(1).Owner());
    // The load runs over several frames. Having no transitions pending is also the state before
    // the tap, so the level number is needed as well to prove that the load took place.
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0 && LevelNum() == 2; }));
    Step(3);
    EXPECT_EQ(Loader().LevelNameNoCollapse(), "json:level_002");
    EXPECT_FALSE(Shown(menus_->NewLevelsCanvas));
    EXPECT_FALSE(Shown(menus_->NewLevelSetsCanvas));
    EXPECT_EQ(ActivePanel(), "");
    EXPECT_TRUE(Game().IsInteractive());
    EXPECT_TRUE(Shown(menus_->GameHudCanvas));  // back to play with the HUD
}

TEST_F(LevelMenusTest, ALockedSetWhoseWindowClosesWithoutAVideoStaysLockedAndNoGridOpens) {
    // The scripted video now ends without a reward; this has to be set before the watch button is
    // tapped.
    system_.reward = false;
    OpenMenu();
    Tap(SetTile(1).Owner());
    ASSERT_TRUE(Shown(menus_->NewLockedLevelSetCanvas));
    auto& window = *SetUnlock().GetComponent<Solvane::NewUnlockLevelSetCanvas>();
    // The title is the numeral in brackets, a space and the set's own name. With no name the space
    // stays, and the "Levels" of the list's tile is not used here.
    EXPECT_EQ(TextOf(window.TitleText), "(II) ");  // the set has no name of its own

    Tap(window.WatchButton);
    Settle();
    EXPECT_EQ(Calls("Game_Rewarded(unlock_level_set)"), 1u);
    EXPECT_TRUE(Shown(menus_->NewLockedLevelSetCanvas));  // an unearned video leaves it open
    EXPECT_TRUE(Game::IsLevelSetLocked(Set(2)));

    Tap(window.CloseButton);
    Settle();
    EXPECT_FALSE(Shown(menus_->NewLockedLevelSetCanvas));
    EXPECT_FALSE(Shown(menus_->NewLevelsCanvas));
    EXPECT_TRUE(Shown(menus_->NewLevelSetsCanvas));
    EXPECT_TRUE(Game::IsLevelSetLocked(Set(2)));
    EXPECT_TRUE(SetTile(1).LockImage->ActiveSelf());
}

TEST_F(LevelMenusTest, AnEarnedVideoUnlocksTheSetRefreshesTheListAndOpensItsGrid) {
    OpenMenu();
    Tap(SetTile(2).Owner());
    ASSERT_TRUE(Shown(menus_->NewLockedLevelSetCanvas));
    auto& window = *SetUnlock().GetComponent<Solvane::NewUnlockLevelSetCanvas>();
    EXPECT_EQ(TextOf(window.TitleText), "(III) Gamma");
    // No answer is scripted in this test, so the fixture's default applies, which is an earned
    // reward.
    Tap(window.WatchButton);
    Settle();
    EXPECT_FALSE(Shown(menus_->NewLockedLevelSetCanvas));
    EXPECT_FALSE(Game::IsLevelSetLocked(Set(3)));
    EXPECT_FALSE(SetTile(2).LockImage->ActiveSelf());
    // The tile was filled while the set was locked, so the numeral shows that the list was
    // refreshed by the unlock without being reopened.
    EXPECT_EQ(TextOf(SetTile(2).LevelSetNumText), "III");
    ASSERT_TRUE(Shown(menus_->NewLevelsCanvas));
    auto& grid = *Grid().GetComponent<Solvane::NewLevelsCanvas>();
    EXPECT_EQ(grid.levelSet.Num, 3);
    EXPECT_EQ(TextOf(grid.LevelSetText), "Gamma");
    // A shorter set than the last grid shown hides the surplus tiles.
    EXPECT_TRUE(LevelTile(0).Owner().ActiveSelf());
    for (size_t i = 1; i < grid.uiLevels.size(); ++i) EXPECT_FALSE(grid.uiLevels[i]->Owner().ActiveSelf()) << i;
    EXPECT_FALSE(LevelTile(0).circleEffect->ActiveSelf());  // the active level is in another set
}

TEST_F(LevelMenusTest, TheWatchButtonTakesNoSecondTapWhileItsVideoIsAskedFor) {
    // With a pending reward in place the video request stays open until the test completes it
    // below, which holds the window in its waiting state.
    system_.pendingReward.emplace();
    OpenMenu();
    Tap(SetTile(1).Owner());
    auto& window = *SetUnlock().GetComponent<Solvane::NewUnlockLevelSetCanvas>();
    Tap(window.WatchButton);
    Tap(window.WatchButton);
    // A direct call does not pass through the button, so switching the button off is not enough:
    // WatchAd itself has to refuse while a request is open.
    window.WatchAd();  // from code as well
    EXPECT_EQ(Calls("Game_Rewarded(unlock_level_set)"), 1u);
    EXPECT_FALSE(window.WatchButton->interactable);
    (void)system_.pendingReward->TrySetResult(true);
    // The code waiting for the reward goes on in these frames: it unlocks the set and opens the
    // grid.
    Settle();
    EXPECT_FALSE(Game::IsLevelSetLocked(Set(2)));
    EXPECT_TRUE(Shown(menus_->NewLevelsCanvas));
    // The same window serves every locked set, so a button left switched off would block the next
    // unlock.
    EXPECT_TRUE(window.WatchButton->interactable);
}

TEST_F(LevelMenusTest, TheSandboxEntryUnlocksByVideoOrEntersAtOnceAndTheListCloses) {
    // An entry into the sandbox ends with the HUD over the board; the menu entry hid it.
    OpenMenu();
    EXPECT_FALSE(Shown(menus_->GameHudCanvas));
    auto& list = *List().GetComponent<Solvane::NewLevelSetsCanvas>();
    EXPECT_TRUE(list.SandboxRoot->ActiveSelf());  // playground is on
    EXPECT_TRUE(list.SandboxLockedImage->ActiveSelf());
    EXPECT_FALSE(list.SandboxUnlockedImage->ActiveSelf());
    EXPECT_EQ(TextOf(list.SandboxStarsText), "0/30");

    // Locked, closed without a video: the list stays.
    Tap(list.SandboxButton);
    ASSERT_TRUE(Shown(menus_->NewLockedSandboxCanvas));
    auto& window = *SandboxUnlock().GetComponent<Solvane::NewUnlockSandboxCanvas>();
    EXPECT_EQ(TextOf(window.SandboxStarsText), "0/30");
    Tap(window.CloseButton);
    Settle();
    EXPECT_FALSE(Shown(menus_->NewLockedSandboxCanvas));
    EXPECT_TRUE(Shown(menus_->NewLevelSetsCanvas));
    EXPECT_FALSE(Game().SandboxUnlocked());
    EXPECT_FALSE(Shown(menus_->GameHudCanvas));

    // Earned: unlocked, entered, the list closes and play goes on.
    Tap(list.SandboxButton);
    // The window reference from the first opening is still good, because the same panel is shown
    // again.
    Tap(window.WatchButton);
    Settle();
    // One request over both visits: closing the window earlier asked for no video.
    EXPECT_EQ(Calls("Game_Rewarded(unlock_sandbox)"), 1u);
    EXPECT_TRUE(Game().SandboxUnlocked());
    EXPECT_TRUE(Shown(menus_->GameHudCanvas));
    EXPECT_FALSE(Shown(menus_->NewLevelSetsCanvas));
    EXPECT_TRUE(Game().IsInteractive());

    // Unlocked: no window at all.
    OpenMenu();
    // The HUD is hidden again by the menu entry, so seeing it after the tap below proves that the
    // sandbox was entered.
    EXPECT_FALSE(Shown(menus_->GameHudCanvas));
    EXPECT_FALSE(list.SandboxLockedImage->ActiveSelf());
    EXPECT_TRUE(list.SandboxUnlockedImage->ActiveSelf());
    EXPECT_FALSE(list.SandboxStarsProgress->ActiveSelf());
    Tap(list.SandboxButton);
    Settle();
    EXPECT_FALSE(Shown(menus_->NewLockedSandboxCanvas));
    EXPECT_TRUE(Shown(menus_->GameHudCanvas));
    EXPECT_FALSE(Shown(menus_->NewLevelSetsCanvas));
}

TEST_F(LevelMenusTest, TheCompletedWindowFollowsTheMenuEntryAfterHalfASecondAndLeavesTheListOpen) {
    menus_->ShowLevelSetCompleted();
    // The list opens first and alone; the completed window waits for its delay.
    Step();
    EXPECT_TRUE(Shown(menus_->NewLevelSetsCanvas));
    EXPECT_FALSE(Shown(menus_->LevelSetCompletedCanvas));
    EXPECT_FALSE(Game().IsInteractive());
    // With the single step above this makes 25 frames, about 0.42 s, still short of the half
    // second, which is 30 frames.
    Step(24);  // 0.4 s
    EXPECT_FALSE(Shown(menus_->LevelSetCompletedCanvas));
    // The limit is kept small so that a window coming much too late fails as well.
    ASSERT_TRUE(PumpUntil([&] { return Shown(menus_->LevelSetCompletedCanvas); }, 12));
    EXPECT_EQ(ActivePanel(), "LevelSetCompletedCanvas");
    auto& window = *menus_->LevelSetCompletedCanvas->GetComponent<Solvane::NewLevelSetCompletedCanvas>();
    Tap(window.ContinueButton);
    Settle();
    EXPECT_FALSE(Shown(menus_->LevelSetCompletedCanvas));
    // Continue closes only its own window; play resumes when the list is closed too.
    EXPECT_TRUE(Shown(menus_->NewLevelSetsCanvas));
    // The list's close goes back to play.
    Tap(List().GetComponent<Solvane::NewLevelSetsCanvas>()->CloseButton);
    Settle();
    EXPECT_FALSE(Shown(menus_->NewLevelSetsCanvas));
    EXPECT_TRUE(Game().IsInteractive());
}

} // namespace
} // namespace screenstest

namespace screenstest {
namespace {

// The window test clicks these points: each must be the centre of its button here.
TEST_F(LevelMenusTest, TheWindowTestsPointsAreTheButtonsCentres) {
    using windowtest::WindowPoint;
    // Canvas y grows upwards and the window's y downwards, so y is flipped over the height of 960:
    // a centre at 900 is 60 from the top. Two units of difference are allowed on each axis.
    auto expectAt = [](const engine::SceneObject& o, WindowPoint p, const char* what) {
        const engine::Vec2 c = CentreOf(o);
        EXPECT_NEAR(c.x, float(p.x), 2) << what;
        EXPECT_NEAR(960 - c.y, float(p.y), 2) << what;
    };
    ASSERT_TRUE(Shown(menus_->GameHudCanvas));
    // The menu button is measured before the menu opens, because the menu entry hides the HUD.
    expectAt(*menus_->GameHudCanvas->FindChild("MenuBtn"), windowtest::kMenuButton, "menu button");
    OpenMenu();
    auto& list = *List().GetComponent<Solvane::NewLevelSetsCanvas>();
    expectAt(SetTile(0).Owner(), windowtest::kFirstSetTile, "first set");
    expectAt(list.SettingsButton->Owner(), windowtest::kSettingsButton, "settings");
    expectAt(list.CloseButton->Owner(), windowtest::kListClose, "list close");
    Tap(SetTile(0).Owner());
    expectAt(LevelTile(0).Owner(), windowtest::kFirstLevelTile, "first level");
    // The settings panel is switched on directly over the open grid, then given two frames before
    // its rows are measured.
    menus_->NewSettingsCanvas->SetActive(true);
    Step(2);
    expectAt(*menus_->NewSettingsCanvas->FindChild("Panel/Bloom"), windowtest::kBloomRow, "bloom row");
    expectAt(*menus_->NewSettingsCanvas->FindChild("Panel/CloseButton"), windowtest::kSettingsDone, "settings done");
}

} // namespace
} // namespace screenstest

// The screens' layouts taken together, at the window's size and at a shorter, wider one: in each
// moment of play (the level with every HUD button its settings can show, the level-set list, a
// set's grid, the settings window, the win screen under its rating prompt) the buttons of the screen on top never overlap one another, and
// a press at the centre of each lands on that button and on nothing drawn over it.
#include "tests/game/menus/MenuFixture.h"

#include "engine/ui/EventSystem.h"

namespace screenstest {
namespace {

struct WindowSize {
    int width, height;
};

class LayoutOverlapTest : public MenuFixture, public ::testing::WithParamInterface<WindowSize> {
protected:
    void Configure(Solvane::Config& conf) override {
        MenuFixture::Configure(conf);
        // Every button the HUD can show over a level at once.
        conf.playground = true;
        conf.edit_level2 = true;
        conf.sandbox_gamehud_btn = true;
        conf.music_gamehud_btn = true;
        conf.ads_show_interstitial = false;  // the rate-us button shows
    }
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        engine::ui::UIScreen::SetSize(GetParam().width, GetParam().height);
        Step(2);
    }

    // The shown, clickable buttons under the panels.
    static std::vector<engine::ui::Button*> ButtonsOf(std::initializer_list<engine::SceneObject*> panels) {
        std::vector<engine::ui::Button*> out;
        std::vector<engine::SceneObject*> todo(panels);
        while (!todo.empty()) {
            engine::SceneObject* o = todo.back();
            todo.pop_back();
            if (!o->ActiveInHierarchy()) continue;
            if (auto* b = o->GetComponent<engine::ui::Button>(); b && b->IsInteractable()) out.push_back(b);
            for (engine::SceneObject* child : o->Children()) todo.push_back(child);
        }
        return out;
    }
    static bool IsUnder(const engine::SceneObject* o, const engine::SceneObject& root) {
        for (; o; o = o->Parent())
            if (o == &root) return true;
        return false;
    }
    // Checks the buttons of the screens on top: apart, and each one the first hit at its centre.
    void CheckTop(engine::SceneObject& panel, size_t atLeast, engine::SceneObject* alsoOnTop = nullptr) {
        const std::vector<engine::ui::Button*> buttons =
            alsoOnTop ? ButtonsOf({&panel, alsoOnTop}) : ButtonsOf({&panel});
        EXPECT_GE(buttons.size(), atLeast) << panel.Name();
        for (size_t i = 0; i < buttons.size(); ++i) {
            const engine::SceneObject& a = buttons[i]->Owner();
            const auto ra = engine::ui::RectOf(a)->Resolve().WorldBounds();
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                const engine::SceneObject& b = buttons[j]->Owner();
                if (IsUnder(&a, b) || IsUnder(&b, a)) continue;
                const auto rb = engine::ui::RectOf(b)->Resolve().WorldBounds();
                const engine::ui::UIRect both = engine::ui::UIRect::Intersect(ra, rb);
                const bool apart = both.Width() <= 0 || both.Height() <= 0;
                EXPECT_TRUE(apart) << a.Name() << " overlaps " << b.Name() << " in " << panel.Name();
            }
            const std::vector<engine::ui::UIHit> hits = engine::ui::RaycastUI(engine::World::Current(), ra.Center());
            ASSERT_FALSE(hits.empty()) << a.Name();
            EXPECT_TRUE(IsUnder(&hits.front().graphic->Owner(), a))
                << a.Name() << " of " << panel.Name() << " is covered by " << hits.front().graphic->Owner().Name();
        }
    }
};

TEST_P(LayoutOverlapTest, TheButtonsOfTheScreenOnTopAreApartAndReachable) {
    // The level: the HUD with its menu, restart, rate-us, music, edit and sandbox buttons, and skip.
    menus_->ShowSkipLevel(true, false);
    Step(2);
    {
        SCOPED_TRACE("play");
        ASSERT_TRUE(Shown(menus_->GameHudCanvas));
        CheckTop(Panel(menus_->GameHudCanvas), 7);
    }
    // The HUD's menu button: the list alone (the HUD goes).
    Tap(Panel(menus_->GameHudCanvas).FindChild("MenuBtn")->GetComponent<engine::ui::Button>()->Owner());
    Settle();
    {
        SCOPED_TRACE("level-set list");
        ASSERT_TRUE(Shown(menus_->NewLevelSetsCanvas));
        EXPECT_FALSE(Shown(menus_->GameHudCanvas));
        CheckTop(List(), 4);
    }
    Tap(SetTile(0).Owner());
    Settle();
    {
        SCOPED_TRACE("level grid");
        ASSERT_TRUE(Shown(menus_->NewLevelsCanvas));
        CheckTop(Grid(), 2);
    }
    Tap(Grid().GetComponent<Solvane::NewLevelsCanvas>()->CloseButton);
    Settle();
    Tap(List().GetComponent<Solvane::NewLevelSetsCanvas>()->SettingsButton);
    Settle();
    {
        SCOPED_TRACE("settings");
        ASSERT_TRUE(Shown(menus_->NewSettingsCanvas));
        CheckTop(Panel(menus_->NewSettingsCanvas), 2);
    }
}

// The win screen's buttons once they are in, with the rating prompt that fades in over its
// lower part on tall windows (a wider one never shows it): continue and replay, or the
// doubled-stars offer with its refusal and replay.
TEST_P(LayoutOverlapTest, TheWinScreensButtonsStayReachableUnderTheRatingPrompt) {
    const bool prompted = float(GetParam().height) / float(GetParam().width) >= 1.7f;
    menus_->CloseMenues();
    menus_->ShowWinScreen();
    engine::SceneObject& win = Panel(menus_->NewWinCanvas);
    engine::SceneObject& rating = Panel(menus_->RateLevelCanvas);
    engine::SceneObject* buttons = win.FindChild("Buttons");
    ASSERT_TRUE(buttons);
    ASSERT_TRUE(PumpUntil([&] { return Shown(buttons); }, 600)) << "the buttons never came";
    Settle(120);
    ASSERT_EQ(Shown(&rating), prompted);
    engine::SceneObject* onTop = prompted ? &rating : nullptr;
    const size_t promptButtons = prompted ? 2 : 0;  // like, dislike
    {
        SCOPED_TRACE("continue");
        CheckTop(win, 2 + promptButtons, onTop);  // continue, replay
    }
    buttons->FindChild("ContiuneButton")->SetActive(false);
    buttons->FindChild("TwoXButton")->SetActive(true);
    buttons->FindChild("NoThanksButton")->SetActive(true);
    Step(2);
    {
        SCOPED_TRACE("doubled stars");
        CheckTop(win, 3 + promptButtons, onTop);  // doubled stars, no thanks, replay
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutOverlapTest, ::testing::Values(WindowSize{540, 960}, WindowSize{600, 800}),
                         [](const ::testing::TestParamInfo<WindowSize>& size) {
                             return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

} // namespace
} // namespace screenstest

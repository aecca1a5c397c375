// Each menu screen drawn by the real offscreen renderer over the level in play: the screen
// covers its part of the frame (its pixels differ from the level alone). With
// SOLVANE_SCREENS_DIR set, each picture is also written there (docs/screens holds them).
#include "tests/game/menus/MenuFixture.h"

#include "game/menus/RatingScreens.h"
#include "game/screens/StartupScreens.h"
#include "game/look/LevelView.h"

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIRenderer.h"

#include <cstdlib>
#include <filesystem>

namespace screenstest {
namespace {

class ScreenPicturesTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        auto made = engine::Renderer::CreateOffscreen(540, 960);
        ASSERT_TRUE(made.renderer) << made.error;
        renderer_ = std::move(made.renderer);
        ui_ = std::make_unique<engine::ui::UIRenderer>(*renderer_);
    }
    void TearDown() override {
        ui_.reset();
        renderer_.reset();
        MenuFixture::TearDown();
    }
    engine::Image Frame(bool withUI) {
        Solvane::RenderLevelScene(*renderer_, engine::World::Current());
        if (withUI) ui_->Draw(engine::World::Current());
        return renderer_->ReadPixels();
    }
    // Settles the screen, draws it, checks that it covers the frame at `probe` (window pixels,
    // y down) and writes it as <name>.png when asked.
    void Picture(const std::string& name, engine::Vec2 probe) {
        Settle(40);
        const engine::Image bare = Frame(false);
        const engine::Image shot = Frame(true);
        ASSERT_EQ(shot.width, 540);
        const size_t at = (size_t(probe.y) * size_t(shot.width) + size_t(probe.x)) * 4;
        const bool differs = std::equal(bare.rgba.begin() + long(at), bare.rgba.begin() + long(at) + 3, shot.rgba.begin() + long(at)) == false;
        EXPECT_TRUE(differs) << name << " did not draw at " << probe.x << "," << probe.y;
        if (const char* dir = std::getenv("SOLVANE_SCREENS_DIR"); dir && *dir) {
            std::filesystem::create_directories(dir);
            EXPECT_TRUE(engine::SavePng(shot, (std::filesystem::path(dir) / (name + ".png")).string()).ok);
        }
    }
    std::unique_ptr<engine::Renderer> renderer_;
    std::unique_ptr<engine::ui::UIRenderer> ui_;
};

// The logo over everything (drawn at full strength, as its first frame shows it) and the HUD over
// the level.
TEST_F(ScreenPicturesTest, TheLogoAndTheHudAreDrawn) {
    engine::SceneObject& logo = *menus_->LogoTransitionCanvas.Get();
    ASSERT_TRUE(PumpUntil([&] { return !logo.ActiveSelf(); }, 120)) << "the logo plays at the start and goes";
    logo.SetActive(true);
    logo.GetComponent<engine::ui::CanvasGroup>()->alpha = 1;
    logo.GetComponent<Solvane::LogoTransitionCanvas>()->Logo->color.a = 1;
    Picture("logo", {270, 440});
    logo.SetActive(false);
    ASSERT_TRUE(Shown(menus_->GameHudCanvas));
    Picture("hud", {60, 55});
    // The precision hint waits at no width: nothing of it is drawn until a precision touch.
    const engine::Image bare = Frame(false), shot = Frame(true);
    const engine::Vec2 hint = CentreOf(*menus_->GameHudCanvas->FindChild("PrecisionText"));
    int drawn = 0;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -150; dx <= 150; ++dx)
            drawn += bare.At(int(hint.x) + dx, 960 - int(hint.y) + dy) == shot.At(int(hint.x) + dx, 960 - int(hint.y) + dy) ? 0 : 1;
    EXPECT_EQ(drawn, 0) << "pixels of the hidden precision hint";
}

TEST_F(ScreenPicturesTest, EachMenuScreenIsDrawnOverTheLevel) {
    Stars().SetLevelStars(1, Set(1), 3);
    Game().UnlockLevel(2, Set(1));
    Stars().SetLevelStars(2, Set(1), 1);
    OpenMenu();
    Picture("level_sets", {270, 200});

    Tap(SetTile(0).Owner());
    Picture("levels", {120, 275});

    menus_->NewLevelsCanvas->SetActive(false);
    Tap(SetTile(1).Owner());
    Picture("unlock_level_set", {270, 480});
    SetUnlock().GetComponent<Solvane::NewUnlockLevelSetCanvas>()->Close(false);
    Settle();

    Tap(List().GetComponent<Solvane::NewLevelSetsCanvas>()->SandboxButton);
    Picture("unlock_sandbox", {270, 480});
    SandboxUnlock().GetComponent<Solvane::NewUnlockSandboxCanvas>()->Close(false);
    Settle();

    menus_->LevelSetCompletedCanvas->SetActive(true);
    Picture("level_set_completed", {270, 480});
    menus_->LevelSetCompletedCanvas->SetActive(false);

    Tap(List().GetComponent<Solvane::NewLevelSetsCanvas>()->SettingsButton);
    Picture("settings", {270, 330});
    menus_->CloseMenues();
    menus_->NewSettingsCanvas->SetActive(false);

    menus_->RateLevelCanvas->SetActive(true);
    Picture("rate_level", {270, 892});
    menus_->RateLevelCanvas->SetActive(false);

    menus_->RatingDialogCanvas->SetActive(true);
    auto& dialog = *menus_->RatingDialogCanvas->GetComponent<Solvane::RatingDialogCanvas>();
    dialog.StarsBegin(4);
    dialog.StarsEnd(4);
    Picture("rating_dialog", {270, 480});
    menus_->RatingDialogCanvas->SetActive(false);

    menus_->ShowLevelsScreen();
    Picture("levels_list", {270, 200});
    menus_->LevelsMenu_scroll->SetActive(false);

    menus_->NewUI_LevelsCanvas->SetActive(true);
    Picture("levels_grid_old", {150, 300});
    menus_->NewUI_LevelsCanvas->SetActive(false);

    menus_->MainMenu->SetActive(true);
    Picture("main_menu_old", {270, 260});
}

} // namespace
} // namespace screenstest

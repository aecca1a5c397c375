// The screen manager's panels: one per name, reached by name, placeholders for screens without a
// layout, and the active set written to the log.
#include "tests/game/screens/ScreensFixture.h"

#include <filesystem>

using screenstest::ScreensFixture;

TEST_F(ScreensFixture, EveryPanelNameHasAPanelReachedByItsName) {
    for (std::string_view name : Solvane::UIManager::PanelNames()) {
        engine::SceneObject* panel = UI().Panel(name);
        ASSERT_NE(panel, nullptr) << name;
        EXPECT_EQ(panel->Name(), std::string(name));
    }
    EXPECT_EQ(UI().Panel("NoSuchPanel"), nullptr);
    EXPECT_THROW((void)UI().RequirePanel("NoSuchPanel"), Solvane::ScreenError);
    EXPECT_FALSE(UI().SetPanel("NoSuchPanel", nullptr));
    EXPECT_NE(UI().BusyCanvas.Get(), nullptr);  // the window layer's, handed over
    EXPECT_NE(UI().PrivacyNoticeCanvas.Get(), nullptr);
    EXPECT_EQ(&Solvane::ScreenManager::Current(), static_cast<Solvane::IScreenManager*>(&UI()));
}

// Every layout file shipped for a panel loads as that panel (the menus' component types are
// registered before the builder runs); only names without a file are placeholders.
TEST_F(ScreensFixture, EveryShippedLayoutLoadsAsItsPanel) {
    int shipped = 0;
    for (std::string_view name : Solvane::UIManager::PanelNames()) {
        const bool hasFile = std::filesystem::is_regular_file(Solvane::ScreenLayoutPath(std::string(name)));
        bool placeholder = false;
        for (const auto& c : UI().Panel(name)->Components()) placeholder = placeholder || c->TypeName() == "PlaceholderPanel";
        EXPECT_EQ(placeholder, !hasFile) << name;
        shipped += hasFile ? 1 : 0;
    }
    EXPECT_GE(shipped, 17);  // the start-up's, the HUD, win and lose, and the menus'
    for (const char* menu : {"NewLevelSetsCanvas", "NewLevelsCanvas", "NewSettingsCanvas", "RatingDialogCanvas", "MainMenu"})
        EXPECT_TRUE(std::filesystem::is_regular_file(Solvane::ScreenLayoutPath(menu))) << menu;
}

TEST_F(ScreensFixture, ShowAndHideByNameAndTheActiveSetIsListedInOrder) {
    UI().ShowPanel("NewLoseCanvas");
    UI().ShowPanel("GameHudCanvas");
    EXPECT_TRUE(Shown("NewLoseCanvas"));
    const std::string active = UI().ActivePanels();
    EXPECT_LT(active.find("GameHudCanvas"), active.find("NewLoseCanvas")) << active;
    UI().HidePanel("NewLoseCanvas");
    EXPECT_FALSE(Shown("NewLoseCanvas"));
    EXPECT_EQ(UI().ActivePanels().find("NewLoseCanvas"), std::string::npos);
}

// The no-ads offer is asked for on the way to the next level; a panel without its window (a
// layout that lost it) must decline the offer, not throw into that move. The shipped offer itself
// is tested with the sandbox's screens.
TEST_F(ScreensFixture, TheNoAdsOfferWithoutItsWindowIsDeclined) {
    ASSERT_NE(UI().Panel("RVNoAdsCanvas"), nullptr);
    for (auto* window : UI().Panel("RVNoAdsCanvas")->GetComponents<Zantic::Zanlib::ZWindow>()) engine::DestroyImmediate(window);
    ASSERT_EQ(UI().Panel("RVNoAdsCanvas")->GetComponent<Zantic::Zanlib::ZWindow>(), nullptr);
    engine::Task<bool> offer = UI().ShowRVNoAdsCanvas();
    ASSERT_TRUE(offer.IsCompleted());
    EXPECT_FALSE(offer.Result());
}

// MenuScreens.h: the menus' part of the screen manager: the level-set list, the level grid, the
// unlock windows, the level-set completed window, the settings window, the level rating prompt
// and the older level lists, with the moves between them.
//
// One scene object holds a reference to each of these panels (set by its layout file) and runs
// the manager's operations that switch them: a level-set tile opens the set's grid (through its
// unlock window when the set is locked), a level tile loads the level and hands the board back to
// play, the sandbox tile unlocks and enters the sandbox, the settings button awaits the settings
// window, and the end of a level set opens the list and then the completed window. The way back
// to play is the installed screen manager's DoGameHudFromMenu(true) (ScreenManager::Current()).
//
// Fire-and-forget operations catch and log their failures at their own boundary, so a failed
// load never ends anywhere but in the log; the panels already switched stay as they are. The
// manager keeps no record of which panel is up: the panels' active flags are the state.
// A scene singleton (MenuScreens::Instance). Main thread.
#pragma once

#include "framework/base/Singleton.h"
#include "framework/state/LevelMapManager.h"

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Button;
}

namespace Solvane {

class MenuScreens : public Zantic::Zanlib::Singleton<MenuScreens> {
public:
    // ---- Panels (scene references) ----
    engine::Ref<engine::SceneObject> NewLevelSetsCanvas;       // the level-set list
    engine::Ref<engine::SceneObject> NewLevelsCanvas;          // the level grid of one set
    engine::Ref<engine::SceneObject> NewLockedLevelSetCanvas;  // unlock window of a locked set
    engine::Ref<engine::SceneObject> NewLockedSandboxCanvas;   // unlock window of the sandbox
    engine::Ref<engine::SceneObject> LevelSetCompletedCanvas;  // the level-set completed window
    engine::Ref<engine::SceneObject> NewSettingsCanvas;        // the settings window
    engine::Ref<engine::SceneObject> RateLevelCanvas;          // the rate-this-level prompt
    engine::Ref<engine::SceneObject> MainMenu;                 // the oldest main menu (MenuActions)
    engine::Ref<engine::SceneObject> LevelsMenu_scroll;        // the oldest scrolling level list
    engine::Ref<engine::SceneObject> NewUI_LevelsCanvas;       // the second-generation level grid
    engine::Ref<engine::SceneObject> RatingDialogCanvas;       // the app rating dialog

    // Loads each menu panel from its layout file under assets/ui (inactive, as roots of the
    // active scene, or under `parent`) and the object "MenuScreens" that holds them; returns its
    // manager. Throws SceneError for a layout that does not load.
    static MenuScreens& BuildPanels(engine::SceneObject* parent = nullptr);
    // The layout files it loads, by panel name.
    static const std::vector<std::string>& PanelNames();

    // ---- Menu entry and exit ----
    // The menu entry's panels: the level-set list when ui3 begins with "new", else the main
    // menu; the board stops taking touches. (The HUD and the banner are the manager's.)
    void OpenMenuPanels();
    // Hides the rating prompt, the list and grid (ui3 "new..."), the main menu and the scrolling list.
    void CloseMenuPanels();
    // The level-set list closed: back to play.
    void NewLevelSetsClosed();

    // ---- Level choice ----
    // Closes the menus, loads the level and hands the board back to play (not awaitable).
    void LoadLevel(int levelNum, Zantic::Zanlib::LevelSetID levelSet);
    // The level-set tile: the set's grid, through its unlock window when it is locked.
    void NewLevelSetClicked(Zantic::Zanlib::LevelSetID levelSet);
    // The awaitable forms (tests and the manager's forwarding).
    engine::Task<bool> LoadLevelAsync(int levelNum, Zantic::Zanlib::LevelSetID levelSet);
    engine::Task<bool> NewLevelSetClickedAsync(Zantic::Zanlib::LevelSetID levelSet);
    // The old level lists' entry: shows the scrolling list with fresh tiles.
    void ShowLevelsScreen();

    // ---- Sandbox ----
    // Whether the sandbox was entered: at once when unlocked, else after its unlock window
    // yielded true (the sandbox is then unlocked).
    engine::Task<bool> SandboxClickedFromNewLevelSets();
    // Enters the sandbox; set by the sandbox when it exists (until then the request is logged).
    static inline std::function<void()> StartPlaygroundMode;

    // ---- Windows ----
    // Shows the settings window and awaits its close (not awaitable).
    void NEW_ShowSettings();
    engine::Task<void> ShowSettingsAsync();
    // The end of a level set: the menu entry, then the completed window 500 ms later.
    engine::Task<void> ShowLevelSetCompleted();
    // The app rating dialog for the store review: its star choice and answer go to the store
    // review system; completes once it closed (UseOurRatingDialog makes it the store review's).
    engine::Task<void> ShowRatingDialog(bool manual);
    // The completed window closed; no effect.
    void LevelSetCompletedClosed() {}

    // ---- Reads ----
    // Name of the first active panel of this manager, or "" (the log and the window test read it).
    std::string ActivePanel() const;

private:
    engine::Task<void> RunSettings();
};

// Whether the menus use the current screens (ui3 begins with "new").
bool UsesNewMenus();

// The menu button of the game window until the in-level HUD carries it: opens the menu entry.
class MenuEntryButton : public engine::Component {
public:
    engine::Ref<engine::ui::Button> Button;  // its own when unset

protected:
    void Awake() override;
};

// Makes the app rating dialog of the live menus the one the store review shows and awaits when
// it asks with the game's own dialog. Not done by the window yet: the store review then holds
// the next level's interstitial until the player answers, which the ad flow does not expect.
void UseOurRatingDialog();

// The game window's menus: every panel (MenuScreens::BuildPanels) and the menu button
// (assets/ui/MenuButton.json), kept across scene loads like the window's UI layer.
MenuScreens& BuildWindowMenus();

} // namespace Solvane

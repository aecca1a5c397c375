/*
 * Switches the menu panels by their active flags and passes the board's touches between menu and
 * play. The panel references have to be filled first, by BuildPanels or by a layout, since the
 * other methods look panels up through them. Steps that wait for a window or a load are
 * coroutines; where they go on to use an object after the wait, they check a Ref or the
 * singleton's instance again, because it may be gone by then. LoadLevel, NewLevelSetClicked and
 * NEW_ShowSettings start such steps through Detach, which logs a failure, while a caller of the
 * awaitable forms receives the exception itself.
 */
#include "game/menus/MenuScreens.h"

#include "game/menus/LevelSetScreens.h"
#include "game/menus/MenuComponents.h"
#include "game/menus/OlderLevelLists.h"
#include "game/menus/RatingScreens.h"
#include "game/menus/UnlockWindows.h"

#include "game/board/Config.h"
#include "game/flow/Game.h"
#include "game/flow/IScreenManager.h"

#include "framework/base/AsyncUtils.h"
#include "framework/ui/StoreReviewSystem.h"
#include "framework/ui/ZWindow.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "engine/platform/AssetsFolder.h"

#include <stdexcept>
#include <type_traits>

namespace Solvane {

using Zantic::Zanlib::LevelSetID;
using Zantic::Zanlib::ZWindow;

// Tests for a prefix: rfind with start position 0 can match at the very beginning or not at all.
// "new" and "new2" give true, "renew" gives false, and an unset ui3 becomes "" and so selects the
// older menus.
bool UsesNewMenus() {
    const std::string ui3 = GameConf().ui3.value_or("");
    return ui3.rfind("new", 0) == 0;
}

namespace {

void Deactivate(const engine::Ref<engine::SceneObject>& panel) {
    if (auto* p = panel.Get()) p->SetActive(false);
}

// Back to play: the manager's way (HUD, menus closed, banner), and the board takes touches even
// where the installed manager leaves that to its caller.
void BackToPlay() {
    // The manager goes first, so the interactive test sees what it left behind, and
    // SetInteractive(true) runs just when the board is still closed to touches. Without an
    // installed manager the board is still handed back.
    if (ScreenManager::IsInstalled()) ScreenManager::Current().DoGameHudFromMenu(true);
    if (Game* game = Game::instance.Get(); game && !game->IsInteractive()) game->SetInteractive(true);
}

// A panel's component, or an error naming the panel (a missing reference is a layout fault).
template <typename T> T& PanelComponent(const engine::Ref<engine::SceneObject>& panel, const char* name) {
    // Both failures are thrown here, before the caller has shown or subscribed to anything, so a
    // layout fault leaves the panel as it was. Inside a coroutine the throw reaches whoever awaits
    // it, or the log when the step was started through Detach.
    engine::SceneObject* p = panel.Get();
    if (!p) throw std::logic_error(std::string("screens: the panel ") + name + " is not set");
    T* c = p->GetComponent<T>();
    if (!c) throw std::logic_error(std::string("screens: the panel ") + name + " has no screen of its kind");
    return *c;
}

// Awaits a fire-and-forget step and logs its failure where it ends (parameters live in the frame).
template <typename T> engine::Task<void> Guarded(engine::Task<T> task, std::string what) {
    // The exception has to be caught inside this coroutine, since nobody awaits it and no caller
    // could see it. The void case is split off because a void result cannot be cast from a value
    // in the same way for each T.
    try {
        if constexpr (std::is_void_v<T>) co_await task;
        else (void)co_await task;
    } catch (const std::exception& e) {
        engine::Log::Warning("screens: " + what + " failed: " + e.what());
    }
}
template <typename T> void Detach(engine::Task<T> task, std::string what) {
    (void)Guarded(std::move(task), std::move(what));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------------------------

const std::vector<std::string>& MenuScreens::PanelNames() {
    // The order is part of the contract: BuildPanels pairs entry i with slot i of its own array. A
    // new panel has to be added at the same position in both, or a panel lands in another one's
    // reference.
    static const std::vector<std::string> names = {
        "NewLevelSetsCanvas", "NewLevelsCanvas", "NewLockedLevelSetCanvas", "NewLockedSandboxCanvas", "LevelSetCompletedCanvas",
        "NewSettingsCanvas",  "RateLevelCanvas", "MainMenu",                "LevelsMenu_scroll",      "NewUI_LevelsCanvas",
        "RatingDialogCanvas"};
    return names;
}

MenuScreens& MenuScreens::BuildPanels(engine::SceneObject* parent) {
    // The component types have to be registered before the first template is loaded, as the layout
    // files name them.
    RegisterMenuComponents();
    engine::SceneObject& holder = engine::SceneObject::Create("MenuScreens", parent);
    MenuScreens& menus = holder.AddComponent<MenuScreens>();
    engine::Ref<engine::SceneObject>* slots[] = {&menus.NewLevelSetsCanvas, &menus.NewLevelsCanvas, &menus.NewLockedLevelSetCanvas,
                                                 &menus.NewLockedSandboxCanvas, &menus.LevelSetCompletedCanvas, &menus.NewSettingsCanvas,
                                                 &menus.RateLevelCanvas, &menus.MainMenu, &menus.LevelsMenu_scroll,
                                                 &menus.NewUI_LevelsCanvas, &menus.RatingDialogCanvas};
    const auto& names = PanelNames();
    // Each name serves as layout file name, object name and index. For i = 1, "NewLevelsCanvas"
    // loads ui/NewLevelsCanvas.json and goes into the second slot, menus.NewLevelsCanvas. A layout
    // that throws ends the loop, with the panels before it already created.
    for (size_t i = 0; i < names.size(); ++i) {
        engine::SceneObject& panel =
            engine::SceneLoader::InstantiateTemplate(engine::AssetsFolder::Path("ui/" + names[i] + ".json"), parent);
        panel.SetName(names[i]);
        panel.SetActive(false);
        *slots[i] = engine::Ref<engine::SceneObject>(&panel);
    }
    return menus;
}

void MenuEntryButton::Awake() {
    // A button set by the layout wins; otherwise the one on the same object is used. With neither,
    // nothing is subscribed.
    if (!Button) Button = engine::Ref<engine::ui::Button>(Owner().GetComponent<engine::ui::Button>());
    if (auto* b = Button.Get())
        b->onClick.Subscribe([] {
            // The manager is looked up at each click instead of being captured, so the button may
            // be created before it and may outlive it.
            if (MenuScreens* menus = MenuScreens::Instance.Get()) menus->OpenMenuPanels();
        });
}

void UseOurRatingDialog() {
    Zantic::Zanlib::StoreReviewSystem::ShowOurDialog = [](bool manual) -> engine::Task<void> {
        MenuScreens* m = MenuScreens::Instance.Get();
        // Without a manager the store review gets a task that is already complete, so its await
        // goes on at once instead of waiting for a dialog that cannot appear.
        return m ? m->ShowRatingDialog(manual) : engine::Task<void>::FromResult();
    };
}

MenuScreens& BuildWindowMenus() {
    MenuScreens& menus = MenuScreens::BuildPanels();
    engine::DontDestroyOnLoad(&menus.Owner());
    // BuildPanels was called without a parent, so the panels are roots beside the manager's
    // object, not children of it. Keeping the manager alone would let a scene load destroy them
    // and empty its references.
    for (const auto* ref : {&menus.NewLevelSetsCanvas, &menus.NewLevelsCanvas, &menus.NewLockedLevelSetCanvas,
                            &menus.NewLockedSandboxCanvas, &menus.LevelSetCompletedCanvas, &menus.NewSettingsCanvas,
                            &menus.RateLevelCanvas, &menus.MainMenu, &menus.LevelsMenu_scroll, &menus.NewUI_LevelsCanvas, &menus.RatingDialogCanvas})
        if (auto* panel = ref->Get()) engine::DontDestroyOnLoad(panel);
    engine::SceneObject& button = engine::SceneLoader::InstantiateTemplate(engine::AssetsFolder::Path("ui/MenuButton.json"));
    engine::DontDestroyOnLoad(&button);
    // The end of a set opens the list and its completed window (the stand-in screens only log it).
    if (Game* game = Game::instance.Get()) {
        // The handler holds a Ref, so an event that comes after the manager's destruction does
        // nothing. It is attached to the game that exists now, so the game has to be created
        // before this call.
        engine::Ref<MenuScreens> self(&menus);
        game->OnLevelSetCompleted.Subscribe([self](Zantic::Zanlib::LevelSetID) {
            if (auto* m = self.Get()) (void)m->ShowLevelSetCompleted();
        });
    }
    return menus;
}

// ---------------------------------------------------------------------------------------------
// Menu entry and exit
// ---------------------------------------------------------------------------------------------

void MenuScreens::OpenMenuPanels() {
    // The ui3 setting alone decides the branch: with the new menus and no list panel set, MainMenu
    // is not opened in its place. The board stops taking touches in either case.
    if (UsesNewMenus()) {
        if (auto* list = NewLevelSetsCanvas.Get()) list->SetActive(true);
    } else if (auto* menu = MainMenu.Get()) {
        menu->SetActive(true);
    }
    if (Game* game = Game::instance.Get()) game->SetInteractive(false);
    engine::Log::Info("screens: menu " + ActivePanel());
}

// Settings, the unlock windows, the completed window, the rating dialog and NewUI_LevelsCanvas are
// left as they are. Hiding a panel that is unset or already inactive is harmless here, so callers
// need not know which one is up.
void MenuScreens::CloseMenuPanels() {
    Deactivate(RateLevelCanvas);
    if (UsesNewMenus()) {
        Deactivate(NewLevelsCanvas);
        Deactivate(NewLevelSetsCanvas);
    }
    Deactivate(MainMenu);
    Deactivate(LevelsMenu_scroll);
}

void MenuScreens::NewLevelSetsClosed() { BackToPlay(); }

// ---------------------------------------------------------------------------------------------
// Level choice
// ---------------------------------------------------------------------------------------------

engine::Task<bool> MenuScreens::LoadLevelAsync(int levelNum, LevelSetID levelSet) {
    // The menus close before the load starts, and also when there is no game to load with. The
    // steps after the wait touch no member, so they need no check that this manager still exists.
    CloseMenuPanels();
    Game* game = Game::instance.Get();
    if (!game) co_return false;
    engine::Log::Info("screens: level " + std::to_string(levelNum) + " of set " + std::to_string(levelSet.Num) + " chosen");
    bool loaded = false;
    // BackToPlay runs on each way out of the load: loaded, refused (false) or thrown. Without the
    // catch, a failed load would leave the menus closed and the board deaf to touches. The rethrow
    // keeps the failure visible to the awaiter or to Detach.
    try {
        loaded = co_await game->LoadSpecificLevel(levelNum, levelSet);
    } catch (...) {
        // The board goes back to the player whatever happened to the load.
        BackToPlay();
        throw;
    }
    BackToPlay();
    if (loaded)
        engine::Log::Info("screens: level " + std::to_string(levelNum) + " of set " + std::to_string(levelSet.Num) + " loaded");
    co_return loaded;
}

void MenuScreens::LoadLevel(int levelNum, LevelSetID levelSet) {
    Detach(LoadLevelAsync(levelNum, std::move(levelSet)), "loading the chosen level");
}

// The set is taken by value because the coroutine may stay suspended at the unlock window long
// after its caller returned. The result is true once the grid is shown, and false when the window
// was closed without unlocking.
engine::Task<bool> MenuScreens::NewLevelSetClickedAsync(LevelSetID levelSet) {
    engine::Ref<MenuScreens> self(this);
    if (Game::IsLevelSetLocked(levelSet)) {
        auto& window = PanelComponent<NewUnlockLevelSetCanvas>(NewLockedLevelSetCanvas, "NewLockedLevelSetCanvas");
        engine::Ref<NewUnlockLevelSetCanvas> w(&window);
        window.Owner().SetActive(true);
        window.SetData(levelSet);
        const bool unlocked = co_await window.WaitForCompletion();
        // The manager may have been destroyed while the window was open, so from here on members
        // are reached through self.
        if (!unlocked || !self) co_return false;
        // Unlock before the list is filled again, so that SetData reads the new state and the tile
        // behind the grid no longer shows the old one.
        Game::UnlockLevelSet(levelSet.Num);
        if (auto* list = self->NewLevelSetsCanvas.Get())
            if (auto* c = list->GetComponent<Solvane::NewLevelSetsCanvas>()) c->SetData();
    }
    // The type needs its namespace here because the member of the same name hides it inside this
    // class. The list stays active under the grid, so closing the grid uncovers it again.
    auto& grid = PanelComponent<Solvane::NewLevelsCanvas>(self->NewLevelsCanvas, "NewLevelsCanvas");
    grid.SetData(levelSet);
    grid.Owner().SetActive(true);
    engine::Log::Info("screens: menu NewLevelsCanvas (set " + std::to_string(levelSet.Num) + ")");
    co_return true;
}

void MenuScreens::NewLevelSetClicked(LevelSetID levelSet) {
    Detach(NewLevelSetClickedAsync(std::move(levelSet)), "opening the level set");
}

void MenuScreens::ShowLevelsScreen() {
    engine::SceneObject* panel = LevelsMenu_scroll.Get();
    if (!panel) return;
    panel->SetActive(true);
    // The tiles are refreshed at each showing, so stars won since the last one appear.
    if (auto* list = panel->GetComponent<LevelsMenu>()) list->UpdateLevels();
}

// ---------------------------------------------------------------------------------------------
// Sandbox
// ---------------------------------------------------------------------------------------------

namespace {
void EnterSandbox() {
    if (MenuScreens::StartPlaygroundMode) MenuScreens::StartPlaygroundMode();
    else engine::Log::Info("screens: StartPlaygroundMode (the sandbox is not part of this build yet)");
}
} // namespace

// True means that EnterSandbox was called, which with no StartPlaygroundMode set just writes a log
// line.
engine::Task<bool> MenuScreens::SandboxClickedFromNewLevelSets() {
    Game* game = Game::instance.Get();
    if (!game) co_return false;
    if (game->SandboxUnlocked()) {
        EnterSandbox();
        co_return true;
    }
    auto& window = PanelComponent<NewUnlockSandboxCanvas>(NewLockedSandboxCanvas, "NewLockedSandboxCanvas");
    window.Owner().SetActive(true);
    const bool unlocked = co_await window.WaitForCompletion();
    if (!unlocked) co_return false;
    // The game is looked up again, as the earlier pointer may be stale after the wait.
    if (Game* g = Game::instance.Get()) g->UnlockSandbox();
    EnterSandbox();
    co_return true;
}

// ---------------------------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------------------------

engine::Task<void> MenuScreens::RunSettings() {
    auto& window = PanelComponent<ZWindow>(NewSettingsCanvas, "NewSettingsCanvas");
    window.Owner().SetActive(true);
    engine::Log::Info("screens: menu NewSettingsCanvas");
    (void)co_await window.WaitForCompletion();
}

// Hands out the task without a guard, so the awaiter sees a failure; NEW_ShowSettings runs the
// same steps with the failure logged.
engine::Task<void> MenuScreens::ShowSettingsAsync() { return RunSettings(); }

void MenuScreens::NEW_ShowSettings() { Detach(RunSettings(), "the settings window"); }

engine::Task<void> MenuScreens::ShowRatingDialog(bool manual) {
    auto& dialog = PanelComponent<Solvane::RatingDialogCanvas>(RatingDialogCanvas, "RatingDialogCanvas");
    // Subscriptions last for one showing. They are removed after the close, because otherwise a
    // second showing would report each star choice twice, and the old handler would still pass its
    // own captured value of manual. The Ref covers a dialog destroyed while it was awaited.
    engine::Ref<Solvane::RatingDialogCanvas> d(&dialog);
    const engine::EventId stars = dialog.OnStarsSelection.Subscribe([](int n) {
        if (auto* review = Zantic::Zanlib::StoreReviewSystem::instance.Get()) review->RatingDialogCanvasOnOnStarsSelection(n);
    });
    const engine::EventId action = dialog.OnUserAction.Subscribe([manual](Zantic::Zanlib::RatingUserAction a) {
        if (auto* review = Zantic::Zanlib::StoreReviewSystem::instance.Get()) review->HandleUserAction(a, manual);
    });
    dialog.Owner().SetActive(true);
    engine::Log::Info("screens: menu RatingDialogCanvas");
    (void)co_await dialog.WaitForCompletion();
    if (auto* still = d.Get()) {
        still->OnStarsSelection.Unsubscribe(stars);
        still->OnUserAction.Unsubscribe(action);
    }
}

engine::Task<void> MenuScreens::ShowLevelSetCompleted() {
    engine::Ref<MenuScreens> self(this);
    OpenMenuPanels();
    // The list comes up first and the window follows over it. The manager may be destroyed during
    // the delay, hence the check before its members are used.
    co_await Zantic::Zanlib::AsyncUtils::DelayRealtimeMs(500);
    if (!self) co_return;
    if (auto* window = self->LevelSetCompletedCanvas.Get()) {
        window->SetActive(true);
        engine::Log::Info("screens: menu LevelSetCompletedCanvas");
    }
}

// ---------------------------------------------------------------------------------------------
// Reads
// ---------------------------------------------------------------------------------------------

std::string MenuScreens::ActivePanel() const {
    // Topmost first: windows over the grid over the list.
    const std::pair<const char*, const engine::Ref<engine::SceneObject>*> panels[] = {
        {"NewSettingsCanvas", &NewSettingsCanvas},       {"NewLockedLevelSetCanvas", &NewLockedLevelSetCanvas},
        {"NewLockedSandboxCanvas", &NewLockedSandboxCanvas}, {"LevelSetCompletedCanvas", &LevelSetCompletedCanvas},
        {"NewLevelsCanvas", &NewLevelsCanvas},           {"NewLevelSetsCanvas", &NewLevelSetsCanvas},
        {"NewUI_LevelsCanvas", &NewUI_LevelsCanvas},     {"LevelsMenu_scroll", &LevelsMenu_scroll},
        {"MainMenu", &MainMenu},                         {"RateLevelCanvas", &RateLevelCanvas},
        {"RatingDialogCanvas", &RatingDialogCanvas}};
    // The order of the array decides when several panels are active. After a tap on a set both
    // list and grid are up, and "NewLevelsCanvas" is returned because it stands before
    // "NewLevelSetsCanvas". A panel under an inactive parent does not count.
    for (const auto& [name, ref] : panels)
        if (auto* p = ref->Get(); p && p->ActiveInHierarchy()) return name;
    return "";
}

} // namespace Solvane

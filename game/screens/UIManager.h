// UIManager.h: the game's screen manager: it holds every screen panel of the game scene and
// switches between them.
//
// Every screen is a panel that exists from the start; showing one activates its object (which
// runs the screen's own activation step), hiding deactivates it. There is no screen stack: a
// screen's state is its panel's active flag. Windows (ZWindow) are awaited for the flag they
// close with. `ui3` chooses the generation: menus use the current screens when it begins with
// "new", the win screen when it is exactly "new" or "new_big"; any other value the older ones.
//
// Panels are named as the fields below; the screen builder (GameScreens.h) sets them from the
// layout files, and `Panel(name)` / `ShowPanel(name)` reach them by name. A panel's component is
// taken from it on each call (PanelInterfaces.h). Whenever the set of active panels changes it
// is logged once as "screens: active <names>" at the end of the frame.
//
// The start step (Start) is the game's start-up: intro, HUD off, record panel bound to
// State.RecordMovements, music, the privacy notice, then Game::DoStart. It replaces the base's
// record-mode step (the HUD has its own). Installed as the game's screen manager while it
// lives. Main thread.
#pragma once

#include "game/flow/IScreenManager.h"

#include "framework/state/LevelMapManager.h"
#include "framework/ui/BaseUISystem.h"

#include "engine/async/Task.h"
#include "engine/core/Object.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Solvane {

class Game;
struct PlaygroundItem;

// Which platform rules the screens follow: the overlay fades exist only on iPhone and in the
// authoring editor; the intro inside the editor follows IntroInEditor.
enum class ScreenPlatform { Device, IPhone, Editor };

class UIManager : public Zantic::Zanlib::BaseUISystem, public IScreenManager {
public:
    using PanelRef = engine::Ref<engine::SceneObject>;

    // ---- Scene settings ----
    bool LogoTransitionInEditor = false;  // no code reads it
    bool IntroInEditor = true;            // the intro runs inside the editor
    bool introTappable = true;            // false: no one can tap the intro (a run without a window
                                          // or stand-in player), so the start-up goes without it
    ScreenPlatform platform = ScreenPlatform::Device;  // set from the device at creation

    // ---- Panels (set by the builder, never replaced) ----
    PanelRef GameHudCanvas;          // the in-level HUD
    PanelRef MainMenu;               // the oldest main menu
    PanelRef LevelsMenu_scroll;      // the oldest scrolling level list
    PanelRef LevelsMenu_fixed;       // no code reads it
    PanelRef ScoreMenu;              // the oldest win panel
    PanelRef NewUI_InGameCanvas;     // second generation, reached through its own buttons
    PanelRef NewUI_HomeCanvas;       // second generation home
    PanelRef NewUI_WinCanvas;        // second generation win
    PanelRef NewUI_LevelsCanvas;     // second generation level grid
    PanelRef OldUIRoot;              // root of the oldest screens
    PanelRef MenuOverlay;            // dimming layer behind menus
    PanelRef IntroCanvas;            // the intro with its tap to start
    PanelRef LogoTransitionCanvas;   // the logo
    PanelRef PGItemChooserCanvas;    // the sandbox item chooser
    PanelRef ColorPickerCanvas;      // the colour picker
    PanelRef RateLevelCanvas;        // rate-this-level prompt over the win screen
    PanelRef NewSettingsCanvas;      // settings window (ZWindow)
    PanelRef NewLevelsCanvas;        // level grid of one set
    PanelRef NewLevelSetsCanvas;     // the level-set list
    PanelRef NewLockedLevelSetCanvas;  // unlock window of a set (ZWindow)
    PanelRef NewLockedSandboxCanvas;   // unlock window of the sandbox (ZWindow)
    PanelRef NewWinCanvas;           // the win screen
    PanelRef NewLoseCanvas;          // the lose screen
    PanelRef RVNoAdsCanvas;          // rewarded offer that pauses interstitials (ZWindow)
    PanelRef LevelSetCompletedCanvas;  // level set completed window
    PanelRef RecordCanvas;           // recording controls, while State.RecordMovements is on
    PanelRef RatingDialogCanvas;     // the app rating dialog (ZWindow) the store review opens
    Game* game = nullptr;            // found by the start step
    bool showIntro = false;          // decided by the start step

    // The instance as a UIManager; null without one; std::bad_cast when it is another class.
    static UIManager* Get();
    // The same without the failure: null unless the instance is a UIManager.
    static UIManager* Find();

    // ---- Panel registry ----
    // Every panel name, in declaration order.
    static const std::vector<std::string_view>& PanelNames();
    // The panel of that name (null when unset or the name is unknown).
    engine::SceneObject* Panel(std::string_view name) const;
    // The same, or ScreenError naming it.
    engine::SceneObject& RequirePanel(std::string_view name) const;
    // Sets a panel (the builder); false for an unknown name.
    [[nodiscard]] bool SetPanel(std::string_view name, engine::SceneObject* panel);
    void ShowPanel(std::string_view name) { RequirePanel(name).SetActive(true); }
    void HidePanel(std::string_view name) { RequirePanel(name).SetActive(false); }
    // The panel is set and active itself.
    bool IsShown(std::string_view name) const;
    // The active panels' names, space separated, in declaration order.
    std::string ActivePanels() const;

    // ---- IScreenManager (the game controller's requests) ----
    void ShowWinScreen() override;
    void ShowLoseScreen() override;
    void ShowBusy() override { BaseUISystem::ShowBusy(); }
    void HideBusy() override { BaseUISystem::HideBusy(); }
    void ShowLevelSetCompleted() override;
    void DoGameHudFromMenu(bool setInteractive) override;
    engine::Task<bool> ShowRVNoAdsCanvas() override;
    void BumpReminderToGoBackToLevel() override;
    void ShowSkipLevel(bool show, bool bump) override;
    bool HasHud() const override { return GameHudCanvas.Get() != nullptr; }
    void SetLevelsDirty(int levelNum) override;

    // ---- HUD and menus ----
    // On an active HUD: its activation step again; otherwise the HUD's active state.
    void GameHudActive(bool active);
    void CloseMenues();
    void CloseMainMenu();
    // The menu entry from the HUD (level-set list, or the main menu of the older screens).
    void DoSettingFromGameHud();
    void GoToMainMenu() { DoSettingFromGameHud(); }
    void NewLevelSetsClosed() { DoGameHudFromMenu(true); }
    void ShowLevelsScreen();
    void ClickSound();
    // Nothing: the completed window closed.
    void LevelSetCompletedClosed() {}

    // ---- Level choice ----
    // Closes the menus, loads the level, back to play (not awaited by the tile).
    void LoadLevel(int levelNum, Zantic::Zanlib::LevelSetID levelSet);
    // The level-set tile: the unlock window when locked, then the set's level grid.
    void NewLevelSetClicked(Zantic::Zanlib::LevelSetID levelSet);
    // The awaitable form of the two above (tests, callers that wait).
    engine::Task<void> LoadLevelAsync(int levelNum, Zantic::Zanlib::LevelSetID levelSet);
    engine::Task<void> NewLevelSetClickedAsync(Zantic::Zanlib::LevelSetID levelSet);

    // ---- Sandbox and colours ----
    engine::Task<bool> SandboxClickedFromNewLevelSets();
    void StartPlaygroundMode();
    void PlaygroundItemChooserOpen();
    void PlaygroundItemChooserClosed(bool sendBeacon);
    engine::Task<std::optional<int>> TryPickColorAsync();
    // A chooser tile: the chooser closes (without its close event) and the piece is added.
    void PGItemClicked(const PlaygroundItem& item);

    // ---- Windows ----
    void NEW_ShowSettings();
    engine::Task<void> ShowSettingsAsync();

    // ---- Start-up ----
    void StartIntro();
    void AfterLogoStart();
    void ReadForIntro();
    void FromTapToStart();
    // The logo's sequence runs (its end starts the intro).
    bool LogoPlays() const;
    // The press that starts the game (Enter, a click on the logo): the logo ends and the intro
    // it leads to is tapped; false when neither was up.
    bool PressStart();
    // The start step's asynchronous part (Start runs it; exposed for tests that await it).
    engine::Task<void> StartUp();

    // ---- Stand-in input the window still offers (debug keys) ----
    // Enter/Space the main action of what is on top; 's' the stored solution, 'r' restart, 'k'
    // skip, 'l' lose at once (debug); the game's own keys reach the controller.
    bool HandleKey(char key);
    // Applies the active level's stored solution; false when it has none.
    bool Solve();
    // Solves each level when it is ready and presses each end screen's main action.
    bool autoplay = false;

protected:
    void SingletonAwake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    PanelRef* Slot(std::string_view name);
    const PanelRef* Slot(std::string_view name) const;
    // True on the platforms with overlay fades.
    bool FadesOverlay() const { return platform == ScreenPlatform::IPhone || platform == ScreenPlatform::Editor; }
    static std::string Ui3();
    static bool MenusAreNew();
    static bool WinIsNew();
    void Banner(const char* source, const char* during);
    void AutoplayStep();
    // The sandbox's colour ring and HUD refresh go through this manager.
    void InstallSandboxHooks();

    std::string lastActive_;               // panels logged last
    std::function<void()> endRecordSub_;   // ends the RecordMovements subscription
    uint64_t readySub_ = 0;                // GameCentral.OnLevelReady (autoplay)
    int autoSolveIn_ = -1;                 // frames until autoplay solves
};

} // namespace Solvane

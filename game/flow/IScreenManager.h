// IScreenManager.h: what the game flow asks of the screen manager (the UIManager of the screens).
//
// The controller asks for screens and overlays by these names and never waits for a screen
// except the rewarded "no ads" offer. A screen that hands the board back to play calls
// Game::SetInteractive(true) (through DoGameHudFromMenu), and its buttons call the Game's moves
// (LoadNextLevel, RestartLevel, SkipLevelWithAd, LoadSpecificLevel...). Alerts do not come
// through here: they go through the platform's alert (engine::NativeAlert).
//
// `ScreenManager::Current()` is the installed manager; the program installs StandInScreens until
// the screens exist. Main thread.
#pragma once

#include "engine/async/Task.h"

namespace Solvane {

class IScreenManager {
public:
    virtual ~IScreenManager() = default;

    // The win screen (after the win delay); its "continue" loads the next level.
    virtual void ShowWinScreen() = 0;
    // The lose screen; it offers restart and skip.
    virtual void ShowLoseScreen() = 0;
    // The blocking busy overlay.
    virtual void ShowBusy() = 0;
    virtual void HideBusy() = 0;
    // The level-set completed window; the next set's first level waits until it hands the board back.
    virtual void ShowLevelSetCompleted() = 0;
    // Back to play from any menu or end screen: the HUD shows (true) and the menus close.
    virtual void DoGameHudFromMenu(bool show) = 0;
    // The rewarded offer to pause interstitials; true when the player takes it.
    virtual engine::Task<bool> ShowRVNoAdsCanvas() = 0;
    // In the sandbox: a nudge on the HUD's button back to the level.
    virtual void BumpReminderToGoBackToLevel() = 0;
    // The HUD's skip-level button (show it, with a bump).
    virtual void ShowSkipLevel(bool show, bool bump) = 0;
    // Whether the in-level HUD exists.
    virtual bool HasHud() const = 0;
    // The level list's tile of that level needs a redraw.
    virtual void SetLevelsDirty(int levelNum) = 0;
};

// The installed screen manager.
class ScreenManager {
public:
    // The installed manager; asserts that one is installed (the program installs one at start).
    static IScreenManager& Current();
    // Whether one is installed.
    static bool IsInstalled();
    // Installs a manager (null: none). It must outlive its installation.
    static void Install(IScreenManager* screens);
};

} // namespace Solvane

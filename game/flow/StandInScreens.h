// StandInScreens.h: the program's screen manager until the screens exist.
//
// Every request of the game flow is logged ("screens: ...") and remembered as the screen that
// would be up; keys stand in for its buttons (HandleKey):
//   Enter   the screen's main action: win -> continue to the next level, lose -> restart,
//           level set completed -> play the next set's first level
//   r       restart the level            k   skip the level (rewarded)
//   s       apply the level's stored solution
//   1..9    play that level of the active set (a locked level is refused)
// and the game's own debug keys w (win), n (next), p (previous) reach the controller.
// The rewarded "no ads" offer is declined (there is no screen to take it).
//
// With `autoplay` (the headless run's stand-in player) each level is solved by its stored
// solution a frame after it becomes ready, and each screen's main action follows a frame after
// it is shown. Its start step starts the game (Game::DoStart) once the privacy notice, when the
// window shows one, has been closed (Enter or its button; the autoplay closes it too), as the
// screen manager's start-up does; busy requests show the window's busy overlay.
// Installed as ScreenManager::Current() while it lives. Main thread.
#pragma once

#include "game/flow/IScreenManager.h"

#include "engine/async/Task.h"
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace Solvane {

class StandInScreens : public engine::Component, public IScreenManager {
public:
    // Which screen would be up.
    enum class Shown { None, Win, Lose, LevelSetCompleted };

    bool autoplay = false;  // solve every level and press each screen's main action

    // ---- IScreenManager ----
    void ShowWinScreen() override;
    void ShowLoseScreen() override;
    void ShowBusy() override;
    void HideBusy() override;
    void ShowLevelSetCompleted() override;
    void DoGameHudFromMenu(bool show) override;
    engine::Task<bool> ShowRVNoAdsCanvas() override;
    void BumpReminderToGoBackToLevel() override;
    void ShowSkipLevel(bool show, bool bump) override;
    bool HasHud() const override { return true; }
    void SetLevelsDirty(int levelNum) override { (void)levelNum; }

    // ---- Stand-in buttons ----
    // One key press (see above); true when it meant something here.
    bool HandleKey(char key);
    // The shown screen's main action.
    void Continue();
    // Applies the active level's stored solution; false when it has none.
    bool Solve();

    // ---- Reads ----
    Shown Current() const { return shown_; }
    bool Busy() const { return busy_ > 0; }
    // Every request so far, oldest first ("ShowWinScreen", ...).
    const std::vector<std::string>& Requests() const { return requests_; }
    // One line for the window: the level and what the keys do now.
    std::string StatusLine() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Note(const std::string& request);
    // The privacy notice when one is due, then the game's start.
    engine::Task<void> StartAfterNotice();

    Shown shown_ = Shown::None;
    int busy_ = 0;                     // ShowBusy minus HideBusy
    std::vector<std::string> requests_;
    int autoSolveIn_ = -1;             // frames until the autoplay solves (-1: not armed)
    int autoContinueIn_ = -1;          // frames until the autoplay continues (-1: not armed)
    uint64_t readySub_ = 0;            // GameCentral.OnLevelReady
};

} // namespace Solvane

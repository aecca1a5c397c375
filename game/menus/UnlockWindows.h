// UnlockWindows.h: the windows that unlock a level set or the sandbox by a rewarded video, and the
// window shown when a level set is finished for the first time.
//
//   NewUnlockLevelSetCanvas    "(III) Name" of the set; its watch button asks for the rewarded
//                              video "unlock_level_set" and closes with true only when it was
//                              earned; otherwise the window stays open with nothing unlocked.
//   NewUnlockSandboxCanvas     "{stars}/{needed}" at each activation; the video "unlock_sandbox".
//   NewLevelSetCompletedCanvas its continue button closes it (action not done), leaving the
//                              level-set list open.
// Close buttons close with false. A watch button takes no tap while its video is being asked for,
// so a second tap never asks for a second video. Main thread.
#pragma once

#include "game/screens/PanelInterfaces.h"

#include "framework/state/LevelMapManager.h"
#include "framework/ui/ZWindow.h"

#include "engine/async/Task.h"
#include "engine/core/Object.h"

#include <string>

namespace engine::ui {
class Button;
class Text;
}

namespace Solvane {

// Asks for the rewarded video `source` while `button` takes no taps; closes `window` with true
// when it was earned. Yields whether it was.
engine::Task<bool> WatchRewardedAndClose(engine::Ref<Zantic::Zanlib::ZWindow> window,
                                         engine::Ref<engine::ui::Button> button, std::string source);

class NewUnlockLevelSetCanvas : public Zantic::Zanlib::ZWindow, public ILevelSetScreen {
public:
    engine::Ref<engine::ui::Text> TitleText;      // "(III) Name"
    engine::Ref<engine::ui::Button> WatchButton;  // the rewarded video
    engine::Ref<engine::ui::Button> CloseButton;  // closes with false
    Zantic::Zanlib::LevelSetID levelSet;          // the set it unlocks

    void SetData(const Zantic::Zanlib::LevelSetID& set) override;
    engine::Task<bool> WatchAd();

protected:
    void Awake() override;
};

class NewUnlockSandboxCanvas : public Zantic::Zanlib::ZWindow {
public:
    engine::Ref<engine::ui::Text> SandboxStarsText;  // "{stars}/{needed}"
    engine::Ref<engine::ui::Button> WatchButton;
    engine::Ref<engine::ui::Button> CloseButton;

    engine::Task<bool> WatchAd();

protected:
    void Awake() override;
    void OnActivated() override;
};

class NewLevelSetCompletedCanvas : public Zantic::Zanlib::ZWindow {
public:
    engine::Ref<engine::ui::Button> ContinueButton;

    void ContinueClick();

protected:
    void Awake() override;
};

} // namespace Solvane

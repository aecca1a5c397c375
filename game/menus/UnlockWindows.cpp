/*
 * Runs the rewarded-video request shared by the two unlock windows and wires the buttons of those
 * and of the completion window. A tap on a watch button starts a coroutine whose task the handler
 * discards, so the outcome shows only in the result the window closes with. The button's
 * interactable flag is the lock: it is cleared before the request and set again once the answer is
 * in. Nothing here records an unlock itself.
 */
#include "game/menus/UnlockWindows.h"

#include "game/menus/LevelSetScreens.h"
#include "game/screens/UIManager.h"

#include "game/board/Config.h"
#include "game/flow/StarsSystem.h"

#include "framework/base/MathUtils.h"
#include "framework/boot/GameCentral.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Solvane {

using Zantic::Zanlib::GameCentral;
using Zantic::Zanlib::LevelSetID;

// Arguments are taken by value because the coroutine can outlive the caller's statement, and a
// reference to the caller's string could dangle across the await. With no button there is no lock
// and the request goes ahead; with no GameCentral the result is false.
engine::Task<bool> WatchRewardedAndClose(engine::Ref<Zantic::Zanlib::ZWindow> window,
                                         engine::Ref<engine::ui::Button> button, std::string source) {
    engine::ui::Button* b = button.Get();
    if (b && !b->interactable) co_return false;  // a video is already being asked for
    if (b) b->interactable = false;
    bool earned = false;
    try {
        if (GameCentral* hub = GameCentral::Get()) earned = co_await hub->Game_Rewarded(source);
    } catch (const std::exception& e) {
        // Caught here so that a failed request counts as not earned and the button is still given
        // back below.
        engine::Log::Warning("screens: the rewarded video \"" + source + "\" failed: " + e.what());
        earned = false;
    }
    // Both objects are looked up again: either may have been destroyed during the await, so the
    // earlier raw pointer cannot be reused.
    if (auto* again = button.Get()) again->interactable = true;
    if (earned)
        if (auto* w = window.Get()) w->Close(true);
    co_return earned;
}

// ---------------------------------------------------------------------------------------------
// NewUnlockLevelSetCanvas
// ---------------------------------------------------------------------------------------------

void NewUnlockLevelSetCanvas::Awake() {
    engine::Ref<NewUnlockLevelSetCanvas> self(this);
    if (auto* b = WatchButton.Get()) b->onClick.Subscribe([self] { if (self) (void)self->WatchAd(); });
    if (auto* b = CloseButton.Get()) b->onClick.Subscribe([self] { if (self) self->Close(false); });
}

void NewUnlockLevelSetCanvas::SetData(const LevelSetID& set) {
    levelSet = set;
    // Only 0 to 3999 goes through the Roman conversion: 4 puts "(IV) " before the name, 4000 puts
    // "(4000) ".
    const std::string roman = set.Num >= 0 && set.Num <= 3999 ? Zantic::Zanlib::MathUtils::ToRomanNumeral(set.Num) : std::to_string(set.Num);
    if (auto* t = TitleText.Get()) t->text = "(" + roman + ") " + set.Name;
}

engine::Task<bool> NewUnlockLevelSetCanvas::WatchAd() {
    return WatchRewardedAndClose(engine::Ref<ZWindow>(this), WatchButton, "unlock_level_set");
}

// ---------------------------------------------------------------------------------------------
// NewUnlockSandboxCanvas
// ---------------------------------------------------------------------------------------------

void NewUnlockSandboxCanvas::Awake() {
    engine::Ref<NewUnlockSandboxCanvas> self(this);
    if (auto* b = WatchButton.Get()) b->onClick.Subscribe([self] { if (self) (void)self->WatchAd(); });
    if (auto* b = CloseButton.Get()) b->onClick.Subscribe([self] { if (self) self->Close(false); });
}

void NewUnlockSandboxCanvas::OnActivated() {
    ZWindow::OnActivated();
    // Without a StarsSystem the count is taken as 0.
    const int total = StarsSystem::Instance ? StarsSystem::Instance->TotalStarsCollected() : 0;
    if (auto* t = SandboxStarsText.Get()) t->text = ProgressText(total, GameConf().sandbox_stars_to_unlock);
}

engine::Task<bool> NewUnlockSandboxCanvas::WatchAd() {
    return WatchRewardedAndClose(engine::Ref<ZWindow>(this), WatchButton, "unlock_sandbox");
}

// ---------------------------------------------------------------------------------------------
// NewLevelSetCompletedCanvas
// ---------------------------------------------------------------------------------------------

void NewLevelSetCompletedCanvas::Awake() {
    engine::Ref<NewLevelSetCompletedCanvas> self(this);
    if (auto* b = ContinueButton.Get()) b->onClick.Subscribe([self] { if (self) self->ContinueClick(); });
}

void NewLevelSetCompletedCanvas::ContinueClick() {
    // The manager is told while this window is still open.
    if (UIManager* ui = UIManager::Find()) ui->LevelSetCompletedClosed();
    Close();
}

} // namespace Solvane

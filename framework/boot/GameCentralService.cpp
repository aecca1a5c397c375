#include "framework/boot/GameCentralService.h"

#include "framework/boot/GameCentral.h"

namespace Zantic::Zanlib {

namespace {

// The hub of the run; without one (a scene without it) the notice reaches no one.
GameCentral* Hub() { return GameCentral::Get(); }

} // namespace

void GameCentralService::OnStart() {
    if (GameCentral* hub = Hub()) hub->App_Open();
}

void GameCentralService::OnFocusChange(bool hasFocus) {
    GameCentral* hub = Hub();
    if (hasFocus && !isFocused_) {
        if (hub) hub->App_GainFocus();
    } else if (!hasFocus && isFocused_) {
        if (hub) hub->App_LoseFocus();
    }
    isFocused_ = hasFocus;
}

void GameCentralService::OnPauseChange(bool pauseStatus) {
    GameCentral* hub = Hub();
    if (pauseStatus && !isPaused_) {
        if (hub) hub->App_Pause();
    } else if (!pauseStatus && isPaused_) {
        if (hub) hub->App_Resume();
    }
    isPaused_ = pauseStatus;
}

void GameCentralService::OnQuit() {
    if (GameCentral* hub = Hub()) hub->App_Close();
}

} // namespace Zantic::Zanlib

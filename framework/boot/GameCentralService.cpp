/*
 * Keeps the last focus and pause state and compares each incoming notice with it, so the hub hears
 * of transitions only. Start and quit notices are passed on without such a check.
 */
#include "framework/boot/GameCentralService.h"

#include "framework/base/ContractMarkers.h"
#include "framework/boot/GameCentral.h"

namespace Zantic::Zanlib {

namespace {

// The hub of the run; without one (a scene without it) the notice reaches no one.
GameCentral* Hub() { return GameCentral::Get(); }

} // namespace

void GameCentralService::OnStart() {
    ZAN_MAIN_THREAD_ONLY;
    if (GameCentral* hub = Hub()) hub->App_Open();
}

void GameCentralService::OnFocusChange(bool hasFocus) {
    ZAN_MAIN_THREAD_ONLY;
    GameCentral* hub = Hub();
    if (hasFocus && !isFocused_) {
        if (hub) hub->App_GainFocus();
    } else if (!hasFocus && isFocused_) {
        if (hub) hub->App_LoseFocus();
    }
    // Recorded even when there is no hub, so a hub created later is not told of a change it
    // missed. From the initial true, notices of true, false, false give one App_LoseFocus.
    isFocused_ = hasFocus;
}

void GameCentralService::OnPauseChange(bool pauseStatus) {
    ZAN_MAIN_THREAD_ONLY;
    GameCentral* hub = Hub();
    if (pauseStatus && !isPaused_) {
        if (hub) hub->App_Pause();
    } else if (!pauseStatus && isPaused_) {
        if (hub) hub->App_Resume();
    }
    isPaused_ = pauseStatus;
}

void GameCentralService::OnQuit() {
    ZAN_MAIN_THREAD_ONLY;
    if (GameCentral* hub = Hub()) hub->App_Close();
}

} // namespace Zantic::Zanlib

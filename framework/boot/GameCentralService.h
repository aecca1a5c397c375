// GameCentralService.h: turns the app's focus, pause and quit notices into the hub's app events.
//
// Only changes produce calls: a repeated focus or pause notice with the same value calls nothing,
// so the first focus gain and the first "not paused" notice of a run are silent. Its start step
// opens the app (GameCentral.App_Open). A service of the service manager's plain list.
#pragma once

#include "framework/base/ServiceBase.h"

namespace Zantic::Zanlib {

class GameCentralService : public ServiceBase {
public:
    // The one service object, created on first use.
    static GameCentralService& Instance() { return ServiceInstance<GameCentralService>(); }

    void OnStart() override;
    void OnFocusChange(bool hasFocus) override;
    void OnPauseChange(bool pauseStatus) override;
    void OnQuit() override;

    bool IsFocused() const { return isFocused_; }
    bool IsPaused() const { return isPaused_; }

    GameCentralService() = default;

private:
    bool isFocused_ = true;   // the last focus state forwarded
    bool isPaused_ = false;   // the last pause state forwarded
};

} // namespace Zantic::Zanlib

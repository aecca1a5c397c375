// BaseUISystem.h: the framework's part of the game's screen manager: the busy overlay and its
// counted markers, showing a window and awaiting it, the privacy notice at start-up, and the
// in-level HUD in record mode.
//
// BusyMarker: the overlay shows from the first live marker to the end of the last; ShowBusy and
// HideBusy bypass the count. DoPrivacyNotice shows the notice when privacy_system is on, consent
// is still Unknown and the region is Unknown, InEEA, or NotInEEA with privacy_notice_for_all;
// any close of it grants consent (the notice says that continuing accepts).
//
// The start step (replaced by a screen manager with its own) ties the HUD to record mode: hidden
// while it is on (which also sets AdminHide and DisableAds and hides the banner backdrop), and a
// triple tap toggles it then. A scene singleton. Main thread.
#pragma once

#include "engine/async/Task.h"
#include "engine/core/Object.h"
#include "framework/base/Singleton.h"
#include "framework/ui/ZWindow.h"

#include <functional>
#include <memory>

namespace engine {
class SceneObject;
}

namespace Zantic::Zanlib {

class BaseUISystem;

// Counts itself while alive; the first shows the busy overlay, the last hides it.
class BusyMarker {
public:
    BusyMarker();
    ~BusyMarker() { Dispose(); }
    BusyMarker(const BusyMarker&) = delete;
    BusyMarker& operator=(const BusyMarker&) = delete;
    // Counts down once; later calls do nothing.
    void Dispose();
    // Live markers.
    static int busyCounter();

private:
    bool live_ = true;  // not disposed yet
};

class BaseUISystem : public Singleton<BaseUISystem> {
public:
    engine::Ref<engine::SceneObject> BusyCanvas;           // the busy overlay, shown while active
    engine::Ref<engine::SceneObject> PrivacyNoticeCanvas;  // the notice; carries a ZWindow
    engine::Ref<engine::SceneObject> BannerAdBackground;   // backdrop behind the banner ad
    engine::Ref<engine::SceneObject> gameHudCanvas;        // the in-level HUD
    bool LastRVChosen = false;                             // RVChosen of the window shown last

    // The busy overlay's object is set and itself active.
    bool IsBusy() const;
    void ShowBusy();
    void HideBusy();
    // A marker when `show`, none otherwise.
    static std::unique_ptr<BusyMarker> Busy(bool show);

    // Activates the canvas, awaits its window and yields its flag (LastRVChosen follows it).
    engine::Task<bool> ShowAndWait(engine::SceneObject& canvas);
    // The same for window type T; `action` fills the window in after its activation reset it.
    template <typename T>
    engine::Task<bool> ShowAndWait(engine::SceneObject& canvas, std::function<void(T&)> action) {
        canvas.SetActive(true);
        T* window = canvas.GetComponent<T>();
        if (!window) throw std::logic_error("ShowAndWait: '" + canvas.Name() + "' has no window of the asked type");
        if (action) action(*window);
        return AwaitShown(engine::Ref<ZWindow>(window));
    }
    // The privacy notice at start-up (see above); consent stays unset when it fails.
    engine::Task<void> DoPrivacyNotice();
    // Whether screens show in record mode.
    static bool ShowScreensDuringRecordMode();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Task<bool> AwaitShown(engine::Ref<ZWindow> window);
    std::function<void()> endRecordBinding_;  // ends the record-mode subscription
    std::function<void()> endTapHandler_;     // ends the triple-tap handler
};

} // namespace Zantic::Zanlib

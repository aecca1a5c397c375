/*
 * Drives the screens that sit over the game: a counted busy overlay, windows that callers await,
 * the privacy notice and the HUD in record mode. Markers share one process-wide count and reach
 * the overlay through the singleton, while window calls activate a canvas and then suspend until
 * its window completes. Start ties the HUD to taps and to the record-mode property, and OnDestroy
 * undoes both subscriptions. Coroutines and callbacks hold a Ref to the system, because its scene
 * can end while they are pending.
 */
#include "framework/ui/BaseUISystem.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "framework/device/PrivacySystem.h"
#include "framework/state/InfraState.h"
#include "framework/state/RCBase.h"

namespace Zantic::Zanlib {

// ---------------------------------------------------------------- BusyMarker

namespace {
int gBusyCounter = 0;
}

int BusyMarker::busyCounter() { return gBusyCounter; }

BusyMarker::BusyMarker() {
    // Tested before the increment, so only the step from 0 to 1 shows the overlay. With no system
    // at that moment the count still rises, which keeps it matched with the decrement in Dispose.
    if (gBusyCounter == 0)
        if (BaseUISystem* ui = BaseUISystem::Instance.Get()) ui->ShowBusy();
    ++gBusyCounter;
}

void BusyMarker::Dispose() {
    // The destructor calls this too, so an early Dispose followed by destruction must count down
    // only once. With two live markers, the first Dispose leaves 1 and the overlay stays; the
    // second reaches 0 and hides it.
    if (!live_) return;
    live_ = false;
    --gBusyCounter;
    if (gBusyCounter == 0)
        if (BaseUISystem* ui = BaseUISystem::Instance.Get()) ui->HideBusy();
}

// ---------------------------------------------------------------- the overlay

bool BaseUISystem::IsBusy() const {
    const engine::SceneObject* busy = BusyCanvas.Get();
    return busy && busy->ActiveSelf();
}

void BaseUISystem::ShowBusy() {
    if (engine::SceneObject* busy = BusyCanvas.Get()) busy->SetActive(true);
}

void BaseUISystem::HideBusy() {
    if (engine::SceneObject* busy = BusyCanvas.Get()) busy->SetActive(false);
}

std::unique_ptr<BusyMarker> BaseUISystem::Busy(bool show) {
    // The caller must keep the returned pointer for as long as the work runs; dropping it destroys
    // the marker and ends its share of the count at once.
    return show ? std::make_unique<BusyMarker>() : nullptr;
}

// ---------------------------------------------------------------- windows

engine::Task<bool> BaseUISystem::AwaitShown(engine::Ref<ZWindow> window) {
    engine::Ref<BaseUISystem> self(this);
    const bool done = co_await window->WaitForCompletion();
    // Either object may be gone after the wait, so both are tested again. The flag is stored
    // before the task finishes, so a caller resuming from the await already sees it.
    if (self && window) self->LastRVChosen = window->RVChosen;
    co_return done;
}

engine::Task<bool> BaseUISystem::ShowAndWait(engine::SceneObject& canvas) {
    canvas.SetActive(true);
    ZWindow* window = canvas.GetComponent<ZWindow>();
    // This function is not a coroutine: the canvas is activated during the call itself, and a
    // missing window comes back as a failed task that throws when awaited.
    if (!window) return engine::Task<bool>::FromException(
        std::make_exception_ptr(std::logic_error("ShowAndWait: '" + canvas.Name() + "' has no window")));
    return AwaitShown(engine::Ref<ZWindow>(window));
}

bool BaseUISystem::ShowScreensDuringRecordMode() {
    InfraState* infra = InfraState::Instance;
    // Without a state object, or outside record mode, screens show; RecordMode_ShowScreens decides
    // only while recording.
    if (!infra || !infra->RecordMode.Value()) return true;
    return infra->RecordMode_ShowScreens.Value();
}

// ---------------------------------------------------------------- privacy notice

engine::Task<void> BaseUISystem::DoPrivacyNotice() {
    engine::Ref<BaseUISystem> self(this);
    const ConfigBase* conf = RCBase::conf();
    if (!conf || !conf->privacy_system || PrivacySystem::ConsentStatus().Value() != ConsentState::Unknown) co_return;
    const EeaRegionState region = co_await PrivacySystem::WaitForEEA();
    // An unknown region is treated like one inside the EEA. NotInEEA with privacy_notice_for_all
    // off gives false, and consent stays Unknown.
    const bool show = region == EeaRegionState::Unknown || region == EeaRegionState::InEEA ||
                      (region == EeaRegionState::NotInEEA && conf->privacy_notice_for_all);
    if (!show || !self) co_return;
    engine::SceneObject* notice = self->PrivacyNoticeCanvas.Get();
    if (!notice) throw std::logic_error("the privacy notice is not in the scene");
    ZWindow* window = notice->GetComponent<ZWindow>();
    if (!window) throw std::logic_error("the privacy notice has no window");
    // Both throws come before this mark, so a scene without a usable notice records neither a
    // prompt nor consent.
    PrivacySystem::MarkPromptShow();
    notice->SetActive(true);
    (void)co_await window->WaitForCompletion();  // any close counts as acceptance
    PrivacySystem::MarkUserAccepted();
}

// ---------------------------------------------------------------- record mode

void BaseUISystem::Start() {
    engine::Ref<BaseUISystem> self(this);
    if (engine::ui::EventSystem* events = engine::ui::EventSystem::Current()) {
        engine::Ref<engine::ui::EventSystem> es(events);
        const engine::EventId id = events->onTap.Subscribe([self](const engine::ui::PointerEventData& tap) {
            InfraState* infra = InfraState::Instance;
            // Exactly 3 is required, so a tap with count 4 does not toggle the HUD back.
            if (!self || !infra || !infra->RecordMode.Value() || tap.clickCount != 3) return;
            if (engine::SceneObject* hud = self->gameHudCanvas.Get()) hud->SetActive(!hud->ActiveSelf());
        });
        // The event system can go away before this object, so the closure keeps a Ref and
        // unsubscribes only if it still exists.
        endTapHandler_ = [es, id] {
            if (auto* e = es.Get()) (void)e->onTap.Unsubscribe(id);
        };
    }
    InfraState* infra = InfraState::Instance;
    if (!infra) return;
    auto apply = [self](bool recordMode) {
        if (!self) return;
        if (engine::SceneObject* hud = self->gameHudCanvas.Get()) hud->SetActive(!recordMode);
        // Leaving record mode only shows the HUD again; the settings and the banner backdrop below
        // are not touched then.
        if (!recordMode) return;
        InfraState::Instance->AdminHide.SetValue(true);
        InfraState::Instance->DisableAds.SetValue(true);
        if (engine::SceneObject* banner = self->BannerAdBackground.Get()) banner->SetActive(false);
    };
    // Applies the current value at once; the subscription below handles later changes only.
    apply(infra->RecordMode.Value());
    BoolStateProperty* record = &infra->RecordMode;
    const engine::EventId id = record->OnChange.Subscribe([apply](bool, bool now) { apply(now); });
    endRecordBinding_ = [record, id] { (void)record->OnChange.Unsubscribe(id); };
}

void BaseUISystem::OnDestroy() {
    // The state lives for the run; this system only as long as its scene.
    if (endRecordBinding_) endRecordBinding_();
    if (endTapHandler_) endTapHandler_();
    // Either function can be empty when Start found no event system or state, hence the tests
    // above; clearing them makes a repeated call do nothing.
    endRecordBinding_ = nullptr;
    endTapHandler_ = nullptr;
}

} // namespace Zantic::Zanlib

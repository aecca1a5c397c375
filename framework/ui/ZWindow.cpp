#include "framework/ui/ZWindow.h"

#include "engine/async/Scheduler.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "framework/base/ContractMarkers.h"
#include "framework/state/StateProperty.h"
#include "framework/ui/UIHooks.h"

namespace Zantic::Zanlib {

void ZWindow::OnActivated() {
    // A completion still armed from an earlier showing resolves now: nobody waits for ever.
    if (pending_) (void)pending_->TrySetResult(false);
    closeWithActionDone = false;
    pending_ = std::make_shared<engine::TaskCompletionSource<bool>>();
    RVChosen = false;
}

void ZWindow::Resolve() {
    if (!pending_) return;
    auto done = std::move(pending_);
    (void)done->TrySetResult(closeWithActionDone);
}

void ZWindow::Close(bool actionDone) {
    ZAN_MAIN_THREAD_ONLY;
    closeWithActionDone = actionDone;
    if (closing_) return;  // the running close delivers the flag as it is when it resolves
    closing_ = true;
    (void)RunClosingSteps(engine::Ref<ZWindow>(this));
}

engine::Task<void> ZWindow::RunClosingSteps(engine::Ref<ZWindow> self) {
    try {
        if (auto* anim = self->Owner().GetComponent<IWindowCloseAnimation>()) {
            co_await anim->Close();
        } else {
            self->Owner().SetActive(false);
        }
    } catch (...) {
        // The animation failed: the window still goes, and its waiters still hear of it.
        if (self) {
            self->Owner().SetActive(false);
            self->closing_ = false;
            self->Resolve();
        }
        throw;
    }
    // Waiters resume at the next frame, never inside the Close call.
    co_await engine::Yield();
    if (!self) co_return;
    self->closing_ = false;
    self->Resolve();
}

engine::Task<bool> ZWindow::WaitForCompletion() {
    if (!pending_) return engine::Task<bool>::FromResult(closeWithActionDone);
    return pending_->GetTask();
}

engine::Task<bool> ZWindow::AwaitRewardedAdAndClose(std::string source) {
    RVChosen = true;
    engine::Ref<ZWindow> self(this);
    bool result = false;
    if (auto& rewarded = UIHooks::Current().gameRewarded) result = co_await rewarded(source);
    if (self) self->Close(result);
    co_return result;
}

void ZWindow::BindToggleWithState(engine::ui::Toggle& toggle, BoolStateProperty& state) {
    engine::Ref<engine::ui::Toggle> t(&toggle);
    toggle.SetIsOnWithoutNotify(state.Value());
    const engine::EventId fromState = state.OnChange.Subscribe([t](bool, bool now) {
        if (auto* tg = t.Get()) tg->SetIsOn(now);
    });
    BoolStateProperty* s = &state;
    const engine::EventId fromToggle = toggle.onValueChanged.Subscribe([s](bool on) { s->SetValue(on); });
    // The bindings live as long as the window: its end releases both sides.
    unbind_.push_back([s, fromState, t, fromToggle] {
        (void)s->OnChange.Unsubscribe(fromState);
        if (auto* tg = t.Get()) (void)tg->onValueChanged.Unsubscribe(fromToggle);
    });
}

void ZWindow::Release() {
    for (auto& u : unbind_) u();
    unbind_.clear();
    closing_ = false;
    Resolve();
}

void ZWindow::OnDestroy() { Release(); }

} // namespace Zantic::Zanlib

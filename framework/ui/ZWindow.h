// ZWindow.h: the base of every screen: a panel shown by activating its object and awaited for
// one flag, true when its action was done (an ad watched, a choice made), false when dismissed.
//
// Each activation (OnActivated, run by the object becoming active) clears the flags and arms a
// fresh completion. Close(flag) stores the flag and runs the closing steps: the window's close
// animation when it has one (an IWindowCloseAnimation component, such as the game's
// WindowAnimation), else the object is deactivated at once; then the completion resolves with the
// flag as it is at that moment and is dropped, so WaitForCompletion yields the flag at once until
// the next activation. Waiters resume afterwards, never inside Close itself.
//
// Every completion resolves exactly once and no awaiter is left hanging: a completion replaced by
// a new activation resolves with false, a second Close while closing only updates the flag, and
// a window destroyed while awaited resolves with its flag. Main thread.
#pragma once

#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::ui {
class Toggle;
}

namespace Zantic::Zanlib {

class BoolStateProperty;

// A window's exit animation: plays it, then deactivates the window's object.
class IWindowCloseAnimation {
public:
    virtual ~IWindowCloseAnimation() = default;
    virtual engine::Task<void> Close() = 0;
};

class ZWindow : public engine::Component {
public:
    ~ZWindow() override { Release(); }

    bool closeWithActionDone = false;  // the flag the close delivers; false after each activation
    bool RVChosen = false;             // a rewarded ad was started through AwaitRewardedAdAndClose

    // Stores the flag and starts the closing steps; returns without waiting for them.
    void Close(bool actionDone = false);
    // The flag of the current showing: awaited while a completion is armed, else at once.
    engine::Task<bool> WaitForCompletion();
    // Sets RVChosen, awaits the rewarded video for `source`, closes with its outcome and yields it.
    // A failure of the request passes to the caller and the window stays open.
    engine::Task<bool> AwaitRewardedAdAndClose(std::string source);
    // Two-way binding of a toggle and a bool state property, for the window's life.
    void BindToggleWithState(engine::ui::Toggle& toggle, BoolStateProperty& state);
    // A completion is armed (shown and not closed since).
    bool IsAwaitable() const { return pending_ != nullptr; }
    // The closing steps are running.
    bool IsClosing() const { return closing_; }

protected:
    // Runs at every activation; screens that override it call this first.
    virtual void OnActivated();
    void OnEnable() override { OnActivated(); }
    void OnDestroy() override;

private:
    static engine::Task<void> RunClosingSteps(engine::Ref<ZWindow> self);
    void Resolve();
    // Ends the bindings and resolves the completion (its destruction, awoken or not).
    void Release();

    std::shared_ptr<engine::TaskCompletionSource<bool>> pending_;  // armed at activation
    bool closing_ = false;                                          // closing steps running
    std::vector<std::function<void()>> unbind_;                     // ends the state bindings
};

} // namespace Zantic::Zanlib

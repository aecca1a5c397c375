/*
 * Holds the one set of hooks of the process and answers the advertising layer's questions through
 * it. Each call looks its hook up at that moment, so SetHooks and Reset take effect from the next
 * call on. An empty hook gives null, false or no action, while Alert falls back to the platform
 * alert. A subscription goes to the hook present when it is made and does not move to hooks
 * installed later.
 */
#include "framework/ads/AdsHooks.h"

#include "engine/async/TaskCompletionSource.h"
#include "engine/platform/NativeAlert.h"

namespace Zantic::Zanlib {

namespace {
AdsHooks& H() {
    static AdsHooks hooks;
    return hooks;
}
// Calling an empty std::function throws, so a missing hook, or a hook that returns nothing, is
// replaced by an ending that does nothing. Callers can then store the result and call it without a
// test.
AdsHooks::Unsubscribe Sub(const AdsHooks::Subscribe& s, std::function<void()> handler) {
    if (!s) return [] {};
    AdsHooks::Unsubscribe u = s(std::move(handler));
    return u ? u : [] {};
}
} // namespace

void AdsEnvironment::SetHooks(AdsHooks hooks) { H() = std::move(hooks); }
const AdsHooks& AdsEnvironment::Hooks() { return H(); }
void AdsEnvironment::Reset() { H() = {}; }

ConfigBase* AdsEnvironment::Config() { return H().config ? H().config() : nullptr; }

void AdsEnvironment::ChangeExperimentValue(const std::string& key, const ConfigValue& value) {
    if (H().changeExperimentValue) H().changeExperimentValue(key, value);
}

AdsHooks::Unsubscribe AdsEnvironment::OnConfigLoaded(std::function<void()> handler) { return Sub(H().onConfigLoaded, std::move(handler)); }

void AdsEnvironment::RegisterGameSystem(IGameSystem* system) {
    if (H().registerGameSystem) H().registerGameSystem(system);
}

void AdsEnvironment::UnregisterGameSystem(IGameSystem* system) {
    if (H().unregisterGameSystem) H().unregisterGameSystem(system);
}

AdsHooks::Unsubscribe AdsEnvironment::OnLevelWon(std::function<void()> handler) { return Sub(H().onLevelWon, std::move(handler)); }
bool AdsEnvironment::IsGameReady() { return H().isGameReady && H().isGameReady(); }
AdsHooks::Unsubscribe AdsEnvironment::OnGameReady(std::function<void()> handler) { return Sub(H().onGameReady, std::move(handler)); }
std::shared_ptr<void> AdsEnvironment::Busy() { return H().busy ? H().busy() : nullptr; }
bool AdsEnvironment::IsBusy() { return H().isBusy && H().isBusy(); }

engine::Task<void> AdsEnvironment::Alert(const std::string& title, const std::string& message) {
    if (H().alert) return H().alert(title, message);
    // The platform's alert stand-in answers at a later frame.
    engine::TaskCompletionSource<void> done;
    // OK is the only button, so the index handed to the callback is ignored. The callback
    // completes the task returned below.
    engine::NativeAlert::Show(title, message, {"OK"}, [done](int) { (void)done.TrySetResult(); });
    return done.GetTask();
}

bool AdsEnvironment::IsEditor() { return H().isEditor && H().isEditor(); }
bool AdsEnvironment::LeftControlHeld() { return H().leftControlHeld && H().leftControlHeld(); }
bool AdsEnvironment::LeftShiftHeld() { return H().leftShiftHeld && H().leftShiftHeld(); }

} // namespace Zantic::Zanlib

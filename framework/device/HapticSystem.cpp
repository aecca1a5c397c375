/*
 * Decides whether a requested haptic may go out and hands it to the engine. The Vibrate calls go
 * through PlayIfAllowed while Smooth makes its own tests, but both share the time kept by
 * RateLimitAllowed, so a haptic of one kind can hold back the other. SingletonAwake and OnDestroy
 * tie the engine's switch to the stored setting.
 */
#include "framework/device/HapticSystem.h"

#include "framework/base/ContractMarkers.h"
#include "framework/device/OSUtils.h"
#include "framework/state/InfraState.h"

#include "engine/core/Time.h"

namespace Zantic::Zanlib {

std::string HapticSystem::Platform() const { return PlatformName ? PlatformName() : OSUtils::GetPlatform(); }

double HapticSystem::Time() const { return Now ? Now() : engine::Time::UnscaledTime(); }

bool HapticSystem::Enabled() const { return InfraState::Instance ? InfraState::Instance->HapticEnabled.Value() : true; }

void HapticSystem::SingletonAwake() {
    ZAN_MAIN_THREAD_ONLY;
    engine::Haptics::SetEnabled(Enabled());
    if (InfraState* st = InfraState::Instance)
        hapticSub_ = st->HapticEnabled.OnChange.Subscribe([this](bool, bool now) {
            // The switch is set first, so the engine is already on when the feedback impact is
            // requested.
            engine::Haptics::SetEnabled(now);
            if (now) VibrateHeavy();
        });
}

void HapticSystem::OnDestroy() {
    if (InfraState* st = InfraState::Instance; st && hapticSub_) st->HapticEnabled.OnChange.Unsubscribe(hapticSub_);
    hapticSub_ = 0;
}

bool HapticSystem::RateLimitAllowed() {
    if (Platform() == "ios") return true;
    double now = Time();
    if (now - androidLastVibrate_ <= AndroidRateLimitSeconds) return false;
    androidLastVibrate_ = now;
    return true;
}

void HapticSystem::PlayIfAllowed(engine::HapticKind kind) {
    ZAN_MAIN_THREAD_ONLY;
    if (RateLimitAllowed()) engine::Haptics::Play(kind);
}

void HapticSystem::Smooth(float ratio) {
    if (!Enabled() || !RateLimitAllowed()) return;
    double now = Time();
    if (start_ < 0) {
        start_ = now;
        // The length is in milliseconds: a duration of 0.2 s with ratio 0.5 gives 100.
        if (Platform() == "android") engine::Haptics::Vibrate(static_cast<int>(duration * 1000 * ratio));
    } else if (now - start_ > duration) {
        start_ = -1;
    }
}

} // namespace Zantic::Zanlib

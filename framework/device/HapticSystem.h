// HapticSystem.h: haptic feedback of a few fixed kinds through the engine's haptics package.
//
// Outside iOS two haptics need more than `AndroidRateLimitSeconds` of unscaled time between
// them (a refused call plays nothing and leaves the last time alone). The package's switch
// follows `InfraState.HapticEnabled` from creation on; a change that leaves haptics on plays a
// heavy impact as feedback. Without a state object haptics count as on. Main thread only.
#pragma once

#include "framework/base/Singleton.h"

#include "engine/core/Event.h"
#include "engine/platform/Haptics.h"

#include <functional>

namespace Zantic::Zanlib {

class HapticSystem : public SingletonDontDestroy<HapticSystem> {
public:
    float AndroidRateLimitSeconds = 1;  // minimum gap between two haptics outside iOS
    float duration = 0.2f;              // length of a smooth pulse, seconds

    // The platform test ("ios" never rate-limits; only "android" plays plain vibrations).
    static inline std::function<std::string()> PlatformName;
    // Unscaled time in seconds; defaults to the engine's.
    static inline std::function<double()> Now;

    // --- Reads ---
    bool Enabled() const;
    // Unscaled time of the last allowed haptic.
    double LastVibrate() const { return androidLastVibrate_; }
    // Unscaled start of the running smooth pulse; negative when none runs.
    double PulseStart() const { return start_; }

    // --- Operations ---
    void VibrateLight() { PlayIfAllowed(engine::HapticKind::Light); }
    void VibrateSoft() { PlayIfAllowed(engine::HapticKind::Soft); }
    void VibrateMedium() { PlayIfAllowed(engine::HapticKind::Medium); }
    void VibrateHeavy() { PlayIfAllowed(engine::HapticKind::Heavy); }
    void VibrateRigid() { PlayIfAllowed(engine::HapticKind::Rigid); }
    void VibrateSuccess() { PlayIfAllowed(engine::HapticKind::Success); }
    // A short pulse scaled by `ratio` (a plain vibration on Android).
    void Smooth(float ratio);
    // The rate limit; an allowed call counts as the last haptic.
    bool RateLimitAllowed();

protected:
    void SingletonAwake() override;
    void OnDestroy() override;

private:
    void PlayIfAllowed(engine::HapticKind kind);
    std::string Platform() const;
    double Time() const;

    double androidLastVibrate_ = -1e9;  // long ago: the first haptic is allowed
    double start_ = -1;                 // smooth pulse start, negative when none
    engine::EventId hapticSub_ = 0;     // InfraState.HapticEnabled handler
};

} // namespace Zantic::Zanlib

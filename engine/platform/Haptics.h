// Haptics.h: the haptics package stand-in. A desktop has no vibration motor, so every call is
// recorded (kind, milliseconds, switch state) for tests and the admin console to read back.
// Main thread only.
#pragma once

#include <string>
#include <vector>

namespace engine {

// The haptic kinds the package can play.
enum class HapticKind { Light, Soft, Medium, Heavy, Rigid, Success, Vibrate };

// The kind's name ("Light", ..., "Vibrate").
const char* HapticKindName(HapticKind kind);

// One recorded call.
struct HapticCall {
    HapticKind kind = HapticKind::Light;  // what was played
    int milliseconds = 0;                 // plain vibrations only
};

class Haptics {
public:
    // The package's switch; while off, plays do nothing.
    static void SetEnabled(bool enabled);
    static bool Enabled();
    // Plays a haptic of a kind.
    static void Play(HapticKind kind);
    // A plain vibration of `milliseconds` (Android only on a phone).
    static void Vibrate(int milliseconds);

    // Calls played while the switch was on, oldest first.
    static const std::vector<HapticCall>& Calls();
    // Number of times the switch was set.
    static int SwitchCount();
    // Forgets every record and turns the switch on (tests).
    static void Reset();
};

} // namespace engine

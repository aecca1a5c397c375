/*
 * Keeps the switch, its call count and the recorded plays in one static object made on first use,
 * which every Haptics method reads or changes.
 */
#include "engine/platform/Haptics.h"

#include "engine/async/Assert.h"

namespace engine {

namespace {
struct HapticsData {
    bool enabled = true;
    int switches = 0;
    std::vector<HapticCall> calls;
};
HapticsData& Data() {
    static HapticsData d;
    return d;
}
} // namespace

const char* HapticKindName(HapticKind kind) {
    switch (kind) {
    case HapticKind::Light: return "Light";
    case HapticKind::Soft: return "Soft";
    case HapticKind::Medium: return "Medium";
    case HapticKind::Heavy: return "Heavy";
    case HapticKind::Rigid: return "Rigid";
    case HapticKind::Success: return "Success";
    case HapticKind::Vibrate: return "Vibrate";
    }
    return "?";
}

void Haptics::SetEnabled(bool enabled) {
    ENGINE_ASSERT_MAIN_THREAD();
    Data().enabled = enabled;
    // Counts calls, not changes: setting true while already true still adds one.
    ++Data().switches;
}

bool Haptics::Enabled() { return Data().enabled; }

// A switched-off package plays nothing, as the phone's would.
void Haptics::Play(HapticKind kind) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (Data().enabled) Data().calls.push_back({kind, 0});
}

void Haptics::Vibrate(int milliseconds) {
    ENGINE_ASSERT_MAIN_THREAD();
    // A negative length is recorded as 0, so Vibrate(-5) still adds a call, {Vibrate, 0}.
    if (Data().enabled) Data().calls.push_back({HapticKind::Vibrate, milliseconds < 0 ? 0 : milliseconds});
}

// The reference is to the live list: later plays add to it and Reset empties it, so copy it to
// keep a snapshot.
const std::vector<HapticCall>& Haptics::Calls() { return Data().calls; }

int Haptics::SwitchCount() { return Data().switches; }

void Haptics::Reset() { Data() = HapticsData{}; }

} // namespace engine

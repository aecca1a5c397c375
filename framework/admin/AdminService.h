// AdminService.h: the framework service that opens the developers' console with a hidden
// gesture: a tap pattern, then a hold.
//
// The gate: outside the engine's editor nothing happens unless the stored country is the
// developers' (AdminCanvas::kDevelopersCountryCode) and either the tap pattern was completed or
// record mode is on. A production install (AppInfo::IsProduction) also needs a development build
// (SOLVANE_DEV_BUILD): the gesture is a developer lock, not an access check, and the console can
// wipe data and change state and configuration.
//
// The tap pattern (AdminGesture): four taps with at most kTapIntervalSec between them: a tap, a
// second within kNearPx of it (which fixes a band of heights kNearPx above and below), then two
// more inside the band, each at least 2 * kNearPx to the right of the one before. A tap that does
// not fit leaves the step; a longer pause starts over; once complete, later taps are ignored.
//
// The hold: with the gate open, while kFingers fingers touch the screen or the console key is held
// (the pattern then counts as completed for the run), a timer runs; after kHoldSecProduction
// (production) or kHoldSecOther seconds the console opens and developer mode (ForceDev) is set.
// Ending the hold resets the timer.
//
// Input comes from AdminInput, the touch-gesture package's stand-in that the window feeds.
// Main thread only.
#pragma once

#include "engine/core/Event.h"
#include "framework/base/ServiceBase.h"

#include <functional>

namespace Zantic::Zanlib {

// Taps, fingers and the console key, as the window reports them.
struct AdminInput {
    // A finger tapped at (x, y) screen pixels, y down.
    static engine::Event<float, float>& OnFingerTap();
    // Fingers touching the screen now; unset: 0.
    static std::function<int()>& FingersDown();
    // The console key is held now; unset: false.
    static std::function<bool()>& KeyHeld();
};

// The tap-pattern recogniser.
class AdminGesture {
public:
    static constexpr float kTapIntervalSec = 1.0f;  // longest pause between taps of the pattern
    static constexpr float kNearPx = 60;            // "near" and the band's half height, in pixels
    static constexpr int kSteps = 4;                // taps in the pattern

    // One tap at (x, y) at `now` seconds.
    void Tap(float x, float y, double now);
    // The pattern was completed (or marked so) in this run.
    bool Completed() const { return seqCount >= kSteps; }
    void MarkCompleted() { seqCount = kSteps; }

    int seqCount = 0;          // step reached in the pattern
    double lastTap = -1;       // time of the previous tap; -1 before the first
    float lastPx = 0, lastPy = 0;  // position of the previous tap
    float top = 0, bottom = 0; // the band of heights fixed by the first taps (both 0: none)
};

class AdminService : public ServiceBase {
public:
    static constexpr int kFingers = 3;              // fingers held at once
    static constexpr float kHoldSecProduction = 6;  // hold needed in a production install
    static constexpr float kHoldSecOther = 2;       // hold needed elsewhere

    // The service, created on first use.
    static AdminService& Instance();

    // Start step: subscribes to the taps.
    void OnStart() override;
    // Per-frame step: the gate, then the hold.
    void OnFrame() override;

    // Whether the gate lets a hold open the console now.
    bool GateOpen() const;
    const AdminGesture& Gesture() const { return gesture_; }
    // The hold needed, in seconds.
    float WaitDurationSec() const { return waitDurationSec_; }

    // Forgets the pattern and the hold (tests).
    void ResetForTests();

    AdminService();

private:
    double resetStickyStart_ = -1;  // when the current hold began; -1: no hold
    float waitDurationSec_;         // the hold needed
    AdminGesture gesture_;          // the tap pattern
    engine::EventId tapSubscription_ = 0;
};

} // namespace Zantic::Zanlib

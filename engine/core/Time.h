// Time.h: static reads of frame time, as components use them.
// Frame values (FrameCount, DeltaTime, TimeSinceStart, ...) are written by the Engine at the start
// of each frame and meant for the main thread. RealtimeSinceStartup() and UnixMs() read the
// installed clock directly and are safe from any thread.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class Clock;

class Time {
public:
    // Frames begun since the engine started (the first frame is 1).
    static int64_t FrameCount();
    // Scaled seconds of this frame (unscaled delta times the time scale).
    static float DeltaTime();
    // Real seconds of this frame, not scaled.
    static float UnscaledDeltaTime();
    // Scaled seconds since start, as of this frame's start.
    static double TimeSinceStart();
    // Unscaled seconds since start, as of this frame's start (sum of unscaled deltas).
    static double UnscaledTime();
    // Monotonic real seconds since the clock was installed; any thread, any moment.
    static double RealtimeSinceStartup();
    // Wall-clock milliseconds since the Unix epoch; any thread.
    static int64_t UnixMs();
    // Factor from real to game time; negative and non-finite values are clamped to 0.
    static float TimeScale();
    static void SetTimeScale(float scale);

    // --- Engine side ---
    // Installs the clock all reads use (null: the system clock) and restarts the frame values.
    static void InstallClock(std::shared_ptr<const Clock> clock);
    // The installed clock (never null).
    static std::shared_ptr<const Clock> GetClock();
    // Records the start of a frame with its unscaled delta; returns the scaled delta.
    static float BeginFrame(float unscaledDelta);
};

} // namespace engine

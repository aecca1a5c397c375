// FPSService.h: frame-rate figures for the telemetry records.
//
// Every frame it counts the frame, bins the frame's rate (1 / unscaled delta) into two histograms,
// in buckets of 5 and of 10 frames per second ("total" first, then buckets in order of first use),
// and drives ProfilingUtils::MarkFrame. Every 5 seconds of unscaled time it builds the period
// figures. GetData hands a record the last period's figures (shared until the next period ends)
// and the histograms counted since the previous call (each frame goes to exactly one record).
// The frame markers add the frame-phase times through UpdateEnd .. FrameEnd.
// Main thread only.
#pragma once

#include "framework/base/ServiceBase.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>

namespace Zantic::Zanlib {

class FPSService : public ServiceBase {
public:
    // Length of one measuring period, seconds.
    float FpsMeasurePeriodSeconds = 5;

    // The service, created on first use.
    static FPSService& Instance();

    // Start step: the measuring starts at the engine's unscaled time and the game clock's time.
    void OnStart() override;
    // Per-frame step: counts, bins, closes a period when due, marks the profiling frame.
    void OnFrame() override;

    // The last period's figures, then "framesH" and "framesL"; the histograms restart.
    nlohmann::ordered_json GetData();

    // Phase ends (seconds on the engine's real-time clock): add end - frameStart to the phase's sum.
    void UpdateEnd(float frameStart, float end) { cumulativeUpdateTime += GetDelta(end, frameStart); }
    void LateUpdateEnd(float frameStart, float end) { cumulativeLateUpdateTime += GetDelta(end, frameStart); }
    void PreRenderEnd(float frameStart, float end) { cumulativePreRenderTime += GetDelta(end, frameStart); }
    void PostRenderEnd(float frameStart, float end) { cumulativePostRenderTime += GetDelta(end, frameStart); }
    void FrameEnd(float frameStart, float end) { cumulativeFrameEndTime += GetDelta(end, frameStart); }
    // end - start; 0 for a difference of one second or more.
    static double GetDelta(float end, float start);

    // Where the game-clock time (seconds) comes from; unset: the GameClock instance, 0 without one.
    static void SetGameTimeSource(std::function<double()> source);

    // The histogram bucket of a frame rate: chunk times the rate / chunk rounded half up; none
    // for a rate that is not finite and positive.
    static std::optional<int64_t> Bucket(double fps, int64_t chunk);

    // Sums of the frame phases over all frames, seconds.
    double cumulativeUpdateTime = 0;
    double cumulativeLateUpdateTime = 0;
    double cumulativeFrameEndTime = 0;
    double cumulativePreRenderTime = 0;
    double cumulativePostRenderTime = 0;

    // Back to a fresh, unstarted service (tests).
    void ResetForTests();

    FPSService() = default;

private:
    static void Count(nlohmann::ordered_json& histogram, int64_t bucket);

    nlohmann::ordered_json nextData_ = nlohmann::ordered_json::object(); // last period's figures
    int32_t framesInThisMeasurePeriod_ = 0;   // frames since the period started
    int32_t frames_ = 0;                      // frames since the start step
    double secondsAtMeasurementStart_ = 0;    // unscaled time at the start step
    double gameSecondsAtMeasurementStart_ = 0; // game-clock time at the start step
    double lastMeasurePeriodEnd_ = 0;         // unscaled time at which this period started
    nlohmann::ordered_json framesDictH_;      // 5-fps buckets; null before the start step
    nlohmann::ordered_json framesDictL_;      // 10-fps buckets; null before the start step
};

} // namespace Zantic::Zanlib

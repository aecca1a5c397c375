// FPSService.cpp: period figures and histograms. A frame with a zero or broken delta has no
// frame rate: it is counted as a frame but goes into no histogram bucket.
#include "framework/analytics/FPSService.h"

#include "engine/core/Time.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/GameClock.h"
#include "framework/base/ProfilingUtils.h"

#include <cmath>
#include <mutex>
#include <string>

namespace Zantic::Zanlib {

namespace {
// Function-local statics are built on first use, so a source can be set during static
// initialisation of another file.
std::mutex& SourceMutex() { static std::mutex m; return m; }
std::function<double()>& GameTimeSource() { static std::function<double()> f; return f; }

double GameSeconds() {
    std::function<double()> f;
    {
        std::lock_guard lock(SourceMutex());
        // The source is copied under the lock and called after its release, so it may itself call
        // SetGameTimeSource without a deadlock.
        f = GameTimeSource();
    }
    if (f) return f();
    GameClock* clock = GameClock::instance.Get();
    return clock ? static_cast<double>(clock->GameTime()) : 0.0;
}

// The total is inserted first, and ordered JSON keeps insertion order, so it stays ahead of the
// buckets.
nlohmann::ordered_json FreshHistogram() { return nlohmann::ordered_json{{"total", 0}}; }
} // namespace

FPSService& FPSService::Instance() { return ServiceInstance<FPSService>(); }

void FPSService::SetGameTimeSource(std::function<double()> source) {
    std::lock_guard lock(SourceMutex());
    GameTimeSource() = std::move(source);
}

double FPSService::GetDelta(float end, float start) {
    double d = static_cast<double>(end) - static_cast<double>(start);
    // A gap of a second or more, such as a stall, is left out of the phase sums entirely, not
    // capped. A negative difference passes unchanged.
    return d >= 1.0 ? 0.0 : d;
}

std::optional<int64_t> FPSService::Bucket(double fps, int64_t chunk) {
    if (!std::isfinite(fps) || fps <= 0 || chunk <= 0) return std::nullopt;
    // Adding 0.5 before truncating rounds to the nearest step. At 58 fps with chunk 5, 11.6 + 0.5
    // truncates to 12, giving bucket 60; 57 fps gives 11 and bucket 55. Rates below half a chunk
    // land in bucket 0.
    double steps = std::trunc(fps / static_cast<double>(chunk) + 0.5);
    if (steps > 1e12) steps = 1e12; // an absurd rate stays a number
    return chunk * static_cast<int64_t>(steps);
}

// ---- Steps ----------------------------------------------------------------------------------

void FPSService::OnStart() {
    ZAN_MAIN_THREAD_ONLY;
    // Both marks take the same reading, so the first period and the overall total start together.
    secondsAtMeasurementStart_ = lastMeasurePeriodEnd_ = engine::Time::UnscaledTime();
    gameSecondsAtMeasurementStart_ = GameSeconds();
    framesDictH_ = FreshHistogram();
    framesDictL_ = FreshHistogram();
}

void FPSService::OnFrame() {
    ZAN_MAIN_THREAD_ONLY;
    framesInThisMeasurePeriod_ += 1;
    frames_ += 1;

    const double now = engine::Time::UnscaledTime();
    const double elapsed = now - lastMeasurePeriodEnd_;
    // A period closes on the first frame past its length, so it usually runs slightly longer than
    // the nominal time.
    if (elapsed > FpsMeasurePeriodSeconds) {
        nlohmann::ordered_json d = nlohmann::ordered_json::object();
        // This figure divides by the nominal length and drops the fraction, while last_period_fps
        // uses the real elapsed time. For 300 frames in 5.02 seconds they are 60 and about 59.76.
        d["fps_avg"] = static_cast<int32_t>(static_cast<float>(framesInThisMeasurePeriod_) / FpsMeasurePeriodSeconds);
        d["fps_duration"] = FpsMeasurePeriodSeconds;
        d["last_period_fps"] = static_cast<float>(framesInThisMeasurePeriod_ / elapsed);
        d["last_period_seconds"] = static_cast<float>(elapsed);
        d["total_frames"] = frames_;
        d["total_seconds"] = static_cast<float>(now - secondsAtMeasurementStart_);
        d["total_game_seconds"] = static_cast<float>(GameSeconds() - gameSecondsAtMeasurementStart_);
        // The phase sums are not reset with the period; the time spent in one period is the
        // difference between two successive records.
        d["cumulative_update_time"] = cumulativeUpdateTime;
        d["cumulative_late_update_time"] = cumulativeLateUpdateTime;
        d["cumulative_pre_render_time"] = cumulativePreRenderTime;
        d["cumulative_post_render_time"] = cumulativePostRenderTime;
        d["cumulative_frame_end_time"] = cumulativeFrameEndTime;
        // Replaced in one step once complete, so until the next period closes GetData keeps
        // returning these figures.
        nextData_ = std::move(d);
        framesInThisMeasurePeriod_ = 0;
        // The next period starts at this frame and not at the nominal end, so an overrun is not
        // carried forward.
        lastMeasurePeriodEnd_ = now;
    }

    // A zero delta gives infinity, which Bucket rejects, so no separate check for it is needed
    // here.
    const double fps = 1.0 / static_cast<double>(engine::Time::UnscaledDeltaTime());
    if (auto h = Bucket(fps, 5)) Count(framesDictH_, *h);
    if (auto l = Bucket(fps, 10)) Count(framesDictL_, *l);

    ProfilingUtils::MarkFrame();
}

void FPSService::Count(nlohmann::ordered_json& histogram, int64_t bucket) {
    // A frame may arrive before the start step, when the histogram is still null; reading its
    // total as a number below would then throw.
    if (histogram.is_null()) histogram = FreshHistogram();
    const std::string key = std::to_string(bucket);
    if (histogram.contains(key)) histogram[key] = histogram[key].get<int64_t>() + 1;
    else histogram[key] = 1;
    histogram["total"] = histogram["total"].get<int64_t>() + 1;
}

// ---- Records --------------------------------------------------------------------------------

nlohmann::ordered_json FPSService::GetData() {
    ZAN_MAIN_THREAD_ONLY;
    // A copy, because several records may share one period's figures. Before the first period has
    // closed it holds nothing but the histograms added next.
    nlohmann::ordered_json data = nextData_;
    data["framesH"] = framesDictH_;
    data["framesL"] = framesDictL_;
    // Restarting after the copy is what keeps a frame from being counted in two records.
    framesDictH_ = FreshHistogram();
    framesDictL_ = FreshHistogram();
    return data;
}

void FPSService::ResetForTests() {
    FpsMeasurePeriodSeconds = 5;
    nextData_ = nlohmann::ordered_json::object();
    framesInThisMeasurePeriod_ = frames_ = 0;
    secondsAtMeasurementStart_ = gameSecondsAtMeasurementStart_ = lastMeasurePeriodEnd_ = 0;
    // Null is the state before the start step. The game-time source is static and is not reset
    // here.
    framesDictH_ = nullptr;
    framesDictL_ = nullptr;
    cumulativeUpdateTime = cumulativeLateUpdateTime = cumulativeFrameEndTime = 0;
    cumulativePreRenderTime = cumulativePostRenderTime = 0;
}

} // namespace Zantic::Zanlib

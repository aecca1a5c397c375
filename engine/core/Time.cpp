/*
 * Serves two kinds of time from process-wide state: frame values that stay fixed between calls to
 * BeginFrame, and direct readings of the installed clock. The clock and its origin change together
 * under a mutex. The frame values are separate atomics, so a reader on another thread may see a
 * mix of two frames.
 */
#include "engine/core/Time.h"

#include "engine/core/Clock.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace engine {

namespace {

struct ClockSlot {
    std::mutex mutex;
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    // Must stay declared after clock, because members initialise in declaration order and this one
    // reads it.
    double origin = clock->MonotonicSeconds();
};
ClockSlot& Slot() {
    static ClockSlot s;
    return s;
}

struct FrameValues {
    std::atomic<int64_t> frame{0};
    std::atomic<float> delta{0};
    std::atomic<float> unscaledDelta{0};
    std::atomic<double> time{0};
    std::atomic<double> unscaledTime{0};
    std::atomic<float> scale{1};
};
FrameValues& Frame() {
    static FrameValues f;
    return f;
}

} // namespace

int64_t Time::FrameCount() { return Frame().frame.load(); }
float Time::DeltaTime() { return Frame().delta.load(); }
float Time::UnscaledDeltaTime() { return Frame().unscaledDelta.load(); }
double Time::TimeSinceStart() { return Frame().time.load(); }
double Time::UnscaledTime() { return Frame().unscaledTime.load(); }
float Time::TimeScale() { return Frame().scale.load(); }

void Time::SetTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0) scale = 0;
    Frame().scale.store(scale);
}

double Time::RealtimeSinceStartup() {
    auto& s = Slot();
    std::shared_ptr<const Clock> c;
    double origin;
    {
        // Clock and origin are copied under one lock so they belong together. The shared pointer
        // keeps the clock alive if InstallClock replaces it before the reading below.
        std::lock_guard lock(s.mutex);
        c = s.clock;
        origin = s.origin;
    }
    double t = c->MonotonicSeconds() - origin;
    return t > 0 ? t : 0.0;
}

int64_t Time::UnixMs() { return GetClock()->UnixMs(); }

std::shared_ptr<const Clock> Time::GetClock() {
    auto& s = Slot();
    std::lock_guard lock(s.mutex);
    return s.clock;
}

void Time::InstallClock(std::shared_ptr<const Clock> clock) {
    if (!clock) clock = std::make_shared<SystemClock>();
    {
        auto& s = Slot();
        std::lock_guard lock(s.mutex);
        // Read before the move on the next line empties clock.
        s.origin = clock->MonotonicSeconds();
        s.clock = std::move(clock);
    }
    auto& f = Frame();
    f.frame = 0;
    f.delta = 0;
    f.unscaledDelta = 0;
    f.time = 0;
    f.unscaledTime = 0;
    f.scale = 1;
}

float Time::BeginFrame(float unscaledDelta) {
    if (!std::isfinite(unscaledDelta) || unscaledDelta < 0) unscaledDelta = 0;
    auto& f = Frame();
    // With a delta of 0.02 and a scale of 0.5, time advances by 0.01 and unscaledTime by 0.02.
    float scaled = unscaledDelta * f.scale.load();
    f.frame.fetch_add(1);
    f.unscaledDelta = unscaledDelta;
    f.delta = scaled;
    // Load and store are separate steps, so only one thread may begin frames.
    f.time = f.time.load() + scaled;
    f.unscaledTime = f.unscaledTime.load() + unscaledDelta;
    return scaled;
}

} // namespace engine

// Clock.h: where the engine reads time. Elapsed time is monotonic; only Unix stamps read the
// wall clock, so setting the system clock back never moves game time or time-outs.
// Tests install a ManualClock and advance it by hand. All reads are thread-safe.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds from an arbitrary origin; never goes backwards.
    virtual double MonotonicSeconds() const = 0;
    // Wall-clock time in milliseconds since the Unix epoch.
    virtual int64_t UnixMs() const = 0;
};

// The real clocks: steady_clock for elapsed time, system_clock for Unix stamps.
class SystemClock final : public Clock {
public:
    double MonotonicSeconds() const override;
    int64_t UnixMs() const override;
};

// A clock that moves only when told to. Both readings start where the constructor puts them.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double startSeconds = 0.0, int64_t startUnixMs = 1'700'000'000'000);

    double MonotonicSeconds() const override { return start_ + advanced_.load(); }
    int64_t UnixMs() const override;

    // Moves both readings forward by `seconds` (negative values are ignored: elapsed time is
    // monotonic). Many small steps add up without rounding drift.
    void Advance(double seconds);
    // Sets the wall clock alone, as a user changing the system time would (may go backwards).
    void SetUnixMs(int64_t ms);

private:
    double start_;                    // monotonic reading at construction
    std::atomic<double> advanced_;    // seconds advanced so far
    std::atomic<int64_t> unixBase_;   // wall-clock reading before the advances
};

} // namespace engine

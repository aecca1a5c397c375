/*
 * Reads real time from std::chrono, or derives both readings of a manual clock from one count of
 * advanced seconds.
 */
#include "engine/core/Clock.h"

#include <cmath>

namespace engine {

double SystemClock::MonotonicSeconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::UnixMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock(double startSeconds, int64_t startUnixMs)
    : start_(startSeconds), advanced_(0.0), unixBase_(startUnixMs) {}

int64_t ManualClock::UnixMs() const { return unixBase_.load() + std::llround(advanced_.load() * 1000.0); }

// Takes off the time already advanced so that UnixMs returns ms: after 2.5 s, setting 10000 stores
// 7500.
void ManualClock::SetUnixMs(int64_t ms) { unixBase_.store(ms - std::llround(advanced_.load() * 1000.0)); }

void ManualClock::Advance(double seconds) {
    // The negated test also turns away NaN.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    advanced_.store(advanced_.load() + seconds);
}

} // namespace engine

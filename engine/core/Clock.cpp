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
    : seconds_(startSeconds), unixMs_(startUnixMs) {}

void ManualClock::Advance(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    seconds_.store(seconds_.load() + seconds);
    unixMs_.fetch_add(static_cast<int64_t>(std::llround(seconds * 1000.0)));
}

} // namespace engine

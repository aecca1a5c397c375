// TimeUtils.cpp: time readings over the engine clock.
#include "framework/base/TimeUtils.h"

#include "engine/core/Time.h"
#include "framework/base/ContractMarkers.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <limits>
#include <mutex>

#include <fmt/format.h>

namespace Zantic::Zanlib {

namespace {
// Turns the engine clock into Unix stamps, elapsed time, calendar fields and short duration texts.
// The only shared state is the start stamp, which InitOnMainThread sets and StartUnixTimeMs reads.
// Elapsed readings go through ElapsedMs and do not depend on that stamp.
std::mutex gStartLock;                    // guards the one-time setting of the start time
std::atomic<int64_t> gStartUnixTimeMs{-1}; // -1 until InitOnMainThread

// Monotonic milliseconds since start-up, truncated toward zero.
int64_t ElapsedMs() {
    double ms = engine::Time::RealtimeSinceStartup() * 1000.0;
    // Written as a negated test so that NaN also gives 0 instead of reaching the integer cast.
    if (!(ms > 0.0)) return 0;
    // As a double the limit rounds up to 2^63, so >= is needed to stop the first value that no
    // longer fits.
    if (ms >= static_cast<double>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(ms);
}

// "{0:0}": rounded to a whole number, halves away from zero.
std::string Whole(double v) {
    double r = std::round(v);
    if (!std::isfinite(r)) return fmt::format("{}", r);
    // -0.3 rounds to -0.0, which compares equal to 0.0 and is replaced here.
    if (r == 0.0) r = 0.0; // no "-0"
    return fmt::format("{:.0f}", r);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Readings
// ---------------------------------------------------------------------------------------------

void TimeUtils::InitOnMainThread() {
    ZAN_MAIN_THREAD_ONLY;
    if (gStartUnixTimeMs.load() != -1) return;
    std::lock_guard lock(gStartLock);
    if (gStartUnixTimeMs.load() != -1) return;
    // With the clock at 1000500 and 500 ms elapsed, the stamp is 1000000, however late the call
    // comes.
    gStartUnixTimeMs.store(UnixTimeMs() - ElapsedMs());
}

int64_t TimeUtils::UnixTimeMs() { return engine::Time::UnixMs(); }

int64_t TimeUtils::StartUnixTimeMs() { return gStartUnixTimeMs.load(); }

float TimeUtils::RealtimeSinceStartup() {
    return static_cast<float>(static_cast<double>(ElapsedMs()) / 1000.0);
}

int32_t TimeUtils::RealtimeSinceStartupMs() {
    // Keeps the low 32 bits: 2147483648 ms reads as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ElapsedMs())));
}

void TimeUtils::ResetForTests() {
    std::lock_guard lock(gStartLock);
    gStartUnixTimeMs.store(-1);
}

// ---------------------------------------------------------------------------------------------
// Formatting
// ---------------------------------------------------------------------------------------------

LocalDateTime TimeUtils::UnixTimeMsToDateTime(int64_t unixTimeMs) {
    int64_t secs = unixTimeMs / 1000;
    int64_t ms = unixTimeMs % 1000;
    // Division truncates toward zero, so -1 gives second 0 and -1 ms; this turns it into second -1
    // and 999 ms.
    if (ms < 0) { ms += 1000; secs -= 1; }
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    localtime_r(&t, &tm);
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                         static_cast<int>(ms)};
}

std::string TimeUtils::SecondsToNiceTimeSpanString(float sec) {
    if (sec < 60.0f) return Whole(sec) + "s";
    float minutes = std::floor(sec / 60.0f);
    float restSec = std::fmod(sec, 60.0f);
    if (minutes < 60.0f) return Whole(minutes) + "m " + Whole(restSec) + "s";
    float hours = std::floor(minutes / 60.0f);
    // Taken from sec, not from the floored minutes, so leftover seconds count in the rounding:
    // 5445 leaves 30.75 and gives "1h 31m".
    float restMin = std::fmod(sec / 60.0f, 60.0f);
    return Whole(hours) + "h " + Whole(restMin) + "m";
}

} // namespace Zantic::Zanlib

// TimeUtils.h: Unix time, the application's start time and the time since start-up.
//
// Elapsed time (RealtimeSinceStartup*) comes from the engine's monotonic clock, so setting the
// device clock back never moves time-outs, idle periods or game time; only the Unix stamps read
// the wall clock. Every reading is thread-safe, so workers can stamp records without switching.
#pragma once

#include <cstdint>
#include <string>

namespace Zantic::Zanlib {

// A moment as local calendar time.
struct LocalDateTime {
    int year = 1970;     // e.g. 2024
    int month = 1;       // 1..12
    int day = 1;         // 1..31
    int hour = 0;        // 0..23
    int minute = 0;      // 0..59
    int second = 0;      // 0..60
    int millisecond = 0; // 0..999
};

class TimeUtils {
public:
    // Fixes the start time once (later calls change nothing). Main thread, at start-up.
    static void InitOnMainThread();
    // Current UTC time in whole milliseconds since 1970-01-01.
    static int64_t UnixTimeMs();
    // Wall-clock time at which the application started; -1 before InitOnMainThread.
    static int64_t StartUnixTimeMs();
    // Seconds since start-up (monotonic).
    static float RealtimeSinceStartup();
    // Milliseconds since start-up (monotonic; wraps after about 24.8 days).
    static int32_t RealtimeSinceStartupMs();
    // `unixTimeMs` as local time.
    static LocalDateTime UnixTimeMsToDateTime(int64_t unixTimeMs);
    // Short text of a duration: "59s", "2m 30s", "1h 30m".
    static std::string SecondsToNiceTimeSpanString(float sec);

    // Forgets the start time (tests).
    static void ResetForTests();
};

} // namespace Zantic::Zanlib

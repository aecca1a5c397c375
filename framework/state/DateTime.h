// DateTime.h: a date-time as ticks (100 ns since 0001-01-01) plus a kind, with the common
// 64-bit packing used in stored data: ticks in the low 62 bits, the kind in the top two.
// A local time packs as its UTC ticks with the local kind, so its decimal text is negative.
#pragma once

#include <cstdint>

namespace Zantic::Zanlib {

enum class DateTimeKind : uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime {
    // Ticks at 1970-01-01 00:00:00.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
    static constexpr int64_t kTicksPerMs = 10000;
    // Largest valid tick count (9999-12-31 23:59:59.9999999).
    static constexpr int64_t kMaxTicks = 3155378975999999999LL;

    int64_t ticks = 0;                          // 100 ns units since 0001-01-01, in this kind's clock
    DateTimeKind kind = DateTimeKind::Unspecified;  // what the ticks are relative to

    // A UTC date-time from Unix milliseconds.
    static DateTime FromUnixMs(int64_t unixMs) { return {unixMs * kTicksPerMs + kUnixEpochTicks, DateTimeKind::Utc}; }
    // Unix milliseconds of the ticks (taken as UTC).
    int64_t ToUnixMs() const { return (ticks - kUnixEpochTicks) / kTicksPerMs; }
    // Packs ticks and kind into one 64-bit number.
    int64_t ToBinary() const;
    // Unpacks a number from ToBinary; local values come back converted to local time.
    static DateTime FromBinary(int64_t packed);
    // The same instant in UTC (local values are shifted by the current UTC offset).
    DateTime ToUniversalTime() const;

    // Equal ticks, whatever the kind.
    friend bool operator==(const DateTime& a, const DateTime& b) { return a.ticks == b.ticks; }
};

} // namespace Zantic::Zanlib

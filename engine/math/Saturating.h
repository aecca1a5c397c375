// Saturating.h: 64-bit integer arithmetic that stops at the type's limits instead of wrapping.
// For times and counters that come from storage (a stored first-run time, game time or screen
// time may sit at the edge of its type): a sum or difference past the limit is the limit, never
// a number of the other sign.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

// a + b, held within [INT64_MIN, INT64_MAX].
inline int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

// a - b, held within [INT64_MIN, INT64_MAX].
inline int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

// A double as a whole number, held within the range of T; NaN is 0.
template <typename T> T SaturatingCast(double v) {
    if (std::isnan(v)) return 0;
    // The limits as doubles: max() rounds up to 2^63 (or 2^31 exactly), so compare with >=.
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    if (v >= hi) return std::numeric_limits<T>::max();
    if (v <= lo) return std::numeric_limits<T>::min();
    return static_cast<T>(v);
}

// An int64 held within the range of a narrower integer T.
template <typename T> T SaturatingCast(int64_t v) {
    if (v > static_cast<int64_t>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    return static_cast<T>(v);
}

} // namespace engine

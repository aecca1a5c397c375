// DateTime.cpp: packing and local-time conversion.
#include "framework/state/DateTime.h"

#include <ctime>

namespace Zantic::Zanlib {

namespace {
constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFULL;
constexpr int64_t kTicksPerSecond = 10000000LL;

// Local offset from UTC in ticks at the given UTC tick count.
int64_t LocalOffsetTicks(int64_t utcTicks) {
    // Ticks are moved to the Unix epoch and cut to whole seconds, as time_t needs. If the
    // conversion below fails, the offset is 0 and local time equals UTC.
    std::time_t t = static_cast<std::time_t>((utcTicks - DateTime::kUnixEpochTicks) / kTicksPerSecond);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}
} // namespace

int64_t DateTime::ToBinary() const {
    if (kind == DateTimeKind::Local) {
        int64_t utc = ticks - LocalOffsetTicks(ticks);
        return static_cast<int64_t>((static_cast<uint64_t>(utc) & kTicksMask) | (2ULL << 62));
    }
    // Unspecified is kind 0, so its packed number equals the plain ticks; Utc sets bit 62.
    // kMaxTicks is below 2^62, so valid ticks never reach the kind bits.
    return static_cast<int64_t>((static_cast<uint64_t>(ticks) & kTicksMask) |
                                (static_cast<uint64_t>(kind) << 62));
}

DateTime DateTime::FromBinary(int64_t packed) {
    uint64_t bits = static_cast<uint64_t>(packed);
    int64_t t = static_cast<int64_t>(bits & kTicksMask);
    auto k = static_cast<DateTimeKind>((bits >> 62) & 3);
    // Both patterns with the top bit set, 2 and 3, are read as local.
    if (k == DateTimeKind::Local || static_cast<int>(k) == 3) return {t + LocalOffsetTicks(t), DateTimeKind::Local};
    return {t, k};
}

DateTime DateTime::ToUniversalTime() const {
    if (kind == DateTimeKind::Local) return {ticks - LocalOffsetTicks(ticks), DateTimeKind::Utc};
    // Unspecified ticks are taken as UTC already: only the kind changes.
    return {ticks, DateTimeKind::Utc};
}

} // namespace Zantic::Zanlib

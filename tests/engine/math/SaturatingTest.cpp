// Saturating: sums, differences and conversions at the edges of their types stop at the limit.
#include "engine/math/Saturating.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST(SaturatingTest, AddAndSubByCase) {
    struct Case {
        int64_t a, b, sum, diff;
    };
    // Opposite limits separate the two operations: kMax + kMin is exactly -1 and must not clamp,
    // while kMax - kMin would be 2^64 - 1 and stops at kMax.
    const Case cases[] = {
        {1, 2, 3, -1},
        {kMax, 1, kMax, kMax - 1},
        {kMax, kMax, kMax, 0},
        {kMin, -1, kMin, kMin + 1},
        {kMin, kMin, kMin, 0},
        {0, kMin, kMin, kMax},      // 0 - INT64_MIN does not fit
        {-1, kMin, kMin, kMax},     // -1 - INT64_MIN is exactly INT64_MAX
        {kMax, kMin, -1, kMax},
        {kMin, kMax, -1, kMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(engine::SaturatingSub(c.a, c.b), c.diff) << c.a << " - " << c.b;
    }
}

TEST(SaturatingTest, CastsByCase) {
    // 1e30 lies far beyond 2^63, where a plain C++ cast from double is undefined, so the range has
    // to be tested before converting.
    EXPECT_EQ(engine::SaturatingCast<int64_t>(1e30), kMax);
    EXPECT_EQ(engine::SaturatingCast<int64_t>(-1e30), kMin);
    // NaN is on neither side of the range, so no limit fits and zero is expected.
    EXPECT_EQ(engine::SaturatingCast<int64_t>(std::nan("")), 0);
    EXPECT_EQ(engine::SaturatingCast<int64_t>(std::numeric_limits<double>::infinity()), kMax);
    EXPECT_EQ(engine::SaturatingCast<int64_t>(12.9), 12);
    // The low 32 bits of 2^40 are all zero, so a wrapping conversion would give 0 here instead of
    // the limit.
    EXPECT_EQ(engine::SaturatingCast<int32_t>(int64_t{1} << 40), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(engine::SaturatingCast<int32_t>(-(int64_t{1} << 40)), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(engine::SaturatingCast<int32_t>(int64_t{-7}), -7);
    // A double holds 2^31 - 1 exactly, so the limit itself must come through unchanged.
    EXPECT_EQ(engine::SaturatingCast<int32_t>(2147483647.0), std::numeric_limits<int32_t>::max());
}

} // namespace

// The colour ring's hit test: the slice of every angle at and around each boundary, the hole and
// the outer edge, and rings whose slice count does not divide 360.
#include "game/screens/ColorPicker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace sandboxtest {

using Solvane::ClockwiseAngleFromUp;
using Solvane::HitRing;
using Solvane::RingHit;
using Solvane::RingSlice;

// The screen offset (y up) of a point at `degrees` clockwise from 12 o'clock, `r` away.
engine::Vec2 At(float degrees, float r) {
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    return {r * std::sin(a), r * std::cos(a)};
}

TEST(ColorRing, ClockwiseAngleFromTwelveOClock) {
    struct Case {
        engine::Vec2 offset;
        float degrees;
    } cases[] = {{{0, 1}, 0}, {{1, 0}, 90}, {{0, -1}, 180}, {{-1, 0}, 270}, {{1, 1}, 45}, {{-1, 1}, 315}, {{-0.0001f, 1}, 359.99f}};
    for (const Case& c : cases) EXPECT_NEAR(ClockwiseAngleFromUp(c.offset), c.degrees, 0.01f) << c.offset.x << "," << c.offset.y;
    for (float a = 0; a < 360; a += 7.5f) {
        const float back = ClockwiseAngleFromUp(At(a, 50));
        EXPECT_GE(back, 0);
        EXPECT_LT(back, 360);
        EXPECT_NEAR(std::fmod(back - a + 540.0f, 360.0f) - 180.0f, 0, 0.01f) << a;
    }
}

TEST(ColorRing, SliceAtAndAroundEveryBoundary) {
    for (int n : {1, 3, 7, 8, 12, 360, 361, 1000}) {
        const double width = 360.0 / n;
        for (int k = 0; k <= n; ++k) {
            const double boundary = k * width;
            // Just before the boundary belongs to the slice before it, at and just after to the next;
            // 360 itself wraps to slice 0.
            const double eps = std::min(width / 4, 1e-3);
            if (k > 0) {
                EXPECT_EQ(RingSlice(float(boundary - eps), n), std::optional<int>(k - 1)) << "n " << n << " before " << k;
            }
            if (k < n) {
                // Exactly at a boundary only where the boundary is a whole number of degrees.
                if (360 % n == 0) {
                    EXPECT_EQ(RingSlice(float(boundary), n).value_or(-1), k) << "n " << n << " at " << k;
                }
                EXPECT_EQ(RingSlice(float(boundary + eps), n), std::optional<int>(k)) << "n " << n << " after " << k;
            }
        }
        EXPECT_EQ(RingSlice(360.0f, n), std::optional<int>(0)) << n;
        // Never past the last slice, whatever the float rounding near 360.
        EXPECT_EQ(RingSlice(std::nextafter(360.0f, 0.0f), n), std::optional<int>(n - 1)) << n;
    }
    EXPECT_EQ(RingSlice(10, 0), std::nullopt) << "a ring without slices has none";
    EXPECT_EQ(RingSlice(10, -3), std::nullopt);
    EXPECT_EQ(RingSlice(std::nanf(""), 8), std::nullopt);
}

TEST(ColorRing, EightSlicesRightDownLeft) {
    const engine::Vec2 c{300, 400};
    struct Case {
        engine::Vec2 offset;
        int slice;
    } cases[] = {{{0, 100}, 0}, {{100, 0}, 2}, {{0, -100}, 4}, {{-100, 0}, 6}, {{70, 70}, 1}, {{-70, 70}, 7}};
    for (const Case& k : cases) {
        const RingHit hit = HitRing({c.x + k.offset.x, c.y + k.offset.y}, c, 1, 60, 200, 8);
        EXPECT_EQ(hit.kind, RingHit::Kind::Slice);
        EXPECT_EQ(hit.slice, k.slice) << k.offset.x << "," << k.offset.y;
    }
}

TEST(ColorRing, HoleAndOuterEdgeScaleWithTheCanvas) {
    const engine::Vec2 c{0, 0};
    struct Case {
        float distance, scale;
        RingHit::Kind kind;
    } cases[] = {
        {59.9f, 1, RingHit::Kind::Hole},  {60, 1, RingHit::Kind::Slice},     {200, 1, RingHit::Kind::Slice},
        {200.1f, 1, RingHit::Kind::Outside}, {119, 2, RingHit::Kind::Hole},  {400, 2, RingHit::Kind::Slice},
        {401, 2, RingHit::Kind::Outside}, {0, 1, RingHit::Kind::Hole},
    };
    for (const Case& k : cases)
        EXPECT_EQ(HitRing({k.distance, 0}, c, k.scale, 60, 200, 8).kind, k.kind) << k.distance << " at scale " << k.scale;
    EXPECT_EQ(HitRing({100, 0}, c, 1, 60, 200, 0).kind, RingHit::Kind::Outside) << "no slices: answers none";
}

} // namespace sandboxtest

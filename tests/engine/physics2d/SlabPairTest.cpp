// The tree walk's pair test: the one-box slab test's verdicts and entries to the bit, with the
// walk's mask and lowered bound, for rays along an axis (either sign of zero), rays whose
// inverse overflows, and boxes whose edges pass exactly through the origin.
#include "engine/physics2d/SlabPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>

using namespace engine;

namespace {

// Directions that exercise every way an axis can be flat, and plain ones.
Vec2 DirectionFor(int i, std::mt19937& rng) {
    std::uniform_real_distribution<float> turn(0, 6.2831853f);
    switch (i % 10) {
    case 0: return {1, 0};
    case 1: return {-1, -0.0f};
    case 2: return {-0.0f, 1};
    case 3: return {0, -1};
    case 4: return {1e-39f, 1};    // the inverse overflows
    case 5: return {-1, -1e-39f};  // same, negative
    default: {
        const float a = turn(rng);
        return {std::cos(a), std::sin(a)};
    }
    }
}

// A box near the origin whose edges sometimes pass exactly through it, or have no width.
void RandomBox(int i, int k, Vec2 o, std::mt19937& rng, Vec2& lo, Vec2& hi) {
    std::uniform_real_distribution<float> u(-10, 10), w(0, 8);
    lo = {u(rng), u(rng)};
    hi = {lo.x + (i % 7 == k ? 0.0f : w(rng)), lo.y + (i % 11 == k ? 0.0f : w(rng))};
    switch ((i / 2 + k) % 8) {
    case 0: lo.x = o.x; break;
    case 1: hi.x = o.x; break;
    case 2: lo.y = o.y; break;
    case 3: hi.y = o.y; break;
    case 4: lo.x = hi.x = o.x; break;  // no width, on the origin
    case 5: lo.y = hi.y = o.y; break;
    default: break;
    }
    if (lo.x > hi.x) std::swap(lo.x, hi.x);
    if (lo.y > hi.y) std::swap(lo.y, hi.y);
}

TEST(SlabPair, WalkTestMatchesTheOneBoxTestWithMaskAndBound) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> u(-10, 10), len(0, 30);
    const uint32_t mask = 0b0110;
    const uint32_t bitsTable[][2] = {{0b0010, 0b0100}, {0b0001, 0b0110}, {0b1000, 0b0001}, {0b0111, 0b0010}};
    size_t entered = 0, cases = 0, offMask = 0;
    for (int i = 0; i < 40000; ++i) {
        const Ray2 ray{{u(rng), u(rng)}, DirectionFor(i, rng), len(rng)};
        const RaySlabs one(ray);
        PairWalk walk(ray, mask);
        // Half the cases with a bound lowered since the walk began, as a walk's visitor does.
        const float bound = i % 2 ? ray.maxT * 0.5f : ray.maxT;
        if (i % 2) walk.SetBound(bound);
        BoxPair boxes;
        for (int k = 0; k < 2; ++k) {
            Vec2 lo, hi;
            RandomBox(i, k, ray.origin, rng, lo, hi);
            boxes.Set(k, lo, hi);
        }
        const uint32_t* bits = bitsTable[i % 4];
        float t[4];
        const int got = walk.Entries(boxes, bits, t);
        ASSERT_EQ(got & ~3, 0) << "case " << i;
        for (int k = 0; k < 2; ++k) {
            const float expected = one.Entry(boxes.Lo(k), boxes.Hi(k), bound);
            const bool onMask = (bits[k] & mask) != 0;
            ++cases;
            offMask += !onMask;
            ASSERT_EQ((got >> k) & 1, expected >= 0 && onMask ? 1 : 0) << "case " << i << " box " << k;
            if (!((got >> k) & 1)) continue;
            ++entered;
            ASSERT_EQ(std::bit_cast<uint32_t>(t[k]), std::bit_cast<uint32_t>(expected)) << "case " << i << " box " << k;
        }
    }
    EXPECT_GT(entered, cases / 10);  // both verdicts were met often
    EXPECT_LT(entered + offMask, cases - cases / 10);
}

// A flat ray is inside a flat axis's slab or not at all, whatever its bound: an unbounded ray
// (its bound kept to the largest float) never enters a box beside it on that axis, not even
// where the other axis's range overflows to infinity.
TEST(SlabPair, FlatRayWithAnUnboundedRangeEntersOnlyTheSlabItLiesIn) {
    const float inf = std::numeric_limits<float>::infinity(), huge = 3e38f;
    struct Case {
        Vec2 origin, dir;
        Vec2 lo, hi;
        bool entered;
        float t;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, {5, -1}, {6, 1}, true, 5},        // ahead, the origin within y
        {{0, 0}, {1, 0}, {5, 1}, {6, 2}, false, 0},        // ahead, above
        {{0, 0}, {1, 0}, {5, -2}, {6, -1e-7f}, false, 0},  // ahead, just below
        {{0, 0}, {1, 0}, {5, 0}, {6, 2}, true, 5},         // its lower edge on the ray
        {{0, 0}, {1, 0}, {5, -2}, {6, 0}, true, 5},        // its upper edge on the ray
        {{0, 0}, {-0.0f, -1}, {-1, -9}, {0, -3}, true, 3},
        {{0, 0}, {-0.0f, -1}, {1e-7f, -9}, {1, -3}, false, 0},
        {{0, 0}, {0, 1}, {-1, -4}, {1, -2}, false, 0},     // behind
        {{0, 0}, {0, 1}, {-1, -4}, {1, 2}, true, 0},       // around the origin
        {{0, -huge}, {0, 1}, {5, -1}, {6, huge}, false, 0}, // beside, its far side past the largest float
        {{5, -huge}, {0, 1}, {5, -1}, {6, huge}, true, huge - 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Ray2 ray{c.origin, c.dir, inf};
        PairWalk walk(ray, 1);
        BoxPair boxes;
        boxes.Set(0, c.lo, c.hi);
        boxes.Set(1, c.lo, c.hi);
        const uint32_t bits[2] = {1, 0};  // the second box is off the mask
        float t[4];
        const int got = walk.Entries(boxes, bits, t);
        EXPECT_EQ(got, c.entered ? 1 : 0) << "case " << i;
        if (c.entered && got) {
            EXPECT_EQ(t[0], c.t) << "case " << i;
        }
        const RaySlabs one(ray);
        EXPECT_EQ(one.Entry(c.lo, c.hi, std::numeric_limits<float>::max()) >= 0, c.entered) << "case " << i;  // the table agrees with the one-box test
    }
}

} // namespace

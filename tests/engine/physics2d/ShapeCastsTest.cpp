// Narrow-phase tests on world-space geometry, independent of the world.
#include "engine/physics2d/ShapeCasts.h"
#include "engine/physics2d/Shapes2D.h"
#include "engine/physics2d/SlabPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <vector>

using namespace engine;

namespace {
// The faces lie at x or y = -1 and 1, so expected distances can be read off: a ray from x = -4
// along +x meets the left face after 3.
const std::vector<Vec2> kSquare{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};  // counter-clockwise

// One row for a solid shape, shared by the circle and convex tests. The values t and normal are
// read only when hit is true, so rows that miss leave them zero.
struct SolidCase {
    const char* name;
    Vec2 origin, dir;
    bool hit;
    float t;
    Vec2 normal;
};
} // namespace

// The target is a unit circle at the origin and the rays reach 10. From x = -5 the surface is 4
// away, while from x = -20 it is 19 away and out of reach. A start inside or on the boundary gives
// no hit.
TEST(ShapeCasts, CircleCasts) {
    const SolidCase cases[] = {
        {"head-on from the left", {-5, 0}, {1, 0}, true, 4, {-1, 0}},
        {"head-on from above", {0, 3}, {0, -1}, true, 2, {0, 1}},
        {"passing by", {-5, 1.5f}, {1, 0}, false, 0, {}},
        {"pointing away", {-5, 0}, {-1, 0}, false, 0, {}},
        {"starting inside", {0.2f, 0}, {1, 0}, false, 0, {}},
        {"starting at the centre", {0, 0}, {0, 1}, false, 0, {}},
        {"starting on the boundary, inward", {-1, 0}, {1, 0}, false, 0, {}},
        {"out of reach", {-20, 0}, {1, 0}, false, 0, {}},
    };
    for (const auto& c : cases) {
        auto h = RayCircle({c.origin, c.dir, 10}, {0, 0}, 1);
        ASSERT_EQ(h.has_value(), c.hit) << c.name;
        // A miss has no value to read, so h must not be dereferenced past this point without a
        // hit.
        if (!h) continue;
        EXPECT_NEAR(h->t, c.t, 1e-5f) << c.name;
        EXPECT_NEAR(h->normal.x, c.normal.x, 1e-5f) << c.name;
        EXPECT_NEAR(h->normal.y, c.normal.y, 1e-5f) << c.name;
    }
}

TEST(ShapeCasts, ConvexCasts) {
    // Makes {d, d} a unit vector, since 0.5 + 0.5 = 1, so t is a true distance. From (-3, -3) to
    // the corner (-1, -1) that is the square root of 8.
    const float d = std::sqrt(0.5f);
    const SolidCase cases[] = {
        {"left face", {-4, 0.3f}, {1, 0}, true, 3, {-1, 0}},
        {"top face", {0.5f, 4}, {0, -1}, true, 3, {0, 1}},
        {"diagonal at a corner", {-3, -3}, {d, d}, true, std::sqrt(8.0f), {-1, 0}},
        {"grazing the top-left corner", {-3, 1}, {1, 0}, true, 2, {-1, 0}},
        {"parallel outside", {-3, 1.5f}, {1, 0}, false, 0, {}},
        {"starting inside", {0, 0}, {1, 0}, false, 0, {}},
        {"starting on a face", {-1, 0}, {1, 0}, false, 0, {}},
        {"pointing away", {-3, 0}, {-1, 0}, false, 0, {}},
    };
    for (const auto& c : cases) {
        auto h = RayConvex({c.origin, c.dir, 10}, kSquare);
        ASSERT_EQ(h.has_value(), c.hit) << c.name;
        if (!h) continue;
        EXPECT_NEAR(h->t, c.t, 1e-4f) << c.name;
        EXPECT_LE(Dot(h->normal, c.dir), 0) << c.name;  // at a corner either face may answer
        // The row's name takes part in the test: a name containing "corner" skips the exact
        // normal, because either adjoining face is a valid answer there. Keep that word when
        // renaming or adding such rows.
        if (c.normal.x != 0 && std::string(c.name).find("corner") == std::string::npos) {
            EXPECT_NEAR(h->normal.x, c.normal.x, 1e-5f) << c.name;
            EXPECT_NEAR(h->normal.y, c.normal.y, 1e-5f) << c.name;
        }
    }
}

// Starts 3 above or below the segment and heads for it. The normal's y must equal side, pointing
// back to where the ray came from, whatever the order of the end points.
TEST(ShapeCasts, SegmentIsHitFromBothSidesWithTheNormalFacingTheRay) {
    for (float side : {-1.0f, 1.0f}) {
        auto h = RaySegment({{0, 3 * side}, {0, -side}, 10}, {-1, 0}, {1, 0});
        ASSERT_TRUE(h);
        EXPECT_FLOAT_EQ(h->t, 3);
        EXPECT_FLOAT_EQ(h->normal.y, side);
    }
    EXPECT_FALSE(RaySegment({{-3, 0}, {1, 0}, 10}, {-1, 0}, {1, 0}));   // collinear: parallel
    EXPECT_FALSE(RaySegment({{2, 3}, {0, -1}, 10}, {-1, 0}, {1, 0}));   // beyond the end
    EXPECT_FALSE(RaySegment({{0, 3}, {0, -1}, 2.5f}, {-1, 0}, {1, 0})); // beyond maxT
    EXPECT_TRUE(RaySegment({{1, 3}, {0, -1}, 10}, {-1, 0}, {1, 0}));    // exactly at an end point
}

TEST(ShapeCasts, PointContainmentIncludesTheBoundary) {
    EXPECT_TRUE(ConvexContains(kSquare, {0, 0}));
    EXPECT_TRUE(ConvexContains(kSquare, {1, 0.5f}));
    EXPECT_FALSE(ConvexContains(kSquare, {1.01f, 0}));
    EXPECT_TRUE(CircleContains({0, 0}, 1, {0, 1}));
    // Each coordinate is below the radius, but the squared distance is 0.64 + 0.64 = 1.28, so a
    // bounding-box test alone would wrongly accept the point.
    EXPECT_FALSE(CircleContains({0, 0}, 1, {0.8f, 0.8f}));
}

// ShapeError returns an empty text for a usable shape and a reason otherwise. The star row matters
// because its corners all turn the same way, yet its outline winds round twice, so checking turn
// directions alone would let it through.
TEST(ShapeCasts, UnusableShapesAreNamed) {
    const float nan = std::nanf("");
    struct Case {
        Shape2D shape;
        bool ok;
    } cases[] = {
        {CircleShape{{0, 0}, 1}, true},
        {CircleShape{{0, 0}, -1}, false},
        {CircleShape{{nan, 0}, 1}, false},
        {PolygonShape::Box({2, 1}), true},
        {PolygonShape{{{0, 0}, {1, 0}}}, false},
        {PolygonShape{{{0, 0}, {1, 0}, {2, 0}}}, false},                     // flat
        {PolygonShape{{{0, 0}, {2, 0}, {1, 0.2f}, {2, 2}, {0, 2}}}, false},  // concave
        {PolygonShape{{{0, 1}, {0.59f, -0.81f}, {-0.95f, 0.31f}, {0.95f, 0.31f}, {-0.59f, -0.81f}}}, false},  // star
        {ChainShape{{{0, 0}, {1, 0}}, false}, true},
        {ChainShape{{{0, 0}}, false}, false},
        {ChainShape{{{0, 0}, {1, nan}}, true}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ShapeError(cases[i].shape).empty(), cases[i].ok) << "case " << i << ": " << ShapeError(cases[i].shape);
}

// The two-box slab test gives the one-box test's entries to the bit, and the same verdicts:
// random rays and boxes, rays along an axis or with a component too small to invert, boxes
// with an edge through the origin (signed zeros), flat boxes, a box behind or beyond the bound.
TEST(ShapeCasts, PairSlabTestMatchesTheOneBoxTest) {
    // The fixed seed repeats the same sequence on each run, so a failing case number can be
    // reproduced with the same standard library.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-10, 10), turn(0, 6.2831853f), len(0, 30);
    // Half the cases get a direction with a flat axis, and the rest a random unit vector. For
    // example, i = 8 gives 8 % 6 = 2, the component too small to invert.
    auto randomDir = [&](int i) {
        switch (i % 6) {
        case 0: return Vec2{1, 0};
        case 1: return Vec2{0, -1};
        case 2: return Vec2{1e-39f, 1};  // its inverse overflows: flat
        default: {
            const float a = turn(rng);
            return Vec2{std::cos(a), std::sin(a)};
        }
        }
    };
    size_t entered = 0, cases = 0;
    for (int i = 0; i < 20000; ++i) {
        const Ray2 ray{{u(rng), u(rng)}, randomDir(i), len(rng)};
        const RaySlabs one(ray);
        const RaySlabPair pair(one);
        BoxPair boxes;
        for (int k = 0; k < 2; ++k) {
            Vec2 lo{u(rng), u(rng)};
            // On each seventh case the width is multiplied by zero, giving a box that is flat in
            // x.
            Vec2 hi = lo + Vec2{std::fabs(u(rng)) * (i % 7 == 0 ? 0.0f : 1.0f), std::fabs(u(rng))};
            if (i % 5 == k) lo.x = ray.origin.x;  // an edge through the origin
            if (i % 9 == k) hi.y = ray.origin.y;
            // Moving an edge onto the origin above can leave lo beyond hi, so the corners are
            // sorted again before they are stored.
            boxes.Set(k, {std::min(lo.x, hi.x), std::min(lo.y, hi.y)}, {std::max(lo.x, hi.x), std::max(lo.y, hi.y)});
        }
        float t[4];
        const int bits = pair.Entries(boxes, ray.maxT, t);
        for (int k = 0; k < 2; ++k) {
            // The corners are read back from the pair, so both tests work on the same stored
            // values. A negative entry means a miss.
            const float expected = one.Entry(boxes.Lo(k), boxes.Hi(k), ray.maxT);
            ++cases;
            ASSERT_EQ((bits >> k) & 1, expected >= 0 ? 1 : 0) << "case " << i << " box " << k;
            // On a miss there is no entry to compare, so t[k] is left unread.
            if (expected < 0) continue;
            ++entered;
            // Comparing bits is stricter than ==, which treats 0.0f and -0.0f as equal.
            ASSERT_EQ(std::bit_cast<uint32_t>(t[k]), std::bit_cast<uint32_t>(expected)) << "case " << i << " box " << k;
        }
    }
    // Guards the test itself: of the 40000 boxes, more than 4000 and fewer than 36000 must be
    // entered, or the comparison would have exercised mostly one verdict.
    EXPECT_GT(entered, cases / 10);  // both verdicts were met often
    EXPECT_LT(entered, cases - cases / 10);
}

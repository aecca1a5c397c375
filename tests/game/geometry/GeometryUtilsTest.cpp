/*
 * Pins down the plane and space helpers by small cases with answers that can be worked out by
 * hand. Most of the cases sit on boundaries, since that is where the helpers differ: some count a
 * touching point as a hit, others are strict, and some work on infinite lines while others stop at
 * the segment's ends. Code that calls them depends on these choices, so a changed expectation here
 * means a changed contract.
 */
#include "game/geometry/GeometryUtils.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Solvane;
using namespace Solvane::GeometryUtils;
using engine::Vec2;
using engine::Vec3;

// Negative indices wrap as well, which a bare % would not do: -6 % 5 is -1 in C++, and one more 5
// gives the expected 4. For -10 the remainder is already 0 and must stay 0, not become 5.
TEST(GeometryUtils, ClampListIndexWraps) {
    struct Case { int index, size, expected; };
    const Case cases[] = {{-1, 5, 4}, {5, 5, 0}, {7, 5, 2}, {-6, 5, 4}, {-10, 5, 0}, {0, 1, 0}, {3, 5, 3}};
    for (const Case& c : cases) EXPECT_EQ(ClampListIndex(c.index, c.size), c.expected) << c.index << " " << c.size;
}

// Collinear points count as clockwise, so false means a strictly counter-clockwise turn.
TEST(GeometryUtils, TriangleOrientation) {
    EXPECT_FALSE(IsTriangleOrientedClockwise({0, 0}, {1, 0}, {0, 1}));
    EXPECT_TRUE(IsTriangleOrientedClockwise({0, 0}, {0, 1}, {1, 0}));
    EXPECT_TRUE(IsTriangleOrientedClockwise({0, 0}, {1, 1}, {2, 2}));  // collinear
}

// Points on an edge or a corner are outside: (2, 2) lies on the edge x + y = 4. Each case runs
// with b and c swapped too, as the answer must not depend on winding.
TEST(GeometryUtils, PointInTriangleIsStrict) {
    const Vec2 a{0, 0}, b{4, 0}, c{0, 4};
    struct Case { Vec2 p; bool inside; };
    const Case cases[] = {
        {{1, 1}, true},   {{0.1f, 0.1f}, true}, {{2, 0}, false},  {{0, 2}, false}, {{2, 2}, false},
        {{0, 0}, false},  {{4, 0}, false},      {{3, 3}, false},  {{-1, 1}, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(IsPointInTriangle(a, b, c, k.p), k.inside) << k.p.x << "," << k.p.y;
        EXPECT_EQ(IsPointInTriangle(a, c, b, k.p), k.inside) << "clockwise " << k.p.x << "," << k.p.y;
    }
    EXPECT_FALSE(IsPointInTriangle({0, 0}, {1, 1}, {2, 2}, {1, 1}));  // degenerate
}

// Only the sign matters: positive is left of the direction from the first point to the second.
// Zero covers the whole infinite line, so (3, 0) beyond the segment still gives 0.
TEST(GeometryUtils, PointSideOfALine) {
    EXPECT_GT(IsAPointLeftOfVectorOrOnTheLine({0, 0}, {1, 0}, {0.5f, 1}), 0);
    EXPECT_LT(IsAPointLeftOfVectorOrOnTheLine({0, 0}, {1, 0}, {0.5f, -1}), 0);
    EXPECT_EQ(IsAPointLeftOfVectorOrOnTheLine({0, 0}, {1, 0}, {3, 0}), 0);
}

// The last argument decides whether touching at an end counts. Parallel segments never intersect
// here, even when they overlap. In the last case the infinite lines meet at (2, 0), past the end
// of the first segment.
TEST(GeometryUtils, SegmentIntersection) {
    struct Case { const char* name; Vec2 a, b, c, d; bool withEnds, strict; };
    const Case cases[] = {
        {"cross", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, true},
        {"touch at an end", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true, false},
        {"T touch", {0, 0}, {2, 0}, {1, 0}, {1, 1}, true, false},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, false},
        {"collinear overlap (parallel)", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false, false},
        {"apart", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(AreLinesIntersecting(k.a, k.b, k.c, k.d, true), k.withEnds);
        EXPECT_EQ(AreLinesIntersecting(k.a, k.b, k.c, k.d, false), k.strict);
    }
}

TEST(GeometryUtils, LineLineIntersectionUsesTheInfiniteLines) {
    Vec2 p = GetLineLineIntersectionPoint({0, 0}, {2, 2}, {0, 2}, {2, 0});
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 1);
    // The lines y = 0 and x = 3 meet at (3, 0), which lies on neither of the given segments.
    p = GetLineLineIntersectionPoint({0, 0}, {1, 0}, {3, 1}, {3, 2});
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.y, 0);
    // The portal case: the beam's point nearest to a centre, via the perpendicular through it.
    p = GetLineLineIntersectionPoint({0, 1}, {1, 1}, {5, 3}, {5, 2});
    EXPECT_FLOAT_EQ(p.x, 5);
    EXPECT_FLOAT_EQ(p.y, 1);
}

TEST(GeometryUtils, PointInPolygonEvenOdd) {
    // An L: the notch at (1.5, 1.5) is outside.
    const std::vector<Vec2> l{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    struct Case { Vec2 p; bool inside; };
    const Case cases[] = {{{0.5f, 0.5f}, true}, {{1.5f, 0.5f}, true}, {{0.5f, 1.5f}, true},
                          {{1.5f, 1.5f}, false}, {{3, 0.5f}, false}, {{-1, 0.7f}, false}};
    for (const Case& k : cases) EXPECT_EQ(IsPointInPolygon(l, k.p), k.inside) << k.p.x << "," << k.p.y;
    // Fewer than three points enclose nothing, even though this point lies on the segment between
    // them.
    EXPECT_FALSE(IsPointInPolygon(std::vector<Vec2>{{0, 0}, {1, 1}}, {0.5f, 0.5f}));
}

TEST(GeometryUtils, LineCircleIntersection) {
    // With p = p1 + t(p2 - p1) the equation is 16t^2 - 16t + 3 = 0, so t is 0.75 or 0.25 and x is
    // 1 or -1. The order of the pair therefore follows the direction from p1 to p2.
    auto two = LineCircleIntersectionPoints({-2, 0}, {2, 0}, {0, 0}, 1);
    ASSERT_TRUE(two);
    EXPECT_NEAR(two->first.x, 1, 1e-6);   // the + root first
    EXPECT_NEAR(two->second.x, -1, 1e-6);
    EXPECT_NEAR(two->first.y, 0, 1e-6);

    // A tangent has a zero discriminant and yields the same point twice, not an empty result.
    auto touch = LineCircleIntersectionPoints({-2, 1}, {2, 1}, {0, 0}, 1);
    ASSERT_TRUE(touch);
    EXPECT_NEAR(touch->first.x, 0, 1e-6);
    EXPECT_NEAR(touch->first.y, 1, 1e-6);
    EXPECT_EQ(touch->first, touch->second);

    EXPECT_FALSE(LineCircleIntersectionPoints({-2, 2}, {2, 2}, {0, 0}, 1));
    // Two equal points give no direction, so there is no line, although the point lies inside the
    // circle.
    EXPECT_FALSE(LineCircleIntersectionPoints({1, 1}, {1, 1}, {0, 0}, 5));
    // The line, not the segment: both points lie beyond p2.
    auto beyond = LineCircleIntersectionPoints({-10, 0}, {-9, 0}, {0, 0}, 1);
    ASSERT_TRUE(beyond);
    EXPECT_NEAR(beyond->first.x, 1, 1e-5);
}

TEST(GeometryUtils, PlaneHelpers) {
    const Vec3 n{0, 0, 1}, origin{0, 0, 2};
    // The distance is signed along the normal: 7 - 2 = 5 above the plane, -1 - 2 = -3 below it.
    EXPECT_FLOAT_EQ(DistanceFromPointToPlane(n, origin, {5, 5, 7}), 5);
    EXPECT_FLOAT_EQ(DistanceFromPointToPlane(n, origin, {5, 5, -1}), -3);

    // This helper takes the plane's point before its normal, the reverse of the other plane
    // helpers. All are Vec3, so swapped arguments would still compile.
    Vec3 hit = GetRayPlaneIntersectionCoordinate(origin, n, {1, 2, -5}, {0, 0, 1});
    EXPECT_EQ(hit, (Vec3{1, 2, 2}));
    hit = GetRayPlaneIntersectionCoordinate({0, 0, 0}, n, {0, 0, -1}, Vec3{1, 0, 1}.Normalized());
    EXPECT_NEAR(hit.x, 1, 1e-6);
    EXPECT_NEAR(hit.z, 0, 1e-6);

    // The ends lie at -2 and +2 from the plane, on opposite sides, which is what makes a crossing.
    EXPECT_TRUE(AreLinePlaneIntersecting(n, origin, {0, 0, 0}, {0, 0, 4}));
    EXPECT_FALSE(AreLinePlaneIntersecting(n, origin, {0, 0, 3}, {0, 0, 4}));
    EXPECT_FALSE(AreLinePlaneIntersecting(n, origin, {0, 0, 0}, {4, 0, 0}));  // parallel
    Vec3 c = GetLinePlaneIntersectionCoordinate(n, origin, {1, 1, 0}, {1, 1, 4});
    EXPECT_NEAR(c.z, 2, 1e-6);
    EXPECT_NEAR(c.x, 1, 1e-6);

    EXPECT_TRUE(IsPointBetweenPoints({0, 0, 0}, {2, 0, 0}, {1, 0, 0}));
    EXPECT_TRUE(IsPointBetweenPoints({0, 0, 0}, {2, 0, 0}, {2, 0, 0}));
    EXPECT_FALSE(IsPointBetweenPoints({0, 0, 0}, {2, 0, 0}, {3, 0, 0}));
    EXPECT_FALSE(IsPointBetweenPoints({0, 0, 0}, {2, 0, 0}, {-1, 0, 0}));
}

TEST(GeometryUtils, SignedAreaFollowsWinding) {
    const std::vector<Vec2> ccw{{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    const std::vector<Vec2> cw{{0, 0}, {0, 1}, {2, 1}, {2, 0}};
    EXPECT_FLOAT_EQ(SignedArea(ccw), 2);
    EXPECT_FLOAT_EQ(SignedArea(cw), -2);
}

/*
 * Checks how polygons are cut into triangles, by general properties for a range of outlines and by
 * exact vertex indices for the smallest ones. The property test runs each outline in both windings
 * and uses the local helpers to measure triangles and to test whether a point lies inside.
 * Rejected input must give an error text, no triangles and one logged error, counted through a log
 * listener. Indices in the results refer to the caller's point order, even when the input is
 * clockwise or repeats a neighbouring point. The convex fan is tested apart, on indices alone.
 */
#include "game/geometry/Triangulation.h"

#include "game/geometry/GeometryUtils.h"
#include "game/geometry/GlassShape.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace Solvane;
using engine::Vec2;

namespace {

std::vector<Vec2> Reversed(std::vector<Vec2> v) { return {v.rbegin(), v.rend()}; }

float TriangleSignedArea(const Triangle& t) {
    const Vec2 a = t.v1.position.XY(), b = t.v2.position.XY(), c = t.v3.position.XY();
    return engine::Cross(b - a, c - a) / 2;
}

// Corners alternate between the two radii, starting with an outer one at (outer, 0), and run
// counter-clockwise. Five spikes give 10 points, 36 degrees apart.
std::vector<Vec2> Star(int spikes, float outer, float inner) {
    std::vector<Vec2> out;
    for (int i = 0; i < 2 * spikes; ++i) {
        const double a = std::numbers::pi * i / spikes;
        const float r = i % 2 ? inner : outer;
        out.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
    }
    return out;
}

// Winding number of the polygon around p (robust where a ray would pass through a corner).
int Winding(const std::vector<Vec2>& poly, Vec2 p) {
    int w = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const float side = engine::Cross(b - a, p - a);
        // Each edge owns its lower end but not its upper one, so a corner level with p is not
        // counted twice, and horizontal edges count for nothing.
        if (a.y <= p.y && b.y > p.y && side > 0) ++w;
        else if (a.y > p.y && b.y <= p.y && side < 0) --w;
    }
    return w;
}

// Mutes the console while a test expects rejected input.
struct QuietLog {
    QuietLog() { engine::Log::SetEchoToStderr(false); }
    // Turns the echo on whatever it was before, so two of these must not be nested.
    ~QuietLog() { engine::Log::SetEchoToStderr(true); }
};

} // namespace

// Every valid outline, in either winding, is cut into n - 2 triangles that all wind the same way
// (clockwise in x-y, facing -z), lie inside the outline and add up to its area.
TEST(Triangulation, SimplePolygonsAreCoveredExactly) {
    GlassShape circle;
    circle.IsCircle = true;
    GlassShape concaveLens;
    concaveLens.OpticalRadius1 = concaveLens.OpticalRadius2 = 2;
    concaveLens.OpticalDistance = 5;
    auto lensOutline = concaveLens.MeshOutline().points;

    struct Case { const char* name; std::vector<Vec2> ccw; };
    const std::vector<Case> cases = {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}},
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
        {"comb", {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
        {"arrow", {{0, 0}, {2, 1}, {4, 0}, {2, 4}}},
        {"collinear edge points", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}},
        {"star", Star(5, 1.0f, 0.4f)},
        {"circle mesh outline", circle.MeshOutline().points},
        {"concave lens mesh outline", lensOutline},
    };
    for (const Case& c : cases) {
        for (bool clockwise : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (clockwise ? " clockwise" : " counter-clockwise"));
            const std::vector<Vec2> poly = clockwise ? Reversed(c.ccw) : c.ccw;
            // Guards the table: a clockwise entry would swap the two runs and mislabel their
            // traces.
            ASSERT_GT(GeometryUtils::SignedArea(c.ccw), 0) << "case must be given counter-clockwise";
            TriangulationResult r = Triangulation::TriangulateConcavePolygon(poly);
            ASSERT_TRUE(r.Ok()) << r.error;
            // No point may be dropped, not even one in the middle of a straight edge: the 8-point
            // square needs 6 triangles.
            ASSERT_EQ(r.triangles.size(), poly.size() - 2);
            double sum = 0;
            for (const Triangle& t : r.triangles) {
                for (const Vertex& v : {t.v1, t.v2, t.v3}) {
                    // The range is asserted first because a bad index would read outside poly
                    // below.
                    ASSERT_GE(v.index, 0);
                    ASSERT_LT(v.index, static_cast<int>(poly.size()));
                    EXPECT_EQ(v.position.XY(), poly[v.index]);
                }
                const float a = TriangleSignedArea(t);
                // The strict comparison also fails flat triangles, which the outline with
                // collinear edge points could produce.
                EXPECT_LT(a, 0) << "inverted or flat triangle " << t.v1.index << " " << t.v2.index << " " << t.v3.index;
                sum += -a;
                const Vec2 centroid = (t.v1.position.XY() + t.v2.position.XY() + t.v3.position.XY()) / 3;
                // The winding is +1 or -1 inside, depending on the run's direction, so only zero
                // means outside. This catches a misplaced triangle whose area happens to fit the
                // sum.
                EXPECT_NE(Winding(poly, centroid), 0) << "triangle outside the outline";
            }
            const double area = std::fabs(GeometryUtils::SignedArea(poly));
            // The tolerance scales with the outline: the comb, with area 11, may be off by 0.0011.
            EXPECT_NEAR(sum, area, 1e-4 * area);
        }
    }
}

TEST(Triangulation, ThreePointsGiveTheReversedTriangle) {
    const std::vector<Vec2> tri{{0, 0}, {1, 0}, {0, 1}};
    auto r = Triangulation::TriangulateConcavePolygon(tri);
    ASSERT_EQ(r.triangles.size(), 1u);
    // The input is counter-clockwise, so its order must be flipped to wind clockwise, while the
    // indices still name the caller's points.
    EXPECT_EQ(r.triangles[0].v1.index, 2);
    EXPECT_EQ(r.triangles[0].v2.index, 1);
    EXPECT_EQ(r.triangles[0].v3.index, 0);
}

TEST(Triangulation, SquareClipsItsFirstEar) {
    // The first ear is vertex 0; its triangle is (0, prev 3, next 1); the rest (1, 3, 2).
    const std::vector<Vec2> sq{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    auto r = Triangulation::TriangulateConcavePolygon(sq);
    // Cutting along the other diagonal would cover the square just as well, so only exact indices
    // can pin the order of clipping.
    ASSERT_EQ(r.triangles.size(), 2u);
    EXPECT_EQ(r.triangles[0].v1.index, 0);
    EXPECT_EQ(r.triangles[0].v2.index, 3);
    EXPECT_EQ(r.triangles[0].v3.index, 1);
    EXPECT_EQ(r.triangles[1].v1.index, 1);
    EXPECT_EQ(r.triangles[1].v2.index, 3);
    EXPECT_EQ(r.triangles[1].v3.index, 2);
}

TEST(Triangulation, DegenerateAndSelfIntersectingInputIsRejected) {
    QuietLog quiet;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { const char* name; std::vector<Vec2> pts; };
    // A check of the area alone would not do here: the bow tie's signed area is 0, but the vertex
    // on an edge leaves 4 and the figure eight, which visits (2, 2) twice, leaves 8.
    const Case cases[] = {
        {"empty", {}},
        {"two points", {{0, 0}, {1, 0}}},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"only one point, repeated", {{1, 1}, {1, 1}, {1, 1}}},
        {"not finite", {{0, 0}, {1, 0}, {nan, 1}, {0, 1}}},
        {"bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}},
        {"vertex on an edge", {{0, 0}, {4, 0}, {4, 2}, {2, 0}, {0, 2}}},
        {"spike folding back", {{0, 0}, {2, 0}, {2, 2}, {2, 1}, {0, 2}}},
        {"figure eight", {{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}}},
    };
    int errors = 0;
    // The listener holds a reference to errors, so it has to be removed before this test returns.
    // The loop uses EXPECT, which carries on after a failure and still reaches the removal.
    int id = engine::Log::AddListener([&](const std::string&, const std::string&, engine::LogType t) {
        if (t == engine::LogType::Error) ++errors;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Triangulation::TriangulateConcavePolygon(c.pts);
        EXPECT_FALSE(r.Ok());
        EXPECT_FALSE(r.error.empty());
        EXPECT_TRUE(r.triangles.empty());
        EXPECT_FALSE(Triangulation::ValidateSimplePolygon(c.pts).empty());
    }
    engine::Log::RemoveListener(id);
    // One error per case in total, across both the triangulation and the separate validation call.
    EXPECT_EQ(errors, static_cast<int>(std::size(cases)));
}

TEST(Triangulation, CoincidingNeighboursCountOnce) {
    struct Case { const char* name; std::vector<Vec2> pts; int dropped; };
    // The later point of a coinciding pair is the one dropped; for the closing point that is index
    // 4, not 0. The last case differs by 5e-7, so comparing for exact equality would miss it.
    const Case cases[] = {
        {"repeated corner", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}, 2},
        {"closing point", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 4},
        {"nearly repeated corner", {{0, 0}, {1, 0}, {1, 1}, {1 - 5e-7f, 1}, {0, 1}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Triangulation::TriangulateConcavePolygon(c.pts);
        ASSERT_TRUE(r.Ok()) << r.error;
        // Five points less the dropped one leave four corners, hence two triangles.
        ASSERT_EQ(r.triangles.size(), 2u);
        for (const Triangle& t : r.triangles) {
            for (const Vertex& v : {t.v1, t.v2, t.v3}) EXPECT_NE(v.index, c.dropped);
            EXPECT_LT(TriangleSignedArea(t), 0);
        }
    }
}

TEST(Triangulation, ConvexFan) {
    std::vector<Vertex> v;
    // The points lie on one line, so the fan must go by order alone, without looking at the
    // geometry.
    for (int i = 0; i < 5; ++i) v.push_back({i, {static_cast<float>(i), 0, 0}});
    auto tris = Triangulation::TriangulateConvexPolygon(v);
    ASSERT_EQ(tris.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tris[i].v1.index, 0);
        EXPECT_EQ(tris[i].v2.index, i + 1);
        EXPECT_EQ(tris[i].v3.index, i + 2);
    }
    EXPECT_TRUE(Triangulation::TriangulateConvexPolygon(std::span<const Vertex>(v.data(), 2)).empty());
}

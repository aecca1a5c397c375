// Polygon clipping: what is kept, and how attributes are interpolated at the cut.
#include "engine/render/Clipping.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

std::vector<ClipVertex> Tri() {
    return {{{0, 0, 0}, Color::Red(), {0, 0}}, {{4, 0, 0}, Color::Green(), {1, 0}}, {{0, 4, 0}, Color::Blue(), {0, 1}}};
}

TEST(Clipping, PlaneThroughATriangleLeavesAQuadWithInterpolatedAttributes) {
    auto poly = Tri();
    ClipPolygon(poly, {-1, 0, 0}, 2);  // keep x <= 2
    ASSERT_EQ(poly.size(), 4u);
    bool sawMidEdge = false;
    for (const ClipVertex& v : poly) {
        EXPECT_LE(v.p.x, 2 + 1e-6);
        if (std::abs(v.p.x - 2) < 1e-6 && std::abs(v.p.y) < 1e-6) {
            sawMidEdge = true;  // halfway along the red-green edge
            EXPECT_NEAR(v.color.r, 0.5f, 1e-6);
            EXPECT_NEAR(v.color.g, 0.5f, 1e-6);
            EXPECT_NEAR(v.uv.x, 0.5f, 1e-6);
        }
    }
    EXPECT_TRUE(sawMidEdge);
}

TEST(Clipping, AllInsideIsUntouchedAllOutsideIsEmpty) {
    auto poly = Tri();
    ClipPolygonToRect(poly, {-1, -1}, {5, 5});
    EXPECT_EQ(poly.size(), 3u);
    ClipPolygonToRect(poly, {10, 10}, {20, 20});
    EXPECT_TRUE(poly.empty());
    ClipPolygon(poly, {1, 0, 0}, 0);  // empty stays empty
    EXPECT_TRUE(poly.empty());
}

TEST(Clipping, RectCutsEveryCorner) {
    auto poly = Tri();
    ClipPolygonToRect(poly, {0.5f, 0.5f}, {1.5f, 1.5f});  // a unit square fully inside the triangle
    ASSERT_EQ(poly.size(), 4u);
    for (const ClipVertex& v : poly) {
        EXPECT_GE(v.p.x, 0.5 - 1e-6);
        EXPECT_LE(v.p.x, 1.5 + 1e-6);
        EXPECT_GE(v.p.y, 0.5 - 1e-6);
        EXPECT_LE(v.p.y, 1.5 + 1e-6);
    }
}

} // namespace

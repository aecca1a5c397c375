/*
 * Checks flat polygon triangulation and the extrusion of 2D outlines into solids, with exact index
 * lists for small inputs and geometric properties for larger ones. The property checks rest on
 * volume: SignedVolume of a closed, outward-facing mesh must equal the outline's unsigned area
 * times the height. Outlines come from literal points or from GlassShape::MeshOutline and go
 * through GenerateFromPolygon, whose result must be Ok before its mesh is examined. The bad-input
 * test switches the log's shared stderr echo off and on again around the expected failures.
 */
#include "game/geometry/GeneratedMesh.h"

#include "game/geometry/GeometryUtils.h"
#include "game/geometry/GlassShape.h"
#include "game/geometry/Triangulation.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Solvane;
using engine::Vec2;
using engine::Vec3;

namespace {

// Volume enclosed by a closed mesh; positive when every face points outwards.
double SignedVolume(const MeshData& m) {
    // Adds the signed volume of the tetrahedron each triangle forms with the origin; the parts
    // outside a closed solid cancel, wherever the origin lies. The bound t + 2 < size() avoids the
    // unsigned wrap that size() - 2 would have on an empty mesh.
    double v = 0;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        const Vec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], c = m.vertices[m.triangles[t + 2]];
        v += engine::Dot(a, engine::Cross(b, c)) / 6.0;
    }
    return v;
}

std::vector<Vec2> Reversed(std::vector<Vec2> v) { return {v.rbegin(), v.rend()}; }

} // namespace

TEST(GeneratedMesh, ConvexPlaneMeshGivesEachTriangleItsOwnVertices) {
    const std::vector<Vec3> quad{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    MeshResult fwd = GeneratedMesh::MakePlaneMesh(quad, true, true);
    ASSERT_TRUE(fwd.Ok());
    EXPECT_EQ(fwd.mesh.vertices, (std::vector<Vec3>{quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]}));
    // The fan is (0, 1, 2) and (0, 2, 3), stored as six vertices. The second argument changes only
    // the index order within each triangle: 2, 1, 0 here, 0, 1, 2 for false.
    EXPECT_EQ(fwd.mesh.triangles, (std::vector<int>{2, 1, 0, 5, 4, 3}));
    MeshResult rev = GeneratedMesh::MakePlaneMesh(quad, false, true);
    EXPECT_EQ(rev.mesh.vertices, fwd.mesh.vertices);
    EXPECT_EQ(rev.mesh.triangles, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(GeneratedMesh, ConcavePlaneMeshSharesThePoints) {
    const std::vector<Vec3> sq{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    MeshResult fwd = GeneratedMesh::MakePlaneMesh(sq, true, false);
    ASSERT_TRUE(fwd.Ok());
    EXPECT_EQ(fwd.mesh.vertices, sq);
    // The square is cut along the diagonal from point 1 to point 3. Reversing flips each triple in
    // place, 0, 3, 1 to 1, 3, 0, and keeps the order of the triangles.
    EXPECT_EQ(fwd.mesh.triangles, (std::vector<int>{0, 3, 1, 1, 3, 2}));
    MeshResult rev = GeneratedMesh::MakePlaneMesh(sq, false, false);
    EXPECT_EQ(rev.mesh.triangles, (std::vector<int>{1, 3, 0, 2, 3, 1}));
}

TEST(GeneratedMesh, SquareExtrusionLayout) {
    const std::vector<Vec2> sq{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    MeshResult r = GeneratedMesh::GenerateFromPolygon(sq, 1);
    ASSERT_TRUE(r.Ok()) << r.error;
    const MeshData& m = r.mesh;
    // Front 4, back 4, then 4 sides of two triangles with three vertices each.
    ASSERT_EQ(m.vertices.size(), 4u + 4u + 4u * 6u);
    ASSERT_EQ(m.TriangleCount(), 2 + 2 + 8);
    ASSERT_EQ(m.normals.size(), m.vertices.size());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.vertices[i], Vec3(sq[i], -0.5f));
        EXPECT_EQ(m.vertices[4 + i], Vec3(sq[i], 0.5f));
        EXPECT_EQ(m.normals[i], (Vec3{0, 0, -1}));
        EXPECT_EQ(m.normals[4 + i], (Vec3{0, 0, 1}));
    }
    // The first side runs from point 0 to point 1: (p0 + o, p0 - o, p1 - o) and (p0 + o, p1 - o, p1 + o).
    EXPECT_EQ(m.vertices[8], (Vec3{-1, -1, 0.5f}));
    EXPECT_EQ(m.vertices[9], (Vec3{-1, -1, -0.5f}));
    EXPECT_EQ(m.vertices[10], (Vec3{1, -1, -0.5f}));
    EXPECT_EQ(m.vertices[13], (Vec3{1, -1, 0.5f}));
    // The square is centred on the origin, so a side vertex's own x and y point outwards: corner
    // (-1, -1) on the bottom side, normal (0, -1), gives 1. An off-centre or concave outline would
    // need another test.
    for (size_t v = 8; v < m.vertices.size(); ++v) {
        const Vec3 n = m.normals[v];
        const Vec3 outward = Vec3{m.vertices[v].x, m.vertices[v].y, 0};
        EXPECT_NEAR(n.z, 0, 1e-6f);
        EXPECT_NEAR(n.Length(), 1, 1e-6f);
        EXPECT_GT(engine::Dot(n, outward), 0) << "side vertex " << v;
    }
    for (int i : m.triangles) {
        ASSERT_GE(i, 0);
        ASSERT_LT(i, static_cast<int>(m.vertices.size()));
    }
    EXPECT_NEAR(SignedVolume(m), 4.0, 1e-5);
}

TEST(GeneratedMesh, ExtrudedOutlinesAreClosedAndFaceOutwards) {
    GlassShape circle;
    circle.IsCircle = true;
    GlassShape prism;
    prism.IsPrism = true;
    std::vector<Vec2> prismPts = prism.MeshOutline().points;
    struct Case { const char* name; std::vector<Vec2> pts; float height; };
    const std::vector<Case> cases = {
        {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1},
        {"L clockwise", Reversed({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}), 1},
        {"circle mesh outline", circle.MeshOutline().points, 1},
        {"prism, thick", prismPts, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshResult r = GeneratedMesh::GenerateFromPolygon(c.pts, c.height);
        ASSERT_TRUE(r.Ok()) << r.error;
        const size_t n = c.pts.size();
        // Two caps of n - 2 triangles plus two triangles for each of n sides: the L has 6 corners,
        // so 8 + 12 = 20. This holds only for outlines without repeated points.
        EXPECT_EQ(r.mesh.TriangleCount(), static_cast<int>(2 * (n - 2) + 2 * n));
        // The clockwise L has a signed area of -3 but must still give a volume of +3: input
        // winding must not turn the solid inside out.
        const double area = std::fabs(GeometryUtils::SignedArea(c.pts));
        EXPECT_NEAR(SignedVolume(r.mesh), area * c.height, 1e-4 * area * c.height);
        for (size_t v = 0; v < n; ++v) EXPECT_EQ(r.mesh.normals[v], (Vec3{0, 0, -1}));
    }
}

// Every shape a glass can have gives a closed, outward-facing solid from its mesh outline.
TEST(GeneratedMesh, EveryGlassShapeExtrudes) {
    auto flag = [](bool GlassShape::*f) { GlassShape s; s.*f = true; return s; };
    auto lens = [](float r1, float r2, float d, float f) {
        GlassShape s;
        s.OpticalRadius1 = r1; s.OpticalRadius2 = r2; s.OpticalDistance = d; s.FlatDistance = f;
        return s;
    };
    struct Case { const char* name; GlassShape shape; };
    const Case cases[] = {
        {"prism", flag(&GlassShape::IsPrism)},       {"triangle", flag(&GlassShape::IsTriangle)},
        {"rectangle", flag(&GlassShape::IsRectangle)}, {"diamond", flag(&GlassShape::IsDiamond)},
        {"circle", flag(&GlassShape::IsCircle)},     {"half circle", flag(&GlassShape::IsHalfCircle)},
        {"convex lens", lens(1, 1, 1, 0)},           {"convex lens, flat band", lens(1, 1, 1, 0.2f)},
        {"convex lens, negative band", lens(1, 1, 1, -1)}, {"asymmetric lens", lens(2, 1, 2, 0)},
        {"concave lens", lens(2, 2, 5, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const, and building a lens outline can raise the shape's FlatDistance, so
        // each case works on a copy.
        GlassShape shape = c.shape;
        ShapeOutline outline = shape.MeshOutline();
        ASSERT_TRUE(outline.HasShape()) << outline.error;
        MeshResult r = GeneratedMesh::GenerateFromPolygon(outline.points, 1);
        ASSERT_TRUE(r.Ok()) << r.error;
        // Lens faces can meet in a repeated point, which adds no side, so n counts distinct
        // corners. A bandless convex lens of six points, three to a face, has only four.
        const int n = static_cast<int>(Triangulation::DistinctCorners(outline.points).size());
        EXPECT_EQ(r.mesh.TriangleCount(), 2 * (n - 2) + 2 * n);
        const double area = std::fabs(GeometryUtils::SignedArea(outline.points));
        EXPECT_NEAR(SignedVolume(r.mesh), area, 1e-4 * area);
        for (const Vec3& nrm : r.mesh.normals) EXPECT_NEAR(nrm.Length(), 1, 1e-5f);
    }
}

TEST(GeneratedMesh, BadOutlineOrHeightGivesNoMesh) {
    engine::Log::SetEchoToStderr(false);
    // The edges (0, 0)-(1, 1) and (1, 0)-(0, 1) cross at (0.5, 0.5), so the outline has no single
    // inside to fill.
    const std::vector<Vec2> bowTie{{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    const std::vector<Vec2> sq{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    MeshResult a = GeneratedMesh::GenerateFromPolygon(bowTie, 1);
    EXPECT_FALSE(a.Ok());
    EXPECT_TRUE(a.mesh.vertices.empty());
    EXPECT_TRUE(a.mesh.triangles.empty());
    // NaN is listed because it compares false with everything: a check written as height <= 0
    // would let it through.
    for (float h : {0.0f, -1.0f, std::nanf("")}) {
        MeshResult b = GeneratedMesh::GenerateFromPolygon(sq, h);
        EXPECT_FALSE(b.Ok());
        EXPECT_TRUE(b.mesh.vertices.empty());
    }
    EXPECT_FALSE(GeneratedMesh::MakePlaneMesh(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}}, true, true).Ok());
    engine::Log::SetEchoToStderr(true);
}

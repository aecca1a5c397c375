/*
 * Checks how a glass piece's settings become an outline: which kind wins when several are set, the
 * points each kind produces, and how unusable settings are reported. GetPoints takes a point
 * budget and returns a closed, counter-clockwise outline. MeshOutline and ColliderOutline build on
 * the same shapes with separate default budgets. GetPoints can also write back to the shape by
 * raising a negative FlatDistance, so tests copy shapes held in const tables. LogCapture watches
 * the warning that goes with that change.
 */
#include "game/geometry/GlassShape.h"

#include "game/geometry/GeometryUtils.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <limits>
#include <string>
#include <vector>

using namespace Solvane;
using engine::Vec2;

namespace {

void ExpectPoints(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected, float eps = 1e-5f) {
    // The size check must be fatal, as the loop indexes both vectors. It returns only from this
    // helper, so the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, eps) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, eps) << "point " << i;
    }
}

// No shape flag is set, so the radii and the distance alone decide the kind. A distance below r1 +
// r2 makes a convex lens, and one equal to or above it a concave lens.
GlassShape Lens(float r1, float r2, float d, float f = 0) {
    GlassShape s;
    s.OpticalRadius1 = r1;
    s.OpticalRadius2 = r2;
    s.OpticalDistance = d;
    s.FlatDistance = f;
    return s;
}

// Collects the console's warnings while alive.
class LogCapture {
public:
    LogCapture() {
        engine::Log::SetEchoToStderr(false);
        // The listener holds this object's address, so the object must stay where it is until the
        // destructor has removed the listener.
        id_ = engine::Log::AddListener([this](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Warning) warnings.push_back(m);
        });
    }
    ~LogCapture() {
        // The listener goes first, while warnings still exists, so no later message can be
        // appended to a destroyed vector. The echo is then switched on, whatever its state was
        // before.
        engine::Log::RemoveListener(id_);
        engine::Log::SetEchoToStderr(true);
    }
    std::vector<std::string> warnings;

private:
    // The handle from AddListener, needed to remove this listener and no other.
    int id_ = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Shape choice and defaults
// ---------------------------------------------------------------------------------------------

TEST(GlassShape, DefaultsHaveNoShape) {
    GlassShape s;
    EXPECT_EQ(s.circle_npoints_2dcollider, 1000);
    EXPECT_EQ(s.circle_npoints_mesh, 100);
    EXPECT_EQ(s.Kind(), GlassShapeKind::None);
    ShapeOutline o = s.GetPoints(100);
    EXPECT_FALSE(o.HasShape());
    // No shape with an empty error means that nothing was chosen. Settings that were chosen but
    // cannot be built give no shape with an error text.
    EXPECT_TRUE(o.error.empty());
    EXPECT_FALSE(s.MeshOutline().HasShape());
}

TEST(GlassShape, FirstMatchingSettingDecides) {
    struct Case { const char* name; GlassShape s; GlassShapeKind kind; };
    // Each row starts from a valid convex lens, so every flag also competes with the lens
    // settings. The circle rows set OpticalDistance to 0, which takes the lens out of the choice.
    auto with = [](auto set) { GlassShape s = Lens(1, 1, 1); set(s); return s; };
    const Case cases[] = {
        {"prism over all", with([](GlassShape& s) { s.IsPrism = s.IsTriangle = s.IsRectangle = s.IsDiamond = s.IsCircle = true; }), GlassShapeKind::Prism},
        {"triangle over rectangle", with([](GlassShape& s) { s.IsTriangle = s.IsRectangle = true; }), GlassShapeKind::Triangle},
        {"rectangle over diamond", with([](GlassShape& s) { s.IsRectangle = s.IsDiamond = true; }), GlassShapeKind::Rectangle},
        {"diamond over lens", with([](GlassShape& s) { s.IsDiamond = true; }), GlassShapeKind::Diamond},
        {"lens over circles", with([](GlassShape& s) { s.IsHalfCircle = s.IsCircle = true; }), GlassShapeKind::ConvexLens},
        {"concave lens", Lens(1, 1, 2), GlassShapeKind::ConcaveLens},
        {"half circle over circle", with([](GlassShape& s) { s.OpticalDistance = 0; s.IsHalfCircle = s.IsCircle = true; }), GlassShapeKind::HalfCircle},
        {"circle", with([](GlassShape& s) { s.OpticalDistance = 0; s.IsCircle = true; }), GlassShapeKind::Circle},
    };
    for (const Case& c : cases) EXPECT_EQ(c.s.Kind(), c.kind) << c.name;
}

// ---------------------------------------------------------------------------------------------
// Outlines against hand-computed points
// ---------------------------------------------------------------------------------------------

TEST(GlassShape, OutlinesMatchHandComputedPoints) {
    auto flag = [](bool GlassShape::*f) { GlassShape s; s.*f = true; return s; };
    const float r = 0.5f * std::sqrt(3.0f) / 2;  // 0.4330127
    const float x1 = 0.76794919f;                  // 2.5 - 2 cos 30
    struct Case { const char* name; GlassShape s; int n; std::vector<Vec2> points; };
    // For the convex lens, the first face's arc has its centre at (-0.14433757, 0) and passes
    // through (0, 0.5). Its radius is sqrt(0.14433757^2 + 0.5^2) = 0.5204165, so its middle
    // reaches x = 0.376079. A band of 0.2 moves each face out by 0.1, to 0.476079. A band of -1
    // moves each back by 0.5, past the other, leaving 0.5 - 0.376079 = 0.123921.
    const std::vector<Case> cases = {
        {"prism", flag(&GlassShape::IsPrism), 0,
         {{0, 0.57735026f}, {-0.5f, -0.28867513f}, {0.5f, -0.28867513f}, {0, 0.57735026f}}},
        {"right triangle", flag(&GlassShape::IsTriangle), 0,
         {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}}},
        {"rectangle", flag(&GlassShape::IsRectangle), 0,
         {{-0.165f, 0.75f}, {-0.165f, -0.75f}, {0.165f, -0.75f}, {0.165f, 0.75f}, {-0.165f, 0.75f}}},
        {"diamond", flag(&GlassShape::IsDiamond), 0,
         {{-0.265f, -0.162f}, {0.265f, -0.162f}, {0.5f, 0}, {0, 0.41615528f}, {-0.5f, 0}, {-0.265f, -0.162f}}},
        {"circle n 5", flag(&GlassShape::IsCircle), 5, {{0, 0.5f}, {-0.5f, 0}, {0, -0.5f}, {0.5f, 0}, {0, 0.5f}}},
        {"circle n 7", flag(&GlassShape::IsCircle), 7,
         {{0, 0.5f}, {-r, 0.25f}, {-r, -0.25f}, {0, -0.5f}, {r, -0.25f}, {r, 0.25f}, {0, 0.5f}}},
        {"half circle n 4", flag(&GlassShape::IsHalfCircle), 4, {{0.5f, 0}, {0, 0.5f}, {-0.5f, 0}, {0.5f, 0}}},
        {"half circle n 5", flag(&GlassShape::IsHalfCircle), 5,
         {{0.5f, 0}, {0.25f, r}, {-0.25f, r}, {-0.5f, 0}, {0.5f, 0}}},
        {"convex lens", Lens(1, 1, 1), 6,
         {{0, -0.5f}, {0.376079f, 0}, {0, 0.5f}, {0, 0.5f}, {-0.376079f, 0}, {0, -0.5f}}},
        {"convex lens with a flat band", Lens(1, 1, 1, 0.2f), 6,
         {{0.1f, -0.5f}, {0.476079f, 0}, {0.1f, 0.5f}, {-0.1f, 0.5f}, {-0.476079f, 0}, {-0.1f, -0.5f}, {0.1f, -0.5f}}},
        {"odd budget uses whole halves", Lens(1, 1, 1), 7,
         {{0, -0.5f}, {0.376079f, 0}, {0, 0.5f}, {0, 0.5f}, {-0.376079f, 0}, {0, -0.5f}}},
        {"asymmetric convex lens", Lens(2, 1, 2), 6,
         {{0, -0.5f}, {0.222071f, 0}, {0, 0.5f}, {0, 0.5f}, {-0.4396f, 0}, {0, -0.5f}}},
        {"negative flat band", Lens(1, 1, 1, -1), 6,
         {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.123921f, 0}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.123921f, 0}, {-0.5f, -0.5f}}},
        {"concave lens", Lens(2, 2, 5), 6,
         {{x1, 1}, {-x1, 1}, {-0.5f, 0}, {-x1, -1}, {x1, -1}, {0.5f, 0}, {x1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlassShape s = c.s;
        ShapeOutline o = s.GetPoints(c.n);
        ASSERT_TRUE(o.HasShape()) << o.error;
        ExpectPoints(o.points, c.points);
        // Compared exactly: the closing point must equal the first one, not merely lie near it.
        EXPECT_EQ(o.points.front(), o.points.back()) << "closed";
        EXPECT_GT(GeometryUtils::SignedArea(o.points), 0) << "counter-clockwise";
    }
}

TEST(GlassShape, CircleWithTheMeshBudget) {
    GlassShape s;
    s.IsCircle = true;
    ShapeOutline o = s.GetPoints(100);
    ASSERT_EQ(o.points.size(), 100u);
    EXPECT_EQ(o.points.front(), (Vec2{0, 0.5f}));
    EXPECT_EQ(o.points.back(), (Vec2{0, 0.5f}));
    for (size_t i = 0; i < o.points.size(); ++i) {
        EXPECT_NEAR(o.points[i].Length(), 0.5f, 1e-6f);
        // The 100 points make 99 steps because the last repeats the first. They start at the top
        // and go counter-clockwise, hence the minus sign on the sine.
        const double a = 2 * std::numbers::pi * static_cast<double>(i) / 99;
        EXPECT_NEAR(o.points[i].x, -0.5 * std::sin(a), 1e-6);
        EXPECT_NEAR(o.points[i].y, 0.5 * std::cos(a), 1e-6);
    }
    ShapeOutline mesh = s.MeshOutline();
    // The mesh outline leaves out the closing point, so it ends at index 98. The collider outline
    // keeps all 1000.
    ASSERT_EQ(mesh.points.size(), 99u);
    EXPECT_EQ(mesh.points.back(), o.points[98]);
    EXPECT_EQ(s.ColliderOutline().points.size(), 1000u);
}

TEST(GlassShape, HalfCircleWithTheMeshBudget) {
    GlassShape s;
    s.IsHalfCircle = true;
    ShapeOutline o = s.GetPoints(100);
    ASSERT_EQ(o.points.size(), 100u);
    EXPECT_EQ(o.points[0], (Vec2{0.5f, 0}));
    // Points 0 to 98 form the arc, so 49 is its middle, at 90 degrees. Point 99 closes the shape
    // along the flat side.
    EXPECT_NEAR(o.points[49].x, 0, 1e-6);
    EXPECT_NEAR(o.points[49].y, 0.5, 1e-6);
    EXPECT_NEAR(o.points[98].x, -0.5, 1e-6);
    EXPECT_NEAR(o.points[98].y, 0, 1e-6);
    EXPECT_EQ(o.points[99], (Vec2{0.5f, 0}));
    // The small allowance is for the far end of the arc, where the sine of pi need not round to
    // exactly 0.
    for (int i = 0; i <= 98; ++i) EXPECT_GE(o.points[i].y, -1e-6f);
}

TEST(GlassShape, ConvexLensIsOneHighAndSymmetric) {
    for (float f : {0.0f, 0.2f}) {
        SCOPED_TRACE(f);
        GlassShape s = Lens(1, 1, 1, f);
        ShapeOutline o = s.GetPoints(100);
        // Without a band the two faces already meet at the bottom, so the outline closes itself.
        // With one, their ends are 0.2 apart and a closing point is added.
        ASSERT_EQ(o.points.size(), f == 0 ? 100u : 101u);
        const int h = 50;
        float minY = 1, maxY = -1;
        for (Vec2 p : o.points) { minY = std::min(minY, p.y); maxY = std::max(maxY, p.y); }
        EXPECT_NEAR(maxY - minY, 1.0f, 1e-6f);
        for (int i = 0; i < h; ++i) {
            // Indices 0 to 49 are the first face, from bottom to top, and 50 to 99 the second,
            // from top to bottom. For i = 0, p is the bottom of the first face, m its top and q
            // the top of the second. The symmetry relies on equal radii.
            const Vec2 p = o.points[i], q = o.points[h + i], m = o.points[h - 1 - i];
            // Point symmetry between the faces (apart from the band), mirror symmetry about x.
            EXPECT_NEAR(q.x, -p.x, 1e-5f);
            EXPECT_NEAR(q.y, -p.y, 1e-5f);
            EXPECT_NEAR(m.x, p.x, 1e-5f);
            EXPECT_NEAR(m.y, -p.y, 1e-5f);
            // The first face is an arc about (-0.5, 0) scaled by 1 / (2 sqrt 3): flatter than R1.
            EXPECT_NEAR(Distance(p - Vec2{f / 2, 0}, {-0.14433757f, 0}), 0.52041650f, 1e-5f);
        }
        // The first face starts at f / 2 and the second ends at -f / 2, so the gap between them is
        // the full band.
        EXPECT_NEAR(o.points[0].x - o.points[2 * h - 1].x, f, 1e-6f);
    }
}

TEST(GlassShape, ConcaveLensHasStraightTopAndBottom) {
    GlassShape s = Lens(2, 2, 5);
    ShapeOutline o = s.GetPoints(100);
    // One top corner comes first, then 50 points of the left face going down and 50 of the right
    // face coming up. The last point repeats the first, which makes 101.
    ASSERT_EQ(o.points.size(), 101u);
    EXPECT_NEAR(o.points[0].y, 1, 1e-6f);
    EXPECT_NEAR(o.points[1].y, 1, 1e-6f);      // the top edge
    EXPECT_NEAR(o.points[50].y, -1, 1e-6f);
    EXPECT_NEAR(o.points[51].y, -1, 1e-6f);    // the bottom edge
    // The circles' centres lie outside the glass, at x = 2.5 and -2.5, so each face bends towards
    // the middle: 2.5 - 2 leaves the waist at x = 0.5.
    for (int i = 51; i <= 100; ++i) EXPECT_NEAR(Distance(o.points[i], {2.5f, 0}), 2.0f, 1e-5f);
    for (int i = 1; i <= 50; ++i) EXPECT_NEAR(Distance(o.points[i], {-2.5f, 0}), 2.0f, 1e-5f);
    EXPECT_GT(GeometryUtils::SignedArea(o.points), 0);
}

// The shipped concave lens (R1 = R2 = 1, distance 2.5): each face is exactly half a turn, so the
// arc's direction rests on the sign of a zero cross product. Both faces must curve inwards, in
// the collider's outline and in the mesh's: a 2.5 x 2 block less two half-discs of radius 1.
TEST(GlassShape, ShippedConcaveLensCurvesInwardsInColliderAndMesh) {
    const char* assets = std::getenv("SOLVANE_ASSETS");
    // Fatal, because building a std::string from a null pointer is undefined.
    ASSERT_NE(assets, nullptr) << "the tests run with SOLVANE_ASSETS set";
    std::ifstream in(std::string(assets) + "/templates/glass_lens_concave.json");
    ASSERT_TRUE(in) << "the shipped template";
    const nlohmann::json tpl = nlohmann::json::parse(in);
    GlassShape s;
    for (const auto& c : tpl.at("components"))
        if (c.at("type") == "Glass") {
            s.OpticalRadius1 = c.at("fields").at("OpticalRadius1").get<float>();
            s.OpticalRadius2 = c.at("fields").at("OpticalRadius2").get<float>();
            s.OpticalDistance = c.at("fields").at("OpticalDistance").get<float>();
        }
    // The distance 2.5 is more than the radii's sum of 2, so the lens is concave.
    ASSERT_EQ(s.Kind(), GlassShapeKind::ConcaveLens);
    const float halfWidth = s.OpticalDistance / 2;
    // With radius 1 and a height of 2, each centre lies on the straight side of the block, at x =
    // 1.25 or -1.25.
    const Vec2 c1{halfWidth, 0}, c2{-halfWidth, 0};
    for (ShapeOutline o : {s.ColliderOutline(), s.MeshOutline()}) {
        ASSERT_TRUE(o.HasShape()) << o.error;
        SCOPED_TRACE(o.points.size());
        float nearestToCentre = 10;
        for (Vec2 p : o.points) {
            // A face bulging outwards would still lie on its circle but reach x = 2.25, so this
            // bound is what catches an arc drawn the wrong way round.
            EXPECT_LE(std::fabs(p.x), halfWidth + 1e-5f) << p.x << "," << p.y;
            EXPECT_LE(std::fabs(p.y), 1 + 1e-5f) << p.x << "," << p.y;
            const bool onFace = std::fabs(Distance(p, c1) - s.OpticalRadius1) < 1e-5f ||
                                std::fabs(Distance(p, c2) - s.OpticalRadius2) < 1e-5f;
            EXPECT_TRUE(onFace) << p.x << "," << p.y;
            // The window must be wide enough to catch a point of the coarser outline. With 50
            // points to a face the step is pi / 49 = 0.064, so the middle pair lies at y = 0.032
            // and -0.032, where x is about 0.2505.
            if (std::fabs(p.y) < 0.05f) nearestToCentre = std::min(nearestToCentre, std::fabs(p.x));
        }
        EXPECT_NEAR(nearestToCentre, halfWidth - 1, 2e-3f) << "the waist, 0.5 wide";
        const double area = GeometryUtils::SignedArea(o.points);
        // The block of 5 less two half-discs of area pi / 2 leaves about 1.858. Faces bulging
        // outwards would give about 8.14 instead. The tolerance covers the chords that stand in
        // for the arcs.
        EXPECT_NEAR(area, 2 * s.OpticalDistance - std::numbers::pi, 0.02) << "counter-clockwise, faces inwards";
    }
}

TEST(GlassShape, NegativeFlatDistanceIsRaisedToTheLensWidth) {
    {
        LogCapture log;
        GlassShape s = Lens(1, 1, 1, -0.5f);  // width R1 + R2 - D = 1
        ASSERT_TRUE(s.GetPoints(100).HasShape());
        // The raised value is stored in the shape itself, -0.5 becoming -1. That is why the second
        // GetPoints call below finds nothing to correct.
        EXPECT_EQ(s.FlatDistance, -1.0f);
        ASSERT_EQ(log.warnings.size(), 1u);
        EXPECT_EQ(log.warnings[0], "negative FlatDistance should be larger than the lens width; increasing.");
        EXPECT_EQ(s.GetPoints(100).points.size(), 101u);
        EXPECT_EQ(log.warnings.size(), 1u);  // already wide enough: no second warning
    }
    {
        LogCapture log;
        // A band of -2 is already beyond the width of 1, so it is kept as given and not pulled
        // back to -1.
        GlassShape s = Lens(1, 1, 1, -2);
        ASSERT_TRUE(s.GetPoints(100).HasShape());
        EXPECT_EQ(s.FlatDistance, -2.0f);
        EXPECT_TRUE(log.warnings.empty());
    }
}

TEST(GlassShape, SettingsWithoutARealOutlineAreReported) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GlassShape circle;
    circle.IsCircle = true;
    GlassShape half;
    half.IsHalfCircle = true;
    struct Case { const char* name; GlassShape s; int n; };
    // With radii 3 and 0.5 and centres 1 apart, the small circle lies wholly inside the large one
    // and they never meet. A concave face must reach y = 1, which a radius of 0.5 cannot. The
    // budgets are each one below what an area needs: 3 points on a circle are only two distinct
    // ones once it is closed.
    const Case cases[] = {
        {"face inside the other", Lens(3, 0.5f, 1), 100},
        {"concave radius below 1", Lens(0.5f, 0.5f, 2), 100},
        {"not finite", Lens(nan, 1, 1), 100},
        {"infinite distance", Lens(1, 1, std::numeric_limits<float>::infinity()), 100},
        {"negative radius", Lens(-1, 3, 1), 100},
        {"lens budget", Lens(1, 1, 1), 3},
        {"circle budget", circle, 3},
        {"half circle budget", half, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlassShape s = c.s;
        ShapeOutline o = s.GetPoints(c.n);
        EXPECT_FALSE(o.HasShape());
        EXPECT_FALSE(o.error.empty());
    }
}

TEST(GlassShape, BuildLensHalfWritesTheShorterArc) {
    // A value no arc here can produce, so any slot still holding it was not written.
    const Vec2 unset{9, 9};
    std::vector<Vec2> pts(5, unset);
    // Three points go in from index 1, at 0, 45 and 90 degrees about the centre. The slots on
    // either side must keep their old values.
    GlassShape::BuildLensHalf(pts, {0, 0}, {1, 0}, {0, 1}, 3, 1, false, 0);
    ExpectPoints(pts, {unset, {1, 0}, {0.70710678f, 0.70710678f}, {0, 1}, unset});

    // This end lies the other way round, so the arc runs clockwise. Here each point is halved and
    // then moved by 0.25 in x: (1, 0) becomes (0.75, 0) and (0, -1) becomes (0.25, -0.5). Slot 3
    // still holds the end of the first call's arc.
    GlassShape::BuildLensHalf(pts, {0, 0}, {1, 0}, {0, -1}, 3, 0, true, 0.25f);
    ExpectPoints(pts, {{0.75f, 0}, {0.60355339f, -0.35355339f}, {0.25f, -0.5f}, {0, 1}, unset});

    std::vector<Vec2> one(1, unset);  // a single point is the start, not a division by zero
    GlassShape::BuildLensHalf(one, {0, 0}, {1, 0}, {0, 1}, 1, 0, false, 0);
    ExpectPoints(one, {{1, 0}});

    std::vector<Vec2> none(2, unset);
    // A count of 0 writes nothing, not even the start point.
    GlassShape::BuildLensHalf(none, {0, 0}, {1, 0}, {0, 1}, 0, 0, false, 0);
    EXPECT_EQ(none, (std::vector<Vec2>{unset, unset}));
}

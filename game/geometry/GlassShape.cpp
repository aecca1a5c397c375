// GlassShape.cpp: outlines of the glass shapes.
#include "game/geometry/GlassShape.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <numbers>

namespace Solvane {

using engine::Vec2;

namespace {

// Smallest point budget that gives a circular outline with area.
constexpr int kMinBudget = 4;

// Turns counter-clockwise for a positive angle. The work is done in double and narrowed once, so a
// fine arc does not gather float error.
Vec2 Rotated(Vec2 v, double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    return {static_cast<float>(c * v.x - s * v.y), static_cast<float>(s * v.x + c * v.y)};
}

std::vector<Vec2> Closed(std::initializer_list<Vec2> corners) {
    std::vector<Vec2> out(corners);
    out.push_back(out.front());
    return out;
}

ShapeOutline Fail(std::string why) { return {{}, std::move(why)}; }

bool Finite(float v) { return std::isfinite(v); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Shape choice
// ---------------------------------------------------------------------------------------------

GlassShapeKind GlassShape::Kind() const {
    if (IsPrism) return GlassShapeKind::Prism;
    if (IsTriangle) return GlassShapeKind::Triangle;
    if (IsRectangle) return GlassShapeKind::Rectangle;
    if (IsDiamond) return GlassShapeKind::Diamond;
    // Two circles that just touch (distance equal to R1 + R2) count as concave. A zero, negative
    // or NaN distance fails the first test and falls through to the circle flags.
    if (OpticalDistance > 0)
        return OpticalDistance < OpticalRadius1 + OpticalRadius2 ? GlassShapeKind::ConvexLens
                                                                 : GlassShapeKind::ConcaveLens;
    if (IsHalfCircle) return GlassShapeKind::HalfCircle;
    if (IsCircle) return GlassShapeKind::Circle;
    return GlassShapeKind::None;
}

// ---------------------------------------------------------------------------------------------
// Arcs
// ---------------------------------------------------------------------------------------------

void GlassShape::BuildLensHalf(std::span<Vec2> points, Vec2 centre, Vec2 startPoint, Vec2 endPoint, int npoints,
                               int n_offset, bool doScale, float xOffset) {
    if (npoints <= 0) return;
    // The arc's radius is the length of this vector, not a parameter. The arc lands on `endPoint`
    // only if both ends are equally far from `centre`.
    const Vec2 a = startPoint - centre;
    const Vec2 b = endPoint - centre;
    // The signed angle in (-pi, pi], as every angle of the light simulation: an arc of exactly
    // half a turn (a concave face of radius 1, whose ends are a diameter apart) turns towards
    // the lens centre whatever sign the zero cross product happens to carry.
    double theta = std::atan2(static_cast<double>(engine::Cross(a, b)), static_cast<double>(engine::Dot(a, b)));
    if (theta <= -std::numbers::pi) theta += 2 * std::numbers::pi;
    // Both ends are included, so there is one step fewer than points: five points over a quarter
    // turn are 22.5 degrees apart. A single point takes a zero step and is just the start.
    const double step = npoints > 1 ? theta / (npoints - 1) : 0.0;
    // Measured from the origin, not from `centre`. With the chord centred on the origin this is
    // the full chord length, so scaling makes the lens 1 high.
    const double scale = doScale ? 2.0 * startPoint.Length() : 1.0;
    for (int i = 0; i < npoints; ++i) {
        const Vec2 r = Rotated(a, step * i);
        // The offset comes after the scaling, so the flat band keeps its set width whatever the
        // radii are.
        const double x = (static_cast<double>(centre.x) + r.x) / scale + xOffset;
        const double y = (static_cast<double>(centre.y) + r.y) / scale;
        points[n_offset + i] = {static_cast<float>(x), static_cast<float>(y)};
    }
}

// ---------------------------------------------------------------------------------------------
// Outlines
// ---------------------------------------------------------------------------------------------

namespace {

ShapeOutline ConvexLens(GlassShape& s, int n) {
    const double D = s.OpticalDistance, R1 = s.OpticalRadius1, R2 = s.OpticalRadius2;
    const double A = R1 * R1 - R2 * R2;
    // `A` is the difference of the squared radii and sqrt(K) * D is half the chord. R1 = R2 = 1
    // with D = 1 gives K = 3 and a half chord of about 1.73.
    const double K = 2 * (R1 * R1 + R2 * R2) / (D * D) - A * A / (D * D * D * D) - 1;
    // Written as a negated test so that NaN is rejected too, before the square root below.
    if (!(K > 0)) return Fail(fmt::format("convex lens R1 {} R2 {} D {} has no chord (one face inside the other)", R1, R2, D));

    const double width = R1 + R2 - D;
    // With R1 = R2 = 1, D = 1.5 and F = -0.2 the width is 0.5, so F becomes -0.5. The change goes
    // into the caller's shape, which is why `s` is not const.
    if (s.FlatDistance < 0 && width > -s.FlatDistance) {
        engine::Log::Warning("negative FlatDistance should be larger than the lens width; increasing.");
        s.FlatDistance = static_cast<float>(-width);
    }
    const float F = s.FlatDistance;
    // Each face gets half the budget. An odd n loses its spare point here: 101 gives 50 per face.
    const int h = n / 2;
    // The chord ends, shifted so that the chord lies on x = 0.
    const double p0x = A / (2 * D);
    const double half = std::sqrt(K) * D;
    // The chord must sit on x = 0, because BuildLensHalf takes its scale from the start point's
    // distance to the origin.
    const Vec2 c1{static_cast<float>(-D / 2 - p0x), 0};
    const Vec2 c2{static_cast<float>(D / 2 - p0x), 0};
    const Vec2 q1{0, static_cast<float>(-half)};
    const Vec2 q2{0, static_cast<float>(half)};

    // With a flat band the two faces end apart, so closing the outline takes one more point.
    // Without one, the second arc already returns to the start.
    std::vector<Vec2> pts(2 * h + (F != 0 ? 1 : 0));
    // With equal radii this arc climbs the right-hand face from the lower chord end to the upper
    // one, and the next comes down the left-hand face. Together they run counter-clockwise.
    GlassShape::BuildLensHalf(pts, c1, q1, q2, h, 0, true, F / 2);
    GlassShape::BuildLensHalf(pts, c2, q2, q1, h, h, true, -F / 2);
    if (F != 0) pts[2 * h] = pts[0];
    else pts[2 * h - 1] = pts[0];  // the second arc ends where the first began: close exactly
    // A negative F swaps the sides, so the first arc now climbs on the left and the walk is
    // clockwise. Reversing it restores the counter-clockwise order.
    if (F < 0) std::reverse(pts.begin(), pts.end());
    return {std::move(pts), {}};
}

ShapeOutline ConcaveLens(const GlassShape& s, int n) {
    const double D = s.OpticalDistance, R1 = s.OpticalRadius1, R2 = s.OpticalRadius2;
    // asin(1 / R) below has no value for R under 1: such a circle never reaches the corners at y =
    // 1 and y = -1.
    if (R1 < 1 || R2 < 1) return Fail(fmt::format("concave lens radii {} and {} must be at least 1", R1, R2));
    const int h = n / 2;
    // Distance from x = 0 to each face on the axis. D = 5 with both radii 2 gives l = 0.5 and
    // centres at 2.5 and -2.5.
    const double l = (D - (R1 + R2)) / 2;
    const Vec2 c1{static_cast<float>(R1 + l), 0};
    const Vec2 c2{static_cast<float>(-(R2 + l)), 0};
    // The x at which the face reaches y = 1 and y = -1. In the example above, 2.5 - 2 * cos(30
    // degrees) is about 0.77.
    const float x1 = static_cast<float>(c1.x - R1 * std::cos(std::asin(1 / R1)));
    const float x2 = static_cast<float>(c2.x + R2 * std::cos(std::asin(1 / R2)));

    std::vector<Vec2> pts(2 * h + 1);
    // Down the right face, then up the left one. The straight top and bottom edges are simply the
    // gaps between the arcs' ends.
    GlassShape::BuildLensHalf(pts, c1, {x1, 1}, {x1, -1}, h, 0, false, 0);
    GlassShape::BuildLensHalf(pts, c2, {x2, -1}, {x2, 1}, h, h, false, 0);
    pts[2 * h] = pts[0];  // (x1, 1), as the first arc computed it: the outline closes exactly
    // The arcs were laid down clockwise, and outlines are handed out counter-clockwise.
    std::reverse(pts.begin(), pts.end());
    return {std::move(pts), {}};
}

ShapeOutline HalfCircle(int n) {
    std::vector<Vec2> pts(n);
    // n - 1 points including both ends of the arc, then the closing point, whose edge is the flat
    // side. n = 4 gives 0, 90 and 180 degrees.
    for (int i = 0; i <= n - 2; ++i)
        pts[i] = Rotated({0.5f, 0}, std::numbers::pi * i / (n - 2));
    pts[n - 1] = pts[0];
    return {std::move(pts), {}};
}

ShapeOutline Circle(int n) {
    std::vector<Vec2> pts(n);
    // Starts at the top and stops one step short of a full turn. The closing point is a copy of
    // the first, so it matches exactly where a rotated one might not.
    for (int i = 0; i < n - 1; ++i)
        pts[i] = Rotated({0, 0.5f}, 2 * std::numbers::pi * i / (n - 1));
    pts[n - 1] = pts[0];
    return {std::move(pts), {}};
}

} // namespace

ShapeOutline GlassShape::GetPoints(int n) {
    const GlassShapeKind kind = Kind();
    switch (kind) {
        // No points and no error: having no shape is a valid setting, which callers can tell from
        // a failure by the empty `error`.
        case GlassShapeKind::None: return {};
        case GlassShapeKind::Prism: return {Closed({{0, 0.57735026f}, {-0.5f, -0.28867513f}, {0.5f, -0.28867513f}}), {}};
        case GlassShapeKind::Triangle: return {Closed({{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}}), {}};
        case GlassShapeKind::Rectangle:
            return {Closed({{-0.165f, 0.75f}, {-0.165f, -0.75f}, {0.165f, -0.75f}, {0.165f, 0.75f}}), {}};
        case GlassShapeKind::Diamond:
            return {Closed({{-0.265f, -0.162f}, {0.265f, -0.162f}, {0.5f, 0}, {0, 0.41615528f}, {-0.5f, 0}}), {}};
        default: break;
    }
    // Comes after the polygon shapes because their corners are fixed and n does not matter to
    // them.
    if (n < kMinBudget) return Fail(fmt::format("a round outline needs at least {} points, got {}", kMinBudget, n));
    if (kind == GlassShapeKind::HalfCircle) return HalfCircle(n);
    if (kind == GlassShapeKind::Circle) return Circle(n);

    if (!Finite(OpticalRadius1) || !Finite(OpticalRadius2) || !Finite(OpticalDistance) || !Finite(FlatDistance))
        return Fail("lens settings must be finite numbers");
    // The chord formula uses only squared radii, so a negative radius would pass it unnoticed.
    if (!(OpticalRadius1 > 0) || !(OpticalRadius2 > 0))
        return Fail(fmt::format("lens radii {} and {} must be positive", OpticalRadius1, OpticalRadius2));
    return kind == GlassShapeKind::ConvexLens ? ConvexLens(*this, n) : ConcaveLens(*this, n);
}

ShapeOutline GlassShape::MeshOutline() {
    ShapeOutline out = GetPoints(circle_npoints_mesh);
    // Empty for a missing shape and for an error alike, and popping from an empty vector is
    // undefined. Any error text passes through untouched.
    if (out.HasShape()) out.points.pop_back();
    return out;
}

} // namespace Solvane

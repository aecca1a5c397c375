/*
 * Builds box polygons and checks shapes before use. ShapeError returns the first problem it finds,
 * as a view of a string literal that never expires, or an empty view. Its order matters: the point
 * count is bounded before the points are scanned, and they must be finite before the convexity
 * test, whose sign comparisons mean nothing on NaN.
 */
#include "engine/physics2d/Shapes2D.h"

#include "engine/math/Mathf.h"

#include <cmath>

namespace engine {

namespace {

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool AllFinite(const std::vector<Vec2>& pts) {
    for (Vec2 p : pts)
        if (!Finite(p)) return false;
    return true;
}

// Convex when every turn has the same sign; collinear runs are allowed, a flat polygon is not.
bool IsConvex(const std::vector<Vec2>& pts) {
    const size_t n = pts.size();
    int sign = 0;
    // Turn signs alone would accept a pentagram: its five corners each turn 144 degrees the same
    // way, but they total 720, not 360. Clockwise loops total a negative angle, hence the absolute
    // value below.
    double turning = 0;  // total exterior angle: 2 pi for a simple loop, more for a star
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % n], c = pts[(i + 2) % n];
        float turn = Cross(b - a, c - b);
        turning += std::atan2(double(turn), double(Dot(b - a, c - b)));
        if (turn == 0) continue;
        int s = turn > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        else if (s != sign) return false;
    }
    // A sign still at 0 means no corner turned, so the points are all collinear; the 0.01 absorbs
    // rounding summed over many corners.
    return sign != 0 && std::fabs(turning) < 2 * 3.14159265358979 + 0.01;
}

} // namespace

PolygonShape PolygonShape::Box(Vec2 size, Vec2 center, float angleDeg) {
    const float r = angleDeg * mathf::kDeg2Rad;
    const Vec2 ax{std::cos(r), std::sin(r)}, ay = Perp(ax);
    const Vec2 hx = ax * (size.x * 0.5f), hy = ay * (size.y * 0.5f);
    // The corners follow the perimeter, so neighbours share a side; another order could cross the
    // edges and fail IsConvex.
    return {{center - hx - hy, center + hx - hy, center + hx + hy, center - hx + hy}};
}

std::string_view ShapeError(const Shape2D& shape) {
    if (auto* c = std::get_if<CircleShape>(&shape)) {
        if (!Finite(c->center) || !std::isfinite(c->radius)) return "circle has a non-finite value";
        // A zero radius passes, and RayCircle has a normal for it.
        if (c->radius < 0) return "circle radius is negative";
        return {};
    }
    if (auto* p = std::get_if<PolygonShape>(&shape)) {
        if (p->points.size() < 3) return "polygon needs at least 3 points";
        if (p->points.size() > kMaxShapePoints) return "polygon has too many points";
        if (!AllFinite(p->points)) return "polygon has a non-finite point";
        if (!IsConvex(p->points)) return "polygon is not convex";
        return {};
    }
    const auto& ch = std::get<ChainShape>(shape);
    if (ch.points.size() < 2) return "chain needs at least 2 points";
    if (ch.points.size() > kMaxShapePoints) return "chain has too many points";
    if (!AllFinite(ch.points)) return "chain has a non-finite point";
    return {};
}

} // namespace engine

// GeometryUtils.cpp: plane-geometry helpers.
#include "game/geometry/GeometryUtils.h"

#include <cmath>

namespace Solvane::GeometryUtils {

using engine::Vec2;
using engine::Vec3;

// ---------------------------------------------------------------------------------------------
// Indices and orientation
// ---------------------------------------------------------------------------------------------

int ClampListIndex(int index, int listSize) {
    // C++ `%` keeps the sign of the dividend, so one modulo is not enough: -6 % 5 is -1, plus 5 is
    // 4. The outer modulo brings a non-negative index back into range: 7 gives 2, then 7, then 2.
    return ((index % listSize) + listSize) % listSize;
}

bool IsTriangleOrientedClockwise(Vec2 p1, Vec2 p2, Vec2 p3) {
    // Twice the signed area of the triangle. (0,0), (1,0), (0,1) gives +1, a counter-clockwise
    // turn.
    const float d = p1.y * p3.x + p1.x * p2.y + p2.x * p3.y - p1.x * p3.y - p2.y * p3.x - p1.y * p2.x;
    return !(d > 0);
}

float SignedArea(std::span<const Vec2> polygon) {
    const size_t n = polygon.size();
    if (n < 3) return 0;
    // The products largely cancel for a small outline far from the origin, so the sum is kept in
    // double and narrowed only at the end.
    double twice = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = polygon[i], b = polygon[(i + 1) % n];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return static_cast<float>(twice / 2);
}

// ---------------------------------------------------------------------------------------------
// Points, lines and circles
// ---------------------------------------------------------------------------------------------

bool IsPointInTriangle(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p) {
    // Twice the signed area, used to normalise the weights below. Because the sign divides out,
    // either winding of the triangle works.
    const float den = (p2.y - p3.y) * (p1.x - p3.x) + (p3.x - p2.x) * (p1.y - p3.y);
    if (den == 0) return false;  // degenerate triangle: nothing is strictly inside
    // `a`, `b` and `c` are the barycentric weights of p1, p2 and p3. A weight is 0 on the edge
    // opposite its corner, which is why the strict comparisons leave edges out.
    const float a = ((p2.y - p3.y) * (p.x - p3.x) + (p3.x - p2.x) * (p.y - p3.y)) / den;
    const float b = ((p3.y - p1.y) * (p.x - p3.x) + (p1.x - p3.x) * (p.y - p3.y)) / den;
    const float c = 1 - a - b;
    return a > 0 && a < 1 && b > 0 && b < 1 && c > 0 && c < 1;
}

float IsAPointLeftOfVectorOrOnTheLine(Vec2 a, Vec2 b, Vec2 p) {
    return (a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x);
}

bool AreLinesIntersecting(Vec2 l1p1, Vec2 l1p2, Vec2 l2p1, Vec2 l2p2, bool shouldIncludeEndPoints) {
    const float den = engine::Cross(l1p2 - l1p1, l2p2 - l2p1);
    // Also taken for two segments on the same line, even when they overlap. Callers that care
    // about overlap must test for it separately.
    if (den == 0) return false;
    // `ua` is the position along l2 and `ub` the position along l1. For l1 (0,0)-(2,0) and l2
    // (1,-1)-(1,3), den is 8, ua is 0.25 and ub is 0.5, both meaning the point (1,0).
    const float ua = ((l1p2.x - l1p1.x) * (l1p1.y - l2p1.y) - (l1p2.y - l1p1.y) * (l1p1.x - l2p1.x)) / den;
    const float ub = ((l1p1.y - l2p1.y) * (l2p2.x - l2p1.x) - (l1p1.x - l2p1.x) * (l2p2.y - l2p1.y)) / den;
    if (shouldIncludeEndPoints) return ua >= 0 && ua <= 1 && ub >= 0 && ub <= 1;
    return ua > 0 && ua < 1 && ub > 0 && ub < 1;
}

Vec2 GetLineLineIntersectionPoint(Vec2 l1p1, Vec2 l1p2, Vec2 l2p1, Vec2 l2p2) {
    // `t` is measured along l1 and not clamped, so the result may lie outside both segments.
    const float t = engine::Cross(l2p1 - l1p1, l2p2 - l2p1) / engine::Cross(l1p2 - l1p1, l2p2 - l2p1);
    return l1p1 + (l1p2 - l1p1) * t;
}

bool IsPointInPolygon(std::span<const Vec2> polygon, Vec2 p) {
    const size_t n = polygon.size();
    if (n < 3) return false;
    Vec2 far = polygon[0];
    for (Vec2 v : polygon) if (v.x > far.x) far = v;
    // Ten units right of the rightmost vertex is outside the polygon, so the parity of the edges
    // crossed on the way there tells whether p is inside.
    far += Vec2{10, 0};
    int crossings = 0;
    for (size_t i = 0; i < n; ++i) {
        if (AreLinesIntersecting(polygon[i], polygon[(i + 1) % n], p, far, true)) ++crossings;
    }
    return crossings % 2 == 1;
}

std::optional<std::pair<Vec2, Vec2>> LineCircleIntersectionPoints(Vec2 p1, Vec2 p2, Vec2 centre, float r) {
    const Vec2 d = p2 - p1;
    const float a = d.LengthSq();
    // `a` is the divisor further down, so a line with next to no length has to leave here.
    if (a <= 1e-7f) return std::nullopt;
    const Vec2 f = p1 - centre;
    const float b = 2 * engine::Dot(f, d);
    const float c = f.LengthSq() - r * r;
    // Discriminant of |f + t * d|^2 = r^2, a quadratic in the position t along p1 -> p2.
    const float disc = b * b - 4 * a * c;
    if (disc < -1e-7f) return std::nullopt;
    // Rounding can push a tangent line slightly to either side of zero. This band keeps it from
    // becoming a miss or two nearly equal points.
    if (std::fabs(disc) < 1e-7f) {
        const Vec2 touch = p1 + d * (-b / (2 * a));
        return std::pair{touch, touch};
    }
    const float root = std::sqrt(disc);
    // The point farther along p1 -> p2 comes first. For a unit circle at the origin and the line
    // (-2,0) to (2,0), t is 0.75 and then 0.25, giving x = 1 and x = -1.
    return std::pair{p1 + d * ((-b + root) / (2 * a)), p1 + d * ((-b - root) / (2 * a))};
}

// ---------------------------------------------------------------------------------------------
// 3-D planes
// ---------------------------------------------------------------------------------------------

float DistanceFromPointToPlane(Vec3 normal, Vec3 planePos, Vec3 point) {
    // Not divided by the normal's length, so only a unit normal gives a true distance.
    return engine::Dot(normal, point - planePos);
}

Vec3 GetRayPlaneIntersectionCoordinate(Vec3 planePos, Vec3 normal, Vec3 rayStart, Vec3 rayDir) {
    // `t` may be negative, which yields a point behind `rayStart`. The direction need not be unit
    // length, because `t` scales inversely with it.
    const float t = engine::Dot(planePos - rayStart, -normal) / engine::Dot(-normal, rayDir);
    return rayStart + rayDir * t;
}

bool AreLinePlaneIntersecting(Vec3 normal, Vec3 planePos, Vec3 p1, Vec3 p2) {
    // Points from p2 to p1, away from the segment. This does no harm: the distance along it simply
    // comes out negative.
    const Vec3 dir = (p1 - p2).Normalized();
    const float den = engine::Dot(-normal, dir);
    // With a unit normal this is the cosine between line and normal, so a nearly parallel segment
    // counts as not crossing.
    if (std::fabs(den) <= 1e-6f) return false;
    const Vec3 c = p1 + dir * (engine::Dot(planePos - p1, -normal) / den);
    return IsPointBetweenPoints(p1, p2, c);
}

Vec3 GetLinePlaneIntersectionCoordinate(Vec3 normal, Vec3 planePos, Vec3 p1, Vec3 p2) {
    const Vec3 dir = (p1 - p2).Normalized();
    // A line parallel to the plane divides by zero here, so test with AreLinePlaneIntersecting
    // first where that can happen.
    return p1 + dir * (engine::Dot(planePos - p1, -normal) / engine::Dot(-normal, dir));
}

bool IsPointBetweenPoints(Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 ab = b - a;
    const Vec3 ac = c - a;
    // Compares distances only, so `c` must already lie on the line through a and b. `c` equal to a
    // is excluded, `c` equal to b is included.
    return engine::Dot(ab, ac) > 0 && ab.LengthSq() >= ac.LengthSq();
}

} // namespace Solvane::GeometryUtils

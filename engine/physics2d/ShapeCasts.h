// ShapeCasts.h: narrow-phase ray and point tests on world-space geometry.
// A ray is origin + t * dir with unit dir and 0 <= t <= maxT; t is the distance along the ray.
// Normals are unit length and face the side the ray came from.
#pragma once

#include "engine/math/Vector.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>

namespace engine {

// A cast ray; dir must be unit length.
struct Ray2 {
    Vec2 origin;                // start point
    Vec2 dir;                   // unit direction
    float maxT = 0;             // finite far bound
};

// Where a ray meets a shape.
struct ShapeHit {
    float t = 0;                // distance from the origin
    Vec2 normal;                // unit, Dot(normal, dir) <= 0
};

// Closest edge crossing found in a chain.
struct EdgeHit {
    float t = 0;                // distance along the (local) ray
    uint32_t edge = 0;          // edge index: from point edge to point edge + 1 (wrapping)
};

// Entry into a solid disc; none when the origin lies inside or on it.
std::optional<ShapeHit> RayCircle(const Ray2& ray, Vec2 center, float radius);
// Entry into a solid convex polygon given counter-clockwise; none when the origin lies inside or on it.
// Grazing a vertex counts as a hit.
std::optional<ShapeHit> RayConvex(const Ray2& ray, std::span<const Vec2> ccw);
// Crossing of one segment, from either side; rays parallel to it miss.
// The ends are widened by a hair so a ray through a shared vertex cannot slip between two edges.
inline std::optional<ShapeHit> RaySegment(const Ray2& ray, Vec2 a, Vec2 b);
// That hair: the share of the segment's length it counts as longer at each end.
inline constexpr double kEndSlack = 1e-6;
// An edge made ready for many casts: its start and what RaySegment derives from its ends alone.
struct EdgeCoef {
    double ax = 0, ay = 0;      // start
    double ex = 0, ey = 0;      // end minus start
    double parallel = 0;        // rays whose cross product with the edge is at most this miss it

    static EdgeCoef Of(Vec2 a, Vec2 b) {
        const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
        const double len2 = ex * ex + ey * ey;
        return {a.x, a.y, ex, ey, len2 == 0 ? INFINITY : 1e-12 * std::sqrt(len2)};
    }
};
// A ray made ready for many edge tests: its origin and direction in double, converted once
// rather than per edge, and the far bound.
struct EdgeRay {
    double ox = 0, oy = 0;      // origin
    double dx = 0, dy = 0;      // direction
    float maxT = 0;             // far bound

    explicit EdgeRay(const Ray2& r) : ox(r.origin.x), oy(r.origin.y), dx(r.dir.x), dy(r.dir.y), maxT(r.maxT) {}
};
// RaySegment's distance alone, from the edge's coefficients: the same test and the same t,
// without the normal; false on a miss.
inline bool RaySegmentDistance(const EdgeRay& ray, const EdgeCoef& e, float& t);

// One edge of a chain against the best crossing so far: a closer crossing replaces it and lowers
// ray.maxT; of two at the same distance (a shared corner) the lower edge wins, whatever order a
// search meets them in. maxT stays one step above the best distance, so a crossing whose exact
// distance lies a little beyond the best but rounds to it still takes part in the tie.
inline void KeepCloserEdge(EdgeRay& ray, const EdgeCoef& e, uint32_t edge, std::optional<EdgeHit>& best);

// True when p lies inside or on the disc.
bool CircleContains(Vec2 center, float radius, Vec2 p);
// True when p lies inside or on the counter-clockwise convex polygon.
bool ConvexContains(std::span<const Vec2> ccw, Vec2 p);
// Slab test: distance at which the ray enters the box (0 when it starts inside), or none.
std::optional<float> RayBoxEntry(const Ray2& ray, Vec2 lo, Vec2 hi);

// A ray made ready for many box tests (tree walks): the slab test by multiplication with the
// inverse direction, so a box costs no division.
struct RaySlabs {
    Vec2 origin;                // the ray's origin
    Vec2 inv;                   // 1 / dir per axis (unused on a flat axis)
    bool flatX = false;         // dir.x is 0: the ray never leaves its x slab
    bool flatY = false;         // same for y

    explicit RaySlabs(const Ray2& ray) : origin(ray.origin) {
        // A component so small that its inverse overflows is as flat as a zero one.
        const float ix = 1.0f / ray.dir.x, iy = 1.0f / ray.dir.y;
        flatX = ray.dir.x == 0 || !std::isfinite(ix);
        flatY = ray.dir.y == 0 || !std::isfinite(iy);
        inv = {flatX ? 0.0f : ix, flatY ? 0.0f : iy};
    }
    // Distance at which the ray enters the box within [0, maxT] (0 when it starts inside), or
    // a negative value when it misses the box within that range.
    float Entry(Vec2 lo, Vec2 hi, float maxT) const {
        float t0 = 0, t1 = maxT;
        if (flatX) {
            if (origin.x < lo.x || origin.x > hi.x) return -1;
        } else {
            float ta = (lo.x - origin.x) * inv.x, tb = (hi.x - origin.x) * inv.x;
            if (ta > tb) std::swap(ta, tb);
            t0 = ta > t0 ? ta : t0;
            t1 = tb < t1 ? tb : t1;
        }
        if (flatY) {
            if (origin.y < lo.y || origin.y > hi.y) return -1;
        } else {
            float ta = (lo.y - origin.y) * inv.y, tb = (hi.y - origin.y) * inv.y;
            if (ta > tb) std::swap(ta, tb);
            t0 = ta > t0 ? ta : t0;
            t1 = tb < t1 ? tb : t1;
        }
        return t0 <= t1 ? t0 : -1;
    }
};

// ---------------------------------------------------------------------------------------------
// Inline: the segment test runs in the inner loop of every outline cast
// ---------------------------------------------------------------------------------------------

inline std::optional<ShapeHit> RaySegment(const Ray2& ray, Vec2 a, Vec2 b) {
    // Double precision: outline edges are short (a few thousandths) and rays long.
    const double dx = ray.dir.x, dy = ray.dir.y;
    const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
    const double denom = dx * ey - dy * ex;
    const double len2 = ex * ex + ey * ey;
    if (len2 == 0 || std::fabs(denom) <= 1e-12 * std::sqrt(len2)) return std::nullopt;  // parallel
    const double px = double(a.x) - ray.origin.x, py = double(a.y) - ray.origin.y;
    const double t = (px * ey - py * ex) / denom;
    const double u = (px * dy - py * dx) / denom;
    if (t < 0 || t > ray.maxT || u < -kEndSlack || u > 1 + kEndSlack) return std::nullopt;
    const double inv = 1.0 / std::sqrt(len2);
    Vec2 n{float(ey * inv), float(-ex * inv)};
    if (Dot(n, ray.dir) > 0) n = -n;
    return ShapeHit{float(t), n};
}

inline bool RaySegmentDistance(const EdgeRay& ray, const EdgeCoef& e, float& t) {
    // RaySegment's steps in its order, so that every rounding is the same (a float operand
    // widens to the very double the ray and the edge hold).
    const double denom = ray.dx * e.ey - ray.dy * e.ex;
    if (std::fabs(denom) <= e.parallel) return false;
    const double px = e.ax - ray.ox, py = e.ay - ray.oy;
    const double tt = (px * e.ey - py * e.ex) / denom;
    const double u = (px * ray.dy - py * ray.dx) / denom;
    if (tt < 0 || tt > ray.maxT || u < -kEndSlack || u > 1 + kEndSlack) return false;
    t = float(tt);
    return true;
}

inline void KeepCloserEdge(EdgeRay& ray, const EdgeCoef& e, uint32_t edge, std::optional<EdgeHit>& best) {
    float t = 0;
    if (RaySegmentDistance(ray, e, t) && (!best || t < best->t || (t == best->t && edge < best->edge))) {
        best = EdgeHit{t, edge};
        // The next float above a non-negative distance (0 and -0 step to the least positive one).
        ray.maxT = t > 0 ? std::bit_cast<float>(std::bit_cast<uint32_t>(t) + 1u) : std::numeric_limits<float>::denorm_min();
    }
}

} // namespace engine

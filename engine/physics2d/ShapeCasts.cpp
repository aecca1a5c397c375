/*
 * Finds where a ray enters a disc, a convex polygon or a box, and whether a point lies in a disc
 * or polygon. The functions share no state and do not call one another. The solid casts return
 * nothing for an origin already within the shape, while the box test returns 0 there, so an empty
 * result and a zero distance mean different things.
 */
#include "engine/physics2d/ShapeCasts.h"

#include <algorithm>
#include <cmath>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Solid shapes
// ---------------------------------------------------------------------------------------------

std::optional<ShapeHit> RayCircle(const Ray2& ray, Vec2 center, float radius) {
    const Vec2 s = ray.origin - center;
    // With unit dir, the hit distances solve t*t + 2*b*t + c = 0. When c > 0 both roots share a
    // sign, so b > 0 puts both behind the origin. From (-3, 0) along +x at a unit disc on (0, 0):
    // c = 8, b = -3, disc = 1, t = 2.
    const float c = s.LengthSq() - radius * radius;
    if (c <= 0) return std::nullopt;  // starts inside or on the disc
    const float b = Dot(s, ray.dir);
    if (b > 0) return std::nullopt;   // outside and moving away
    const float disc = b * b - c;
    if (disc < 0) return std::nullopt;
    const float t = std::max(0.0f, -b - std::sqrt(disc));
    if (t > ray.maxT) return std::nullopt;
    Vec2 n = (ray.origin + ray.dir * t - center);
    // A zero radius leaves nothing to divide by, so the normal faces back along the ray.
    n = radius > 0 ? n / radius : -ray.dir;
    n = n.Normalized();
    if (n == Vec2{}) n = -ray.dir;
    return ShapeHit{t, n};
}

std::optional<ShapeHit> RayConvex(const Ray2& ray, std::span<const Vec2> ccw) {
    // Clip the ray against each edge's half-plane; a hit needs an entering edge past t = 0.
    float lower = 0, upper = ray.maxT;
    int entered = -1;
    const size_t n = ccw.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = ccw[i], e = ccw[(i + 1) % n] - a;
        const Vec2 outward{e.y, -e.x};
        // A negative num means the origin is outside this edge; a negative den means the ray heads
        // inward across it. For the unit square and a ray from (-1, 0.5) along +x, the left edge
        // gives -1 / -1 = 1 and the right edge 2 / 1 = 2, so the hit is at 1.
        const float num = Dot(outward, a - ray.origin);
        const float den = Dot(outward, ray.dir);
        if (den == 0) {
            if (num < 0) return std::nullopt;  // parallel and outside this edge
            continue;
        }
        const float t = num / den;
        if (den < 0) {
            if (t > lower) { lower = t; entered = int(i); }
        } else if (t < upper) {
            upper = t;
        }
        // Strict, because a ray through a single vertex has upper equal to lower.
        if (upper < lower) return std::nullopt;
    }
    if (entered < 0) return std::nullopt;  // origin inside or on the boundary
    const Vec2 e = ccw[(size_t(entered) + 1) % n] - ccw[size_t(entered)];
    return ShapeHit{lower, Vec2{e.y, -e.x}.Normalized()};
}

bool CircleContains(Vec2 center, float radius, Vec2 p) { return (p - center).LengthSq() <= radius * radius; }

bool ConvexContains(std::span<const Vec2> ccw, Vec2 p) {
    const size_t n = ccw.size();
    for (size_t i = 0; i < n; ++i)
        if (Cross(ccw[(i + 1) % n] - ccw[i], p - ccw[i]) < 0) return false;
    return n >= 3;
}

// ---------------------------------------------------------------------------------------------
// Edges and boxes
// ---------------------------------------------------------------------------------------------

std::optional<float> RayBoxEntry(const Ray2& ray, Vec2 lo, Vec2 hi) {
    float t0 = 0, t1 = ray.maxT;
    const float o[2] = {ray.origin.x, ray.origin.y}, d[2] = {ray.dir.x, ray.dir.y};
    const float l[2] = {lo.x, lo.y}, h[2] = {hi.x, hi.y};
    for (int k = 0; k < 2; ++k) {
        // Dividing here would give an infinite inverse, and NaN for an origin exactly on a slab's
        // side.
        if (d[k] == 0) {
            if (o[k] < l[k] || o[k] > h[k]) return std::nullopt;
            continue;
        }
        const float inv = 1.0f / d[k];
        float ta = (l[k] - o[k]) * inv, tb = (h[k] - o[k]) * inv;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return std::nullopt;
    }
    return t0;
}

} // namespace engine

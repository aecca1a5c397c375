// ShapeCasts.h: narrow-phase ray and point tests on world-space geometry.
// A ray is origin + t * dir with unit dir and 0 <= t <= maxT; t is the distance along the ray.
// Normals are unit length and face the side the ray came from.
#pragma once

#include "engine/math/Vector.h"

#include <optional>
#include <span>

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

// Entry into a solid disc; none when the origin lies inside or on it.
std::optional<ShapeHit> RayCircle(const Ray2& ray, Vec2 center, float radius);
// Entry into a solid convex polygon given counter-clockwise; none when the origin lies inside or on it.
// Grazing a vertex counts as a hit.
std::optional<ShapeHit> RayConvex(const Ray2& ray, std::span<const Vec2> ccw);
// Crossing of one segment, from either side; rays parallel to it miss.
// The ends are widened by a hair so a ray through a shared vertex cannot slip between two edges.
std::optional<ShapeHit> RaySegment(const Ray2& ray, Vec2 a, Vec2 b);

// True when p lies inside or on the disc.
bool CircleContains(Vec2 center, float radius, Vec2 p);
// True when p lies inside or on the counter-clockwise convex polygon.
bool ConvexContains(std::span<const Vec2> ccw, Vec2 p);
// Slab test: distance at which the ray enters the box (0 when it starts inside), or none.
std::optional<float> RayBoxEntry(const Ray2& ray, Vec2 lo, Vec2 hi);

} // namespace engine

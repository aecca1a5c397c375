// Shapes2D.h: collider shapes in their owner's local space.
// Circles and convex polygons are solid: hit from outside, and ignored by a cast that starts
// inside them (boundary included). Chains are edge runs (a closed chain is a loop, such as a
// glass outline): every edge is hit from both sides, so a cast from inside an outline hits it.
#pragma once

#include "engine/math/Vector.h"

#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// Most points a chain or polygon may have; larger shapes are refused as absurd input.
inline constexpr size_t kMaxShapePoints = 65536;

// Solid disc.
struct CircleShape {
    Vec2 center;                // local centre
    float radius = 0.5f;        // local radius; scaled by the larger axis scale of the pose
};

// Solid convex polygon, points in either winding order.
struct PolygonShape {
    std::vector<Vec2> points;   // at least 3, convex, not all collinear

    // Axis-aligned box of a size about a centre, turned by angleDeg about that centre.
    static PolygonShape Box(Vec2 size, Vec2 center = {}, float angleDeg = 0);
};

// Run of edges between consecutive points; closed adds the edge from the last point back to the first.
struct ChainShape {
    std::vector<Vec2> points;   // at least 2
    bool closed = true;         // loop (outline) or open run
};

// Any collider shape.
using Shape2D = std::variant<CircleShape, PolygonShape, ChainShape>;

// Why a shape cannot be used, or "" when it can (finite numbers, enough points, convexity).
std::string_view ShapeError(const Shape2D& shape);

} // namespace engine

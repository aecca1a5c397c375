// GeometryUtils.h: plane-geometry helpers behind the glass outlines, the triangulation and the
// beam tracer's portal jump. 2-D unless marked 3-D; "strict" means end points excluded.
#pragma once

#include "engine/math/Vector.h"

#include <optional>
#include <span>
#include <utility>

namespace Solvane {

// A 3-D plane through `pos` with the given normal.
struct Plane {
    engine::Vec3 pos;     // a point on the plane
    engine::Vec3 normal;  // the plane's normal (unit for distances)
};

namespace GeometryUtils {

// Index wrapped into [0, listSize): ClampListIndex(-1, 5) is 4. listSize must be positive.
int ClampListIndex(int index, int listSize);

// True unless p1, p2, p3 turn counter-clockwise (collinear counts as clockwise).
bool IsTriangleOrientedClockwise(engine::Vec2 p1, engine::Vec2 p2, engine::Vec2 p3);

// p strictly inside the triangle (false on an edge, at a corner, or for a degenerate triangle).
bool IsPointInTriangle(engine::Vec2 p1, engine::Vec2 p2, engine::Vec2 p3, engine::Vec2 p);

// (a - p) x (b - p): positive when p is left of a -> b, zero on the line.
float IsAPointLeftOfVectorOrOnTheLine(engine::Vec2 a, engine::Vec2 b, engine::Vec2 p);

// Whether segments l1 and l2 cross; parallel segments never do.
bool AreLinesIntersecting(engine::Vec2 l1p1, engine::Vec2 l1p2, engine::Vec2 l2p1, engine::Vec2 l2p2,
                          bool shouldIncludeEndPoints);

// Crossing of the infinite lines through l1 and l2 (non-finite when they are parallel).
engine::Vec2 GetLineLineIntersectionPoint(engine::Vec2 l1p1, engine::Vec2 l1p2, engine::Vec2 l2p1,
                                          engine::Vec2 l2p2);

// Even-odd test against a closed polygon (edges wrap; end points included). False for fewer
// than three points.
bool IsPointInPolygon(std::span<const engine::Vec2> polygon, engine::Vec2 p);

// Points where the infinite line through p1, p2 meets the circle; the touching point twice
// for a tangent; none for a miss or p1 == p2.
std::optional<std::pair<engine::Vec2, engine::Vec2>> LineCircleIntersectionPoints(
    engine::Vec2 p1, engine::Vec2 p2, engine::Vec2 centre, float r);

// 3-D: signed distance of the point from the plane.
float DistanceFromPointToPlane(engine::Vec3 normal, engine::Vec3 planePos, engine::Vec3 point);

// 3-D: where the ray's line meets the plane.
engine::Vec3 GetRayPlaneIntersectionCoordinate(engine::Vec3 planePos, engine::Vec3 normal,
                                               engine::Vec3 rayStart, engine::Vec3 rayDir);

// 3-D: whether the segment p1-p2 crosses the plane between its end points.
bool AreLinePlaneIntersecting(engine::Vec3 normal, engine::Vec3 planePos, engine::Vec3 p1, engine::Vec3 p2);

// 3-D: where the line through p1, p2 meets the plane (no parallel test).
engine::Vec3 GetLinePlaneIntersectionCoordinate(engine::Vec3 normal, engine::Vec3 planePos, engine::Vec3 p1,
                                                engine::Vec3 p2);

// 3-D: c lies on the a -> b side of a and no farther from a than b.
bool IsPointBetweenPoints(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c);

// Signed area of a polygon (positive counter-clockwise); edges wrap.
float SignedArea(std::span<const engine::Vec2> polygon);

} // namespace GeometryUtils
} // namespace Solvane

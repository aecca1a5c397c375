// Triangulation.h: ear clipping of simple polygons in the x-y plane.
//
// `TriangulateConcavePolygon` takes a simple polygon (convex or concave, either winding) and
// returns n - 2 triangles that cover it exactly, n being its number of distinct corners:
// neighbouring points that coincide (within a millionth of the outline's size), such as a
// repeated closing point or two arcs meeting, count as one corner, under the first one's index.
// The triangles keep the winding the mesh writer expects of a counter-clockwise outline: each is
// clockwise in x-y, i.e. its normal points to -z, towards the camera. A clockwise outline is
// clipped as its counter-clockwise mirror, so it yields the same faces. Degenerate input (fewer
// than three corners, non-finite points, a point visited twice, zero area) and self-intersecting
// input give an error and no triangles; nothing is produced half-way.
#pragma once

#include "engine/math/Vector.h"

#include <span>
#include <string>
#include <vector>

namespace Solvane {

// A polygon corner: its index in the input list and its position.
struct Vertex {
    int index = 0;           // position in the input list
    engine::Vec3 position;   // the point (z 0 for outlines)
};

// One triangle of a triangulation, by its corners.
struct Triangle {
    Vertex v1, v2, v3;
};

// Outcome of a triangulation: the triangles, or an error and none.
struct [[nodiscard]] TriangulationResult {
    std::vector<Triangle> triangles;  // empty on error
    std::string error;                // empty on success

    bool Ok() const { return error.empty(); }
};

namespace Triangulation {

// Ear clipping of a simple polygon; see the header comment for the rules.
TriangulationResult TriangulateConcavePolygon(std::span<const engine::Vec2> points);
// The same, for 3-D points lying in the x-y plane (z is carried, not read).
TriangulationResult TriangulateConcavePolygon(std::span<const engine::Vec3> points);

// Fan of triangles (first, i + 1, i + 2) for i = 0 .. count - 3; no checks.
std::vector<Triangle> TriangulateConvexPolygon(std::span<const Vertex> vertices);

// Indices of the corners left once neighbouring points that coincide are merged (first kept).
std::vector<int> DistinctCorners(std::span<const engine::Vec2> points);

// Why the outline cannot be triangulated, or "" when it is a simple polygon.
std::string ValidateSimplePolygon(std::span<const engine::Vec2> points);

} // namespace Triangulation
} // namespace Solvane

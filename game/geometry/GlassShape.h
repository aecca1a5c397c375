// GlassShape.h: the flat outline of a glass piece, from its shape settings.
//
// An outline is a list of points in the piece's local x-y plane at scale 1, counter-clockwise,
// whose last point repeats the first. The first matching setting decides the shape, in this
// order: prism, right triangle, rectangle, diamond, lens (`OpticalDistance` > 0), half circle,
// circle; with none of them the piece has no shape and keeps the mesh and collider it was given.
//
// Circular shapes and lenses spend a point budget n: the edge collider uses
// `circle_npoints_2dcollider` (fine, so beams meet a smooth surface), the mesh uses
// `circle_npoints_mesh` without the closing point.
//
// Lenses: with D = `OpticalDistance` below R1 + R2 the lens is convex, two arcs meeting on a
// vertical chord, 1 high. The chord ends sit at sqrt(K) * D from the axis, twice as far as the
// two circles' crossing points, so the arcs are flatter than R1 and R2: lens tuning relies on
// that, so it stays. A positive `FlatDistance` F parts the two faces by a flat band of width F;
// a negative F must exceed the lens width R1 + R2 - D and is raised to it (with a warning),
// after which the outline runs the other way round. With D >= R1 + R2 the lens is concave,
// 2 high, with straight top and bottom edges. Settings that give no real outline (non-finite
// values, radii <= 0, K <= 0, concave radii below 1, a budget below 4) are reported as an
// error instead of producing NaN points.
#pragma once

#include "engine/math/Vector.h"

#include <span>
#include <string>
#include <vector>

namespace Solvane {

// Which outline the settings select.
enum class GlassShapeKind { None, Prism, Triangle, Rectangle, Diamond, ConvexLens, ConcaveLens, HalfCircle, Circle };

// An outline, or why there is none.
struct ShapeOutline {
    std::vector<engine::Vec2> points;  // closed, counter-clockwise; empty without a shape
    std::string error;                 // set when the settings give no valid outline

    bool HasShape() const { return !points.empty(); }
};

// The shape settings of a glass piece (defaults: no shape).
struct GlassShape {
    int circle_npoints_2dcollider = 1000;  // point budget of the edge collider
    int circle_npoints_mesh = 100;         // point budget of the mesh
    bool IsCircle = false;                 // circle of radius 0.5
    bool IsHalfCircle = false;             // upper half of that circle, flat side on the x axis
    bool IsPrism = false;                  // equilateral triangle of side 1 about its centroid
    bool IsTriangle = false;               // right triangle of legs 1 about the origin
    bool IsDiamond = false;                // the five-sided diamond, 1 wide
    bool IsRectangle = false;              // 0.33 wide, 1.5 high
    float OpticalRadius1 = 0;              // lens: radius of the first face
    float OpticalRadius2 = 0;              // lens: radius of the second face
    float OpticalDistance = 0;             // lens: distance of the two face centres; > 0 makes a lens
    float FlatDistance = 0;                // lens: flat band between the faces (negative: see above)

    // The selected shape.
    GlassShapeKind Kind() const;
    // The closed outline with a point budget of n. May raise a negative `FlatDistance` to the
    // lens width (stored here, as the piece keeps it).
    ShapeOutline GetPoints(int n);
    // The edge collider's outline (budget `circle_npoints_2dcollider`).
    ShapeOutline ColliderOutline() { return GetPoints(circle_npoints_2dcollider); }
    // The mesh's outline (budget `circle_npoints_mesh`) without its closing point.
    ShapeOutline MeshOutline();

    // Writes npoints points of the arc about `centre` from startPoint to endPoint (the shorter
    // way round) at points[n_offset ..]. With doScale each point is divided by
    // 2 * |startPoint|; xOffset is then added to x. Nothing is written for npoints <= 0;
    // the caller sizes `points`.
    static void BuildLensHalf(std::span<engine::Vec2> points, engine::Vec2 centre, engine::Vec2 startPoint,
                              engine::Vec2 endPoint, int npoints, int n_offset, bool doScale, float xOffset);
};

} // namespace Solvane

// FlyTarget.h: where something leaving the board flies to: a point on the circle around the
// touch plane's centre whose radius is the plane's half-width times a factor, in a random
// direction of the x-y plane.
//
// The touch plane's mesh is a mesh on the plane object (or below it); the game's own plane
// picks everywhere and carries none, so the picture plane under the board, which covers the
// view, stands for it. With no mesh at all the bounds are the origin, of no size.
#pragma once

#include "engine/math/Vector.h"

#include <functional>
#include <optional>

namespace Solvane {

class MeshRenderer;

// Centre and half-extents of a box in world space.
struct PlaneBounds {
    engine::Vec3 center;
    engine::Vec3 extents;
};

// The world bounds of a renderer's triangles (its object's pose and scale applied); none for an
// empty mesh.
std::optional<PlaneBounds> MeshWorldBounds(const MeshRenderer& renderer);
// The touch plane's mesh bounds in the current world, as above.
PlaneBounds TouchPlaneBounds();
// A uniformly drawn point inside the unit circle (the shared generator).
engine::Vec2 RandomInsideUnitCircle();
// c - d * e.x * radiusMult, with d the direction of `insideUnitCircle` (the centre gives c).
engine::Vec3 FlyTargetFrom(const PlaneBounds& plane, engine::Vec2 insideUnitCircle, float radiusMult);

} // namespace Solvane

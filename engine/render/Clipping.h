// Clipping.h: polygon clipping against planes, used by the renderer before rasterising. The
// near plane keeps points behind the eye out; a guard band around the target keeps pixel
// coordinates small enough for the rasteriser's fixed-point maths (huge ones make it drop
// the whole triangle, so a long beam reaching far off-screen would vanish).
#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

// A vertex being clipped: position (view space or pixels) and the attributes to interpolate.
struct ClipVertex {
    Vec3 p;
    Color color;
    Vec2 uv;
};

// Keeps the part of the convex polygon where Dot(normal, p) + offset >= 0.
void ClipPolygon(std::vector<ClipVertex>& poly, Vec3 normal, float offset);
// Keeps the part inside lo <= (x, y) <= hi (z untouched).
void ClipPolygonToRect(std::vector<ClipVertex>& poly, Vec2 lo, Vec2 hi);

} // namespace engine

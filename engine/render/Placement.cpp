// Placement.cpp: axes taken through the transform chain, so parent scale and rotation compose
// exactly (a rotated child of a non-uniformly scaled parent keeps its skew).
#include "engine/render/Placement.h"

#include "engine/core/Transform.h"

namespace engine {

Affine PlacementOf(const Transform& t) {
    Affine a;
    a.origin = t.TransformPoint(Vec3::Zero());
    a.xAxis = t.TransformPoint(Vec3{1, 0, 0}) - a.origin;
    a.yAxis = t.TransformPoint(Vec3{0, 1, 0}) - a.origin;
    a.zAxis = t.TransformPoint(Vec3{0, 0, 1}) - a.origin;
    return a;
}

} // namespace engine

// Affine.h: a 3-D affine map (3x3 linear part plus translation) that places a mesh in the world.
// The renderer takes world placements as plain values, so it needs nothing of the scene tree.
#pragma once

#include "engine/math/Quat.h"
#include "engine/math/Vector.h"

namespace engine {

struct Affine {
    // Columns of the linear part: the images of the local x, y and z axes.
    Vec3 xAxis{1, 0, 0}, yAxis{0, 1, 0}, zAxis{0, 0, 1};
    // Where the local origin lands.
    Vec3 origin{};

    static constexpr Affine Identity() { return {}; }
    // Translate * rotate * scale, the usual placement of a scene object.
    static Affine FromTRS(Vec3 position, Quat rotation = Quat::Identity(), Vec3 scale = Vec3::One()) {
        Affine a;
        a.xAxis = rotation * Vec3{scale.x, 0, 0};
        a.yAxis = rotation * Vec3{0, scale.y, 0};
        a.zAxis = rotation * Vec3{0, 0, scale.z};
        a.origin = position;
        return a;
    }
    // A point in local space carried to world space.
    constexpr Vec3 Apply(Vec3 p) const { return origin + xAxis * p.x + yAxis * p.y + zAxis * p.z; }
    // A direction (no translation).
    constexpr Vec3 ApplyVector(Vec3 v) const { return xAxis * v.x + yAxis * v.y + zAxis * v.z; }
};

// Composition: (a * b).Apply(p) == a.Apply(b.Apply(p)), so parent * child gives the child's world map.
constexpr Affine operator*(const Affine& a, const Affine& b) {
    Affine r;
    r.xAxis = a.ApplyVector(b.xAxis);
    r.yAxis = a.ApplyVector(b.yAxis);
    r.zAxis = a.ApplyVector(b.zAxis);
    r.origin = a.Apply(b.origin);
    return r;
}

} // namespace engine

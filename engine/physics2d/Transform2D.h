// Transform2D.h: world placement of a collider in the level plane.
// A Pose2D is what a scene object holds (position, rotation in degrees counter-clockwise about z,
// scale); an Affine2 is the baked world matrix. Composing a parent's affine with a child's pose
// bakes the parent's rotation and scale in, non-uniform scale under rotation included.
#pragma once

#include "engine/math/Vector.h"

namespace engine {

// Local pose relative to a parent (or to the world).
struct Pose2D {
    Vec2 position;              // translation
    float rotationDeg = 0;      // counter-clockwise about z, in degrees
    Vec2 scale{1, 1};           // per-axis scale, applied before the rotation
};

// 2x3 affine map: p' = [a c; b d] p + t (columns: images of the x and y axes).
struct Affine2 {
    Vec2 col0{1, 0};            // image of the local x axis
    Vec2 col1{0, 1};            // image of the local y axis
    Vec2 translation;           // image of the local origin

    // Identity map.
    static Affine2 Identity() { return {}; }
    // Map of a pose: translate * rotate * scale.
    static Affine2 FromPose(const Pose2D& pose);

    // Image of a point.
    Vec2 TransformPoint(Vec2 p) const { return col0 * p.x + col1 * p.y + translation; }
    // Image of a direction (no translation).
    Vec2 TransformVector(Vec2 v) const { return col0 * v.x + col1 * v.y; }
    // Determinant of the linear part; negative for a mirroring map, 0 when degenerate.
    float Determinant() const { return Cross(col0, col1); }
    // True when every entry is finite and the map can be inverted.
    bool IsInvertible() const;
    // Inverse map; only meaningful when IsInvertible().
    Affine2 Inverse() const;
    // Largest axis scale (length of the longer column).
    float MaxAxisScale() const;
};

// Composition: (a * b)(p) = a(b(p)); a parent's world map times a child's local map.
Affine2 operator*(const Affine2& a, const Affine2& b);

} // namespace engine

// Quat.h: unit quaternion rotations. Euler angles are in degrees, applied z, then x, then y
// (the phone engine's convention); pieces on the level plane only ever turn about z.
#pragma once

#include "engine/math/Vector.h"

namespace engine {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quat Identity() { return {}; }
    // Rotation of `degrees` about the (unit) axis.
    static Quat AngleAxis(float degrees, Vec3 axis);
    // From Euler angles in degrees (z, then x, then y).
    static Quat Euler(Vec3 degrees);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    // The rotation whose local +z points along `forward` and whose local +y leans toward `up`;
    // identity for a zero forward; any perpendicular up when `up` is parallel to `forward`.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    // Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles() const;
    // Inverse of a unit quaternion.
    constexpr Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const;

    constexpr bool operator==(const Quat&) const = default;
};

Quat operator*(Quat a, Quat b);
Vec3 operator*(Quat q, Vec3 v);
// Spherical interpolation along the shorter arc.
Quat Slerp(Quat a, Quat b, float t);
// Angle in degrees between two rotations.
float Angle(Quat a, Quat b);

} // namespace engine

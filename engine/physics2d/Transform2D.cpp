/*
 * Builds, inverts and composes 2D affine maps; Inverse divides by the determinant, so it relies on
 * IsInvertible having held.
 */
#include "engine/physics2d/Transform2D.h"

#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {

Affine2 Affine2::FromPose(const Pose2D& pose) {
    const float r = pose.rotationDeg * mathf::kDeg2Rad;
    const float c = std::cos(r), s = std::sin(r);
    Affine2 m;
    // Scaling whole columns scales before rotating: 90 degrees with scale (2, 3) gives about (0,
    // 2) and (-3, 0).
    m.col0 = Vec2{c, s} * pose.scale.x;
    m.col1 = Vec2{-s, c} * pose.scale.y;
    m.translation = pose.position;
    return m;
}

bool Affine2::IsInvertible() const {
    const float e[] = {col0.x, col0.y, col1.x, col1.y, translation.x, translation.y};
    for (float v : e)
        if (!std::isfinite(v)) return false;
    const float det = Determinant();
    // Relative test: a collapsed axis (scale 0) must not produce an infinite inverse.
    const float size = std::max(col0.LengthSq(), col1.LengthSq());
    // Both sides grow with the square of a uniform scale, so 0.001 still passes: 1e-6 against
    // 1e-18.
    return std::isfinite(det) && size > 0 && std::fabs(det) > 1e-12f * size;
}

Affine2 Affine2::Inverse() const {
    const float inv = 1.0f / Determinant();
    Affine2 r;
    r.col0 = Vec2{col1.y, -col0.y} * inv;
    r.col1 = Vec2{-col1.x, col0.x} * inv;
    // Carries the offset through the inverted axes: scale 2 with translation (4, 0) gives (-2, 0).
    r.translation = -(r.col0 * translation.x + r.col1 * translation.y);
    return r;
}

float Affine2::MaxAxisScale() const { return std::sqrt(std::max(col0.LengthSq(), col1.LengthSq())); }

Affine2 operator*(const Affine2& a, const Affine2& b) {
    Affine2 r;
    r.col0 = a.TransformVector(b.col0);
    r.col1 = a.TransformVector(b.col1);
    // An origin is a point, so a's translation is added here but not to the columns.
    r.translation = a.TransformPoint(b.translation);
    return r;
}

} // namespace engine

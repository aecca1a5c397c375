// Camera.cpp: perspective and parallel projection for the level view.
#include "engine/render/Camera.h"

#include <cmath>

namespace engine {

namespace {

// Half the visible height at depth 1. A field of view of 60 degrees gives tan(30) = 0.577, so at
// depth 10 the view reaches 5.77 units above and below its centre.
float HalfHeightAtUnitDepth(float fovDegrees) {
    return std::tan(fovDegrees * 0.5f * 3.14159265358979f / 180.0f);
}

} // namespace

// ---------------------------------------------------------------- projection

Vec3 Camera::ToView(Vec3 world) const { return rotation.Inverse() * (world - position); }

// In perspective the half extents grow with depth, so dividing by them is also the perspective
// divide. A point on the axis lands at the target's centre, and v.y == halfH gives ndcY 1, which
// is pixel row 0.
Vec2 Camera::ViewToPixel(Vec3 v, Viewport vp) const {
    const float halfH = orthographic ? orthographicSize : HalfHeightAtUnitDepth(fieldOfView) * v.z;
    const float halfW = halfH * vp.Aspect();
    const float ndcX = v.x / halfW;
    const float ndcY = v.y / halfH;
    return {(ndcX + 1) * 0.5f * float(vp.width), (1 - ndcY) * 0.5f * float(vp.height)};
}

std::optional<ScreenPoint> Camera::WorldToScreen(Vec3 world, Viewport vp) const {
    const Vec3 v = ToView(world);
    // Written as a negated range so that a NaN depth is rejected too.
    if (!(v.z >= nearClip && v.z <= farClip) || vp.width <= 0 || vp.height <= 0) return std::nullopt;
    if (orthographic ? !(orthographicSize > 0) : !(fieldOfView > 0 && fieldOfView < 180)) return std::nullopt;
    ScreenPoint p;
    p.pixel = ViewToPixel(v, vp);
    p.depth = v.z;
    return p;
}

std::optional<Vec3> Camera::ScreenToPlane(Vec2 pixel, Viewport vp, float planeZ) const {
    if (vp.width <= 0 || vp.height <= 0) return std::nullopt;
    const float ndcX = pixel.x / float(vp.width) * 2 - 1;
    const float ndcY = 1 - pixel.y / float(vp.height) * 2;
    Vec3 origin, dir;
    // Parallel rays share a direction and start at different points; perspective rays share the
    // eye and differ in direction.
    if (orthographic) {
        origin = position + rotation * Vec3{ndcX * orthographicSize * vp.Aspect(), ndcY * orthographicSize, 0};
        dir = rotation * Vec3::Forward();
    } else {
        const float h = HalfHeightAtUnitDepth(fieldOfView);
        origin = position;
        dir = rotation * Vec3{ndcX * h * vp.Aspect(), ndcY * h, 1};
    }
    // A ray running along the plane has no single hit, and a negative t puts the plane behind the
    // ray's start.
    if (std::fabs(dir.z) < 1e-9f) return std::nullopt;
    const float t = (planeZ - origin.z) / dir.z;
    if (t < 0) return std::nullopt;
    return origin + dir * t;
}

float Camera::WorldUnitsPerPixel(float depth, Viewport vp) const {
    if (vp.height <= 0) return 0;
    const float halfH = orthographic ? orthographicSize : HalfHeightAtUnitDepth(fieldOfView) * depth;
    return 2 * halfH / float(vp.height);
}

} // namespace engine

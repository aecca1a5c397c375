// Camera.h: the view onto the level plane. The camera looks down +z at the plane z = 0 from
// negative z; world x goes right and world y up on screen. Pixels have y down, flipped here once.
#pragma once

#include <optional>

#include "engine/math/Quat.h"
#include "engine/math/Vector.h"

namespace engine {

// Size of the target being drawn, in pixels.
struct Viewport {
    int width = 0, height = 0;
    float Aspect() const { return height > 0 ? float(width) / float(height) : 1.0f; }
};

// A projected point: pixel position and distance in front of the camera.
struct ScreenPoint {
    Vec2 pixel;
    float depth = 0;
};

struct Camera {
    Vec3 position{0, 0, -10};          // eye; looks along its rotated +z
    Quat rotation = Quat::Identity();  // identity looks straight down +z
    float fieldOfView = 60;            // vertical, degrees (perspective)
    float nearClip = 0.3f;             // nearer points are not drawn
    float farClip = 1000;              // farther points are not drawn
    bool orthographic = false;         // parallel projection instead of perspective
    float orthographicSize = 5;        // half the visible height in world units (orthographic)

    // Camera-space coordinates of a world point (x right, y up, z forward).
    Vec3 ToView(Vec3 world) const;
    // Pixel of a camera-space point (no range check; perspective needs z > 0).
    Vec2 ViewToPixel(Vec3 view, Viewport vp) const;
    // Pixel of a world point, or none when it lies outside the near/far range.
    std::optional<ScreenPoint> WorldToScreen(Vec3 world, Viewport vp) const;
    // The world point on the plane z = planeZ seen at a pixel; none when the ray misses the plane.
    std::optional<Vec3> ScreenToPlane(Vec2 pixel, Viewport vp, float planeZ = 0) const;
    // World units per pixel at a given depth (for sizing lines and text in the world).
    float WorldUnitsPerPixel(float depth, Viewport vp) const;
};

} // namespace engine

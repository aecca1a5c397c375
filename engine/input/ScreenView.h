// ScreenView.h: how screen pixels meet the world: the screen's size and the camera's ray through
// a pixel. The touch package reads finger positions on the level plane through the installed
// view (Touch::SetView); the game installs one built from its camera and the window's size.
//
// Pixels here have y up (0 at the bottom of the screen): the platform's y-down coordinates are
// flipped once where its events enter the package, never again.
#pragma once

#include "engine/math/Vector.h"

#include <optional>

namespace engine::input {

// A ray from the eye through a pixel.
struct ScreenRay {
    Vec3 origin;     // where the ray starts (the eye, or the pixel on the near plane)
    Vec3 direction;  // not necessarily unit length
};

// The point where the ray meets the plane z = planeZ, or none when it runs parallel to the plane
// or the plane lies behind its origin.
std::optional<Vec3> IntersectPlaneZ(const ScreenRay& ray, float planeZ);

class ScreenView {
public:
    virtual ~ScreenView() = default;
    // Width and height of the screen in pixels.
    virtual Vec2 ScreenSize() const = 0;
    // The ray through a pixel (y up), or none when the view cannot make one.
    virtual std::optional<ScreenRay> RayThrough(Vec2 pixel) const = 0;
    // The pixel (y up) where a world point shows, or none when it is not in front of the view.
    virtual std::optional<Vec2> PixelOf(Vec3 world) const = 0;
};

// The view used until one is installed: one pixel per world unit, the world origin at pixel
// (0, 0), looking down +z (tests of the package itself).
class UnitScreenView final : public ScreenView {
public:
    explicit UnitScreenView(Vec2 size = {540, 960}) : size_(size) {}
    Vec2 ScreenSize() const override { return size_; }
    std::optional<ScreenRay> RayThrough(Vec2 pixel) const override { return ScreenRay{{pixel.x, pixel.y, -1000}, {0, 0, 1}}; }
    std::optional<Vec2> PixelOf(Vec3 world) const override { return world.XY(); }

private:
    Vec2 size_;  // screen size in pixels
};

} // namespace engine::input

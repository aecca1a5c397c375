// Camera projection: the level plane seen from -z, y up on screen, and pixel-to-plane picking.
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Projects world points to pixels and back on a viewport whose centre is pixel (270, 480). The
// default camera sits at z -10 and looks towards +z, so the plane z = 0 has depth 10. World y
// grows upwards while pixel y grows downwards. Projection returns an optional, which the tests
// check before reading it.
const Viewport kVp{540, 960};

TEST(Camera, OriginLandsInTheCentreAndYGoesUp) {
    Camera cam;
    auto centre = cam.WorldToScreen({0, 0, 0}, kVp);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->pixel.x, 270, 1e-3);
    EXPECT_NEAR(centre->pixel.y, 480, 1e-3);
    EXPECT_NEAR(centre->depth, 10, 1e-5);

    auto upRight = cam.WorldToScreen({1, 1, 0}, kVp);
    ASSERT_TRUE(upRight);
    EXPECT_GT(upRight->pixel.x, 270);
    EXPECT_LT(upRight->pixel.y, 480);  // world up is screen up
}

TEST(Camera, FarterPointsLookSmallerInPerspective) {
    Camera cam;
    auto nearP = cam.WorldToScreen({1, 0, 0}, kVp);
    auto farP = cam.WorldToScreen({1, 0, 10}, kVp);
    ASSERT_TRUE(nearP && farP);
    // The depths are 10 and 20, so the farther point lies half as far from the centre column.
    EXPECT_NEAR((farP->pixel.x - 270) * 2, nearP->pixel.x - 270, 1e-2);
}

TEST(Camera, VerticalFieldOfViewSpansTheHeight) {
    Camera cam;
    cam.fieldOfView = 90;  // half-height at depth 10 is 10 units
    auto top = cam.WorldToScreen({0, 10, 0}, kVp);
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->pixel.y, 0, 1e-2);
}

TEST(Camera, PointsOutsideTheClipRangeAreNotProjected) {
    Camera cam;
    // Depth is 0 here, which perspective could not divide by.
    EXPECT_FALSE(cam.WorldToScreen({0, 0, -10}, kVp));    // at the eye
    EXPECT_FALSE(cam.WorldToScreen({0, 0, -20}, kVp));    // behind
    EXPECT_FALSE(cam.WorldToScreen({0, 0, 2000}, kVp));   // past far
    // A viewport without area gives no result even for a visible point.
    EXPECT_FALSE(cam.WorldToScreen({0, 0, 0}, Viewport{0, 0}));
}

struct PickCase {
    bool ortho;
    Vec2 pixel;
};

class CameraPick : public ::testing::TestWithParam<PickCase> {};

TEST_P(CameraPick, ScreenToPlaneInvertsWorldToScreen) {
    Camera cam;
    cam.orthographic = GetParam().ortho;
    // Moved off the axis and away from the default depth, so an inverse that ignored the position
    // would fail.
    cam.position = {1.5f, -2, -12};
    auto world = cam.ScreenToPlane(GetParam().pixel, kVp, 0);
    ASSERT_TRUE(world);
    EXPECT_NEAR(world->z, 0, 1e-4);
    auto back = cam.WorldToScreen(*world, kVp);
    ASSERT_TRUE(back);
    // Looser than the check on z, as rounding in world units grows when scaled to pixels.
    EXPECT_NEAR(back->pixel.x, GetParam().pixel.x, 1e-2);
    EXPECT_NEAR(back->pixel.y, GetParam().pixel.y, 1e-2);
}

// Opposite corners and inner points, so errors in scale or offset show in both projections.
INSTANTIATE_TEST_SUITE_P(Pixels, CameraPick,
                         ::testing::Values(PickCase{false, {0, 0}}, PickCase{false, {540, 960}},
                                           PickCase{false, {100, 700}}, PickCase{true, {0, 0}},
                                           PickCase{true, {333, 12}}));

TEST(Camera, WorldUnitsPerPixelMatchesProjection) {
    Camera cam;
    const float upp = cam.WorldUnitsPerPixel(10, kVp);
    auto a = cam.WorldToScreen({0, 0, 0}, kVp);
    // A shift of 100 pixels' worth of world units at depth 10 must move the point by 100 pixels.
    auto b = cam.WorldToScreen({upp * 100, 0, 0}, kVp);
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(b->pixel.x - a->pixel.x, 100, 1e-2);
}

} // namespace

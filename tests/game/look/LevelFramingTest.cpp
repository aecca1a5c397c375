// The level's framing follows the target: the design area (6.75 x 12 units) fits the target,
// so a larger, high-DPI or taller target shows the level at least as large, never smaller.
#include "game/look/LevelView.h"

#include <gtest/gtest.h>

namespace Solvane::test {
namespace {

TEST(LevelFraming, DesignAreaFitsTheTarget) {
    struct Case { engine::Viewport vp; float ppu; };
    const Case cases[] = {
        {{540, 960}, 80},     // the design size
        {{1080, 1920}, 160},  // high DPI: twice the pixels, twice as large
        {{540, 1200}, 80},    // a taller phone: as wide, so as large, and more shown above and below
        {{720, 1600}, 720 / 6.75f},  // taller and wider: larger
        {{1200, 960}, 80},    // a wide window: the height limits
        {{270, 480}, 40},
        {{0, 0}, 80},         // no target yet: the design scale
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(LevelPixelsPerUnit(c.vp), c.ppu, 1e-3f) << c.vp.width << "x" << c.vp.height;
        if (c.vp.width <= 0) continue;
        engine::Camera cam = LevelCamera(c.vp);
        auto centre = cam.WorldToScreen({0, 0, 0}, c.vp);
        auto unit = cam.WorldToScreen({1, 0, 0}, c.vp);
        ASSERT_TRUE(centre && unit);
        EXPECT_NEAR(centre->pixel.x, c.vp.width / 2.0f, 0.01f);  // centred
        EXPECT_NEAR(centre->pixel.y, c.vp.height / 2.0f, 0.01f);
        EXPECT_NEAR(unit->pixel.x - centre->pixel.x, c.ppu, 0.01f * c.ppu);
    }
}

TEST(LevelFraming, TheWholeDesignAreaIsAlwaysInView) {
    for (engine::Viewport vp : {engine::Viewport{540, 960}, {540, 1300}, {900, 960}, {300, 1000}}) {
        engine::Camera cam = LevelCamera(vp);
        for (engine::Vec3 corner : {engine::Vec3{-3.375f, -6, 0}, {3.375f, 6, 0}}) {
            auto p = cam.WorldToScreen(corner, vp);
            ASSERT_TRUE(p);
            EXPECT_GE(p->pixel.x, -0.5f);
            EXPECT_LE(p->pixel.x, vp.width + 0.5f);
            EXPECT_GE(p->pixel.y, -0.5f);
            EXPECT_LE(p->pixel.y, vp.height + 0.5f);
        }
    }
}

} // namespace
} // namespace Solvane::test

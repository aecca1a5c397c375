// The fly target over the real game scene: a point at the touch plane's half-width times the
// radius factor from the plane's centre, opposite the drawn point in the unit circle.
#include "tests/game/flow/FlowFixture.h"

#include "game/flow/FlyTarget.h"
#include "game/input/PlaneScript.h"
#include "game/look/Background.h"
#include "game/look/MeshRenderer.h"

#include "framework/base/RandomUtils.h"

#include <cmath>

namespace flowtest {
namespace {

class FlyTargetTest : public FlowFixture {
protected:
    // Gives the touch plane an 8 x 12 mesh centred at (1, 2), scaled by `scale` along x and y.
    void PlaneMesh(float scale) {
        engine::SceneObject& plane = engine::FindObjectOfType<Solvane::PlaneScript>(true)->Owner();
        Solvane::MeshRenderer* mr = plane.GetComponent<Solvane::MeshRenderer>();
        if (!mr) mr = &plane.AddComponent<Solvane::MeshRenderer>();
        mr->mesh = engine::Mesh::Quad({8, 12});
        plane.GetTransform().SetPosition({1, 2, 0});
        plane.GetTransform().SetLocalScale({scale, scale, 1});
    }
    engine::Vec3 Target(engine::Vec2 draw) {
        Game().flyDirectionDraw = [draw] { return draw; };
        return Game().GetFlyTarget();
    }
};

TEST_F(FlyTargetTest, PointsLieOppositeTheDrawAtTheScaledHalfWidth) {
    struct Case {
        float scale, mult;
        engine::Vec2 draw;
        engine::Vec2 expected;
    } cases[] = {
        {1, 1.5f, {0.5f, 0}, {-5, 2}},         // r = 4 x 1.5 = 6, along -x
        {1, 1.5f, {-1, 0}, {7, 2}},            // a draw on the rim
        {1, 1.5f, {0, -0.3f}, {1, 8}},         // short draws still give the full radius
        {1, 1.5f, {0.3f, 0.4f}, {-2.6f, -2.8f}},
        {1, 1.5f, {0, 0}, {1, 2}},             // no direction: the centre
        {2, 1.0f, {0, 1}, {1, -6}},            // a scaled plane: r = 8 (the half-width, not the height)
        {2, 0.0f, {0.7f, 0.7f}, {1, 2}},       // no radius
        {1, -1.0f, {1, 0}, {5, 2}},            // a negative factor flies the other way
    };
    for (const Case& c : cases) {
        PlaneMesh(c.scale);
        Game().LTA_radiusMult = c.mult;
        const engine::Vec3 p = Target(c.draw);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4) << "draw " << c.draw.x << "," << c.draw.y << " scale " << c.scale;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4) << "draw " << c.draw.x << "," << c.draw.y << " scale " << c.scale;
    }
}

TEST_F(FlyTargetTest, WithoutAMeshOnThePlaneThePicturePlaneUnderTheBoardStandsForIt) {
    Solvane::BackgroundScript* background = Solvane::BackgroundScript::Instance.Get();
    ASSERT_NE(background, nullptr);
    ASSERT_NE(background->BackgroundMR, nullptr);
    engine::SceneObject& picture = background->BackgroundMR->Owner();
    picture.GetTransform().SetLocalScale({0.8f, 1.2f, 1});  // as fitted to a view: 8 x 12 units
    const engine::Vec3 c = picture.GetTransform().Position();
    Game().LTA_radiusMult = 2;
    const engine::Vec3 p = Target({0, 0.5f});
    EXPECT_NEAR(p.x, c.x, 1e-4);
    EXPECT_NEAR(p.y, c.y - 8, 1e-4) << "half of the 8-unit width, twice";
}

TEST_F(FlyTargetTest, TheSharedGeneratorDrawsInsideTheCircleInEveryDirection) {
    PlaneMesh(1);
    Game().LTA_radiusMult = 1;
    Zantic::Zanlib::SharedRandom::Seed(11);
    int quadrants[4] = {0, 0, 0, 0};
    for (int i = 0; i < 400; ++i) {
        const engine::Vec2 d = Solvane::RandomInsideUnitCircle();
        ASSERT_LE(d.LengthSq(), 1.0f);
        const engine::Vec3 p = Game().GetFlyTarget();
        EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), 4, 1e-4) << "every target on the circle";
        ++quadrants[(p.x > 1 ? 1 : 0) + (p.y > 2 ? 2 : 0)];
    }
    for (int q : quadrants) EXPECT_GT(q, 60) << "directions are spread over the circle";
}

} // namespace
} // namespace flowtest

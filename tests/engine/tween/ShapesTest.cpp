// Rotation about z, punches, shakes, virtual values and delayed calls.
#include "TweenTestSupport.h"

#include <cmath>

using namespace engine;

namespace {

// Plays each tween on a value the test owns, through a getter and setter or a plain callback, and
// moves time by hand with Step from the fixture. Every step is a binary fraction such as 1/64 or
// 0.25, so the steps add up to the duration without rounding and the last one really ends the
// tween. That is why the end values can be compared exactly.
class ShapesTest : public tweentest::TweenFixture {};

float AngleZ(Quat q) { return q.EulerAngles().z; }

TEST_F(ShapesTest, RotateZTakesTheShorterWay) {
    Quat r = Quat::Euler(0, 0, 350);
    // From 350 to 10 the short way is +20 degrees, so half the time adds 10 and reaches 360, which
    // reads as 0.
    Tweens::RotateZ([&] { return r; }, [&](Quat q) { r = q; }, 10, 1).SetEase(Ease::Linear);
    Step(1, 0.5f);
    EXPECT_NEAR(AngleZ(r), 0.0f, 1e-3f); // through 0, not back through 180
    Step(1, 0.5f);
    EXPECT_NEAR(AngleZ(r), 10.0f, 1e-3f);
}

TEST_F(ShapesTest, RelativeRotateZTurnsByTheExactAngle) {
    Quat r = Quat::Euler(0, 0, 30);
    // Relative makes -20 an offset: the first pass ends at 30 - 20 = 10 and the yoyo pass returns
    // to 30.
    Tweens::RotateZ([&] { return r; }, [&](Quat q) { r = q; }, -20, 1)
        .SetRelative().SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    Step(1, 1.0f);
    EXPECT_NEAR(AngleZ(r), 10.0f, 1e-3f);
    Step(1, 1.0f);
    EXPECT_NEAR(AngleZ(r), 30.0f, 1e-3f);
}

TEST_F(ShapesTest, PunchSwingsAndReturnsExactlyToTheStart) {
    Vec3 scale{2, 2, 2};
    Tweens::Punch([&] { return scale; }, [&](Vec3 s) { scale = s; }, Vec3{1, 1, 1}, 1, 10, 1);
    // Both start at the resting value, so a punch that does not move fails the two bounds below.
    float maxSeen = 2, minSeen = 2;
    for (int i = 0; i < 64; ++i) {
        Step(1, 1.0f / 64);
        maxSeen = std::max(maxSeen, scale.x);
        minSeen = std::min(minSeen, scale.x);
    }
    EXPECT_GT(maxSeen, 2.5f);
    EXPECT_LT(minSeen, 1.8f); // elasticity 1 swings past the start
    EXPECT_EQ(scale, (Vec3{2, 2, 2}));
}

TEST_F(ShapesTest, PunchWithoutElasticityNeverGoesBelowTheStart) {
    float x = 1;
    Tweens::Punch([&] { return Vec3{x, 0, 0}; }, [&](Vec3 v) { x = v.x; }, Vec3{1, 0, 0}, 0.5f, 10, 0);
    for (int i = 0; i < 32; ++i) {
        Step(1, 1.0f / 64);
        EXPECT_GE(x, 1.0f);
    }
    EXPECT_EQ(x, 1);
}

TEST_F(ShapesTest, ShakeStaysWithinStrengthIsRepeatableAndEndsAtTheStart) {
    // A run plays its shake to the end, 16 steps of 1/32 s, so no tween is left to disturb the
    // next run or write to the dead p.
    const auto run = [](std::uint32_t seed) {
        Vec3 p{5, 5, 0};
        std::vector<Vec3> seen;
        Tweens::Shake([&] { return p; }, [&](Vec3 v) { p = v; }, Vec3{1, 2, 0}, 0.5f, 20, seed);
        for (int i = 0; i < 16; ++i) {
            Step(1, 1.0f / 32);
            seen.push_back(p);
            EXPECT_LE(std::fabs(p.x - 5), 1.0f);
            EXPECT_LE(std::fabs(p.y - 5), 2.0f);
            EXPECT_EQ(p.z, 0);
        }
        EXPECT_EQ(p, (Vec3{5, 5, 0}));
        return seen;
    };
    const auto a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // A shake that stood still would also pass the bounds, so some movement is required.
    bool moved = false;
    for (const auto& v : a) moved = moved || v.x != 5 || v.y != 5;
    EXPECT_TRUE(moved);
}

TEST_F(ShapesTest, FloatHandsOutEveryValue) {
    std::vector<float> values;
    Tweens::Float(10, 20, 1, [&](float v) { values.push_back(v); }).SetEase(Ease::Linear);
    // The list must match in length too: one call per update and none at creation.
    Step(4, 0.25f);
    EXPECT_EQ(values, (std::vector<float>{12.5f, 15, 17.5f, 20}));
}

TEST_F(ShapesTest, DelayedCallRunsOnceAfterItsDelayAndNotWhenKilled) {
    int a = 0, b = 0;
    Tweens::DelayedCall(0.5f, [&] { ++a; });
    auto cancelled = Tweens::DelayedCall(0.5f, [&] { ++b; }, true);
    Step(1, 0.25f);
    cancelled.Kill();
    EXPECT_EQ(a, 0);
    // Runs on to 1.25 s, so a call that repeated every 0.5 s would be counted twice.
    Step(4, 0.25f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

} // namespace

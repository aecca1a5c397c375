/*
 * Pins down the rotation conventions through their effect on vectors and on Euler angles in
 * degrees instead of comparing quaternion components, since q and -q are the same rotation. A
 * positive z turn takes Right to Up, Euler angles read back within 0 to 360, and LookRotation
 * sends local +z along a forward of any length. Vectors are compared component by component within
 * a small tolerance.
 */
#include "engine/math/Quat.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Quat, ZRotationTurnsRightIntoUp) {
    ExpectNear(Quat::Euler(0, 0, 90) * Vec3::Right(), Vec3::Up());
}

TEST(Quat, EulerRoundTripsInZeroTo360) {
    const Vec3 cases[] = {{0, 0, 30}, {0, 0, 350}, {10, 20, 30}, {45, 270, 5}};
    for (Vec3 e : cases) ExpectNear(Quat::Euler(e).EulerAngles(), e);
    // -90 and 270 are the same turn, and only the form within 0 to 360 is expected back.
    ExpectNear(Quat::Euler(0, 0, -90).EulerAngles(), {0, 0, 270});
}

TEST(Quat, InverseUndoesRotation) {
    Quat q = Quat::Euler(12, 34, 56);
    ExpectNear(q.Inverse() * (q * Vec3{1, 2, 3}), {1, 2, 3});
}

TEST(Quat, SlerpHalfwayAndAngle) {
    Quat a = Quat::Identity(), b = Quat::Euler(0, 0, 90);
    EXPECT_NEAR(Angle(a, b), 90.0f, 1e-3f);
    EXPECT_NEAR(Slerp(a, b, 0.5f).EulerAngles().z, 45.0f, 1e-3f);
}

TEST(Quat, LookRotationPointsLocalZAlongForwardAndLeansYToUp) {
    struct Case { Vec3 forward, up; };
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}},   // identity
        {{1, 0, 0}, {0, 0, -1}},  // a spark on the level plane facing +x
        {{0.6f, -0.8f, 0}, {0, 0, -1}},
        {{0, 0, -1}, {0, 1, 0}},  // turned round
        {{1, 2, 3}, {0, 1, 0}},
        {{0, 1, 0}, {0, 1, 0}},   // up along forward: any perpendicular up
    };
    for (const Case& c : cases) {
        const Quat q = Quat::LookRotation(c.forward, c.up);
        const Vec3 f = c.forward / std::sqrt(Dot(c.forward, c.forward));
        ExpectNear(q * Vec3::Forward(), f);
        const Vec3 y = q * Vec3::Up();
        EXPECT_NEAR(Dot(y, f), 0, 1e-4f);
        // With up parallel to forward the dot is 1 and no lean is defined. For {1, 2, 3} it is
        // about 0.53, so the lean is checked.
        if (std::fabs(Dot(c.up, f)) < 0.99f) {
            EXPECT_GT(Dot(y, c.up), 0);
        }
        const Vec3 x = q * Vec3::Right();
        EXPECT_NEAR(Dot(x, x), 1, 1e-4f);  // still a rotation
        // A mirrored basis would pass the length check above but give -x here.
        ExpectNear(Cross(y, f), x);       // and the same handedness as the axes
    }
    ExpectNear(Quat::LookRotation({0, 0, 1}) * Vec3{1, 2, 3}, {1, 2, 3});
    ExpectNear(Quat::LookRotation({0, 0, 0}) * Vec3{1, 2, 3}, {1, 2, 3});  // no direction: identity
}

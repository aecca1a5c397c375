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

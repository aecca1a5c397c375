// Vector helpers: component replacement and averages.
#include "framework/base/VectorUtils.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zantic::Zanlib;
using engine::Vec2;
using engine::Vec3;

namespace {

// Checks the helpers that return a changed vector and the averages, comparing exactly because
// these small whole numbers have exact float values.
TEST(VectorUtils, WithAndDelta) {
    EXPECT_EQ(WithX(Vec2{1, 2}, 5), (Vec2{5, 2}));
    EXPECT_EQ(WithY(Vec2{1, 2}, 5), (Vec2{1, 5}));
    // The delta forms add to the component: 1 + 5 = 6, where WithX gives 5.
    EXPECT_EQ(WithXDelta(Vec2{1, 2}, 5), (Vec2{6, 2}));
    EXPECT_EQ(WithYDelta(Vec2{1, 2}, -5), (Vec2{1, -3}));
    EXPECT_EQ(WithZ(Vec3{1, 2, 3}, 9), (Vec3{1, 2, 9}));
    EXPECT_EQ(WithZDelta(Vec3{1, 2, 3}, 1), (Vec3{1, 2, 4}));
    EXPECT_EQ(WithX(Vec3{1, 2, 3}, 0), (Vec3{0, 2, 3}));
    EXPECT_EQ(WithYDelta(Vec3{1, 2, 3}, 2), (Vec3{1, 4, 3}));
}

TEST(VectorUtils, AverageAndEmptyIsNaN) {
    EXPECT_EQ(Average(std::vector<Vec2>{{0, 0}, {2, 4}, {4, 2}}), (Vec2{2, 2}));
    EXPECT_EQ(Average(std::vector<Vec3>{{1, 2, 3}}), (Vec3{1, 2, 3}));
    // Empty input gives NaN and no exception; NaN is unequal even to itself, hence isnan.
    Vec3 empty = Average(std::vector<Vec3>{});
    EXPECT_TRUE(std::isnan(empty.x) && std::isnan(empty.y) && std::isnan(empty.z));
}

} // namespace

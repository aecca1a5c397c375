// A scene object's transform chain becomes the same placement its points follow.
#include "engine/render/Placement.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {

// Builds a turned, stretched parent and child, flattens the child's chain with PlacementOf, and
// expects the resulting Affine to send four sample points where TransformPoint sends them.
TEST(Placement, MatchesTheTransformChainForEveryPoint) {
    Engine eng;
    SceneObject& parent = SceneObject::Create("parent");
    SceneObject& child = SceneObject::Create("child", &parent);
    parent.GetTransform().SetLocalPosition({3, -1, 0});
    parent.GetTransform().SetLocalRotation(Quat::Euler(0, 0, 30));
    // Uneven scale above a rotated child shears the result, which one position, rotation and scale
    // cannot express, so the Affine has to carry the full product.
    parent.GetTransform().SetLocalScale({2, 0.5f, 1});
    child.GetTransform().SetLocalPosition({1, 2, 0});
    child.GetTransform().SetLocalRotation(Quat::Euler(0, 0, 45));
    child.GetTransform().SetLocalScale({1.5f, 1, 1});
    const Affine a = PlacementOf(child.GetTransform());
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0.5f, -2, 0}, Vec3{-3, 4, 1}}) {
        const Vec3 want = child.GetTransform().TransformPoint(p);
        const Vec3 got = a.Apply(p);
        EXPECT_NEAR(got.x, want.x, 1e-4);
        EXPECT_NEAR(got.y, want.y, 1e-4);
        EXPECT_NEAR(got.z, want.z, 1e-4);
    }
}

} // namespace

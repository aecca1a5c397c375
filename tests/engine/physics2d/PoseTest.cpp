// Poses: stored by SetPose, baked at Sync, with parents' rotation and scale composed in.
#include "engine/physics2d/World2D.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

using namespace engine;

namespace {

ColliderDesc Desc(Shape2D shape, const Affine2& world) {
    ColliderDesc d;
    d.shape = std::move(shape);
    d.layer = NameToLayer("Wall");
    d.world = world;
    return d;
}

} // namespace

TEST(Pose, MovesTakeEffectAtSync) {
    World2D w;
    const auto h = w.Add(Desc(CircleShape{{0, 0}, 1}, Affine2::FromPose({{5, 0}}))).Value();
    ASSERT_TRUE(w.SetPose(h, Pose2D{{0, 5}}));
    EXPECT_EQ(w.PendingPoses(), 1u);
    EXPECT_TRUE(w.Raycast({0, 0}, {1, 0}, 10));   // still where it was
    EXPECT_FALSE(w.Raycast({0, 0}, {0, 1}, 10));
    w.Sync();
    EXPECT_EQ(w.PendingPoses(), 0u);
    EXPECT_FALSE(w.Raycast({0, 0}, {1, 0}, 10));
    EXPECT_NEAR(w.Raycast({0, 0}, {0, 1}, 10).distance, 4, 1e-5f);
    // The last of several poses wins; a pose of a removed collider is dropped.
    ASSERT_TRUE(w.SetPose(h, Pose2D{{0, 8}}));
    ASSERT_TRUE(w.SetPose(h, Pose2D{{0, 3}}));
    const auto gone = w.Add(Desc(CircleShape{{0, 0}, 1}, Affine2::FromPose({{-5, 0}}))).Value();
    ASSERT_TRUE(w.SetPose(gone, Pose2D{{0, 1.5f}}));
    ASSERT_TRUE(w.Remove(gone));
    w.Sync();
    EXPECT_NEAR(w.Raycast({0, 0}, {0, 1}, 10).distance, 2, 1e-5f);
}

TEST(Pose, ParentRotationAndScaleAreBakedIn) {
    // A level root turned 90 degrees and scaled 2, holding a piece at local (3, 0) with scale (1, 0.5).
    const Affine2 root = Affine2::FromPose({{1, 1}, 90, {2, 2}});
    const Affine2 piece = root * Affine2::FromPose({{3, 0}, 0, {1, 0.5f}});
    // Piece origin in the world: (1, 1) + R90 * (6, 0) = (1, 7).
    EXPECT_NEAR(piece.TransformPoint({0, 0}).x, 1, 1e-5f);
    EXPECT_NEAR(piece.TransformPoint({0, 0}).y, 7, 1e-5f);

    World2D w;
    // A 2 x 2 box: in the world 4 wide along y (x-axis of the piece turned) and 2 along x.
    const auto box = w.Add(Desc(PolygonShape::Box({2, 2}), piece)).Value();
    auto fromLeft = w.Raycast({-5, 7}, {1, 0}, 20);
    ASSERT_TRUE(fromLeft);
    EXPECT_EQ(fromLeft.collider, box);
    EXPECT_NEAR(fromLeft.point.x, 0, 1e-4f);
    EXPECT_NEAR(fromLeft.normal.x, -1, 1e-5f);
    auto fromBelow = w.Raycast({1, -5}, {0, 1}, 20);
    EXPECT_NEAR(fromBelow.point.y, 5, 1e-4f);
    EXPECT_NEAR(fromBelow.normal.y, -1, 1e-5f);

    // The same for an outline: a unit-radius ring becomes an ellipse 4 along y, 2 along x.
    std::vector<Vec2> ring;
    for (int i = 0; i < 1000; ++i) {
        const double a = 2 * 3.14159265358979 * i / 1000;
        ring.push_back({float(std::cos(a)), float(std::sin(a))});
    }
    World2D w2;
    const auto g = w2.Add(Desc(ChainShape{ring, true}, piece)).Value();
    auto inside = w2.Raycast({1, 7}, {0, 1}, 20);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside.collider, g);
    EXPECT_NEAR(inside.distance, 2, 1e-3f);
    EXPECT_NEAR(inside.normal.y, -1, 1e-3f);
    auto across = w2.Raycast({1, 7}, {1, 0}, 20);
    EXPECT_NEAR(across.distance, 1, 1e-3f);
    EXPECT_NEAR(across.normal.x, -1, 1e-3f);
}

TEST(Pose, ScaleTweenOfADoorLeafChangesItsReach) {
    // A leaf 1 wide hinged at x = 0, its x-scale tweened from 1 to 0.25.
    World2D w;
    const auto leaf = w.Add(Desc(PolygonShape::Box({1, 0.2f}, {0.5f, 0}), Affine2::FromPose({{0, 0}}))).Value();
    EXPECT_TRUE(w.Raycast({0.6f, 2}, {0, -1}, 5));
    ASSERT_TRUE(w.SetPose(leaf, Pose2D{{0, 0}, 0, {0.25f, 1}}));
    w.Sync();
    EXPECT_FALSE(w.Raycast({0.6f, 2}, {0, -1}, 5));
    EXPECT_TRUE(w.Raycast({0.2f, 2}, {0, -1}, 5));
}

TEST(Pose, MirroredAndRotatedShapesKeepOutwardNormals) {
    World2D w;
    // A triangle mirrored in x (negative scale flips its winding) and turned.
    const Affine2 m = Affine2::FromPose({{0, 0}, 30, {-1, 1}});
    const auto tri = w.Add(Desc(PolygonShape{{{0, 0}, {2, 0}, {0, 2}}}, m)).Value();
    const Vec2 centroid = m.TransformPoint({2.0f / 3, 2.0f / 3});
    for (int i = 0; i < 360; i += 15) {
        const float a = float(i) * 3.14159265f / 180;
        const Vec2 dir{std::cos(a), std::sin(a)};
        auto hit = w.Raycast(centroid - dir * 10, dir, 30);
        ASSERT_TRUE(hit) << i;
        EXPECT_EQ(hit.collider, tri);
        EXPECT_LT(Dot(hit.normal, dir), 0) << i;
        EXPECT_LT(hit.distance, 10) << i;  // entered before the centroid
    }
    EXPECT_EQ(w.OverlapPoint(centroid), tri);
}

TEST(Pose, CircleRadiusFollowsTheLargerScale) {
    World2D w;
    ASSERT_TRUE(w.Add(Desc(CircleShape{{0, 0}, 1}, Affine2::FromPose({{5, 0}, 45, {0.5f, 2}}))));
    EXPECT_NEAR(w.Raycast({0, 0}, {1, 0}, 10).distance, 3, 1e-5f);
}

TEST(Pose, CollapsedOrNonFiniteMapsAreRefused) {
    World2D w;
    const float nan = std::nanf("");
    for (const Affine2& map : {Affine2::FromPose({{0, 0}, 0, {0, 1}}), Affine2::FromPose({{nan, 0}})}) {
        const auto added = w.Add(Desc(CircleShape{}, map));
        ASSERT_FALSE(added);
        EXPECT_EQ(added.Error().kind, ColliderRefusal::NotInvertible);
    }
    const auto h = w.Add(Desc(CircleShape{}, Affine2::FromPose({{3, 0}}))).Value();
    for (const Pose2D& pose : {Pose2D{{0, 0}, 0, {1, 0}}, Pose2D{{0, 0}, nan}}) {
        const auto posed = w.SetPose(h, pose);
        ASSERT_FALSE(posed);
        EXPECT_EQ(posed.Error().kind, ColliderRefusal::NotInvertible);
    }
    w.Sync();
    EXPECT_TRUE(w.Raycast({0, 0}, {1, 0}, 10));  // unchanged
}

// A chain is cast in its own space: its hit lies at the distance its outline gives for the ray
// taken through the inverse map (the origin as a point, the direction as a vector), to the bit,
// under turns, uneven and mirrored scales and shifts.
TEST(Pose, ChainHitIsTheOutlineHitOfTheRayInItsSpace) {
    std::vector<Vec2> wobbly;
    for (int i = 0; i < 40; ++i) {
        const float a = 6.2831853f * float(i) / 40, r = 1 + 0.3f * std::sin(5 * a);
        wobbly.push_back({r * std::cos(a), r * std::sin(a)});
    }
    SegmentTree outline;
    outline.Build(wobbly, true);
    const Pose2D poses[] = {
        {{0, 0}},
        {{3.25f, -1.5f}, 37},
        {{-2, 4}, 200, {2.5f, 0.4f}},
        {{1, 1}, -73, {-1.5f, 1}},  // mirrored
        {{-0.75f, 0.125f}, 90, {0.01f, 0.02f}},
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> turn(0, 6.2831853f), inside(-0.9f, 0.9f);
    int hits = 0;
    for (const Pose2D& pose : poses) {
        const Affine2 map = Affine2::FromPose(pose);
        World2D w;
        ASSERT_TRUE(w.Add(Desc(ChainShape{wobbly, true}, map)));
        const Affine2 inverse = map.Inverse();
        for (int i = 0; i < 300; ++i) {
            const float a = turn(rng);
            const Vec2 dir{std::cos(a), std::sin(a)};
            // From far outside towards a point inside, or from that point outwards.
            const Vec2 target = map.TransformPoint({inside(rng), inside(rng)});
            const Vec2 origin = i % 2 ? target : target - dir * 20.0f * map.MaxAxisScale();
            const RaycastHit2D hit = w.Raycast(origin, dir, 100);
            const Vec2 unit = dir / dir.Length();
            const auto expected = outline.Cast({inverse.TransformPoint(origin), inverse.TransformVector(unit), 100});
            ASSERT_EQ(bool(hit), expected.has_value()) << i;
            if (!expected) continue;
            ++hits;
            ASSERT_EQ(std::bit_cast<uint32_t>(hit.distance), std::bit_cast<uint32_t>(expected->t)) << i;
        }
    }
    EXPECT_GT(hits, 1400);
}

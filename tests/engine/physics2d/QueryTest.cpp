// All-hit casts, segment casts, point picks and collider handles.
#include "engine/physics2d/World2D.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

ColliderDesc At(Shape2D shape, Vec2 pos, const char* layer) {
    ColliderDesc d;
    d.shape = std::move(shape);
    d.layer = NameToLayer(layer);
    d.world = Affine2::FromPose({pos});
    return d;
}

} // namespace

TEST(Queries, LinecastAllListsEachColliderOnceByDistance) {
    World2D w;
    const auto s3 = w.Add(At(CircleShape{{0, 0}, 0.5f}, {3, 0}, "Star"));
    const auto s1 = w.Add(At(CircleShape{{0, 0}, 0.5f}, {1, 0}, "Star"));
    const auto ring = w.Add(At(ChainShape{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, true}, {2, 0}, "Star"));
    w.Add(At(CircleShape{{0, 0}, 0.5f}, {2, 3}, "Star"));    // off the segment
    w.Add(At(CircleShape{{0, 0}, 0.5f}, {6, 0}, "Star"));    // beyond its end
    w.Add(At(CircleShape{{0, 0}, 0.5f}, {2, 0}, "Wall"));    // off the mask
    const auto hits = w.LinecastAll({-1, 0}, {4, 0}, QueryFilter{.mask = LayerMask("Star")});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, s1);     // at 1.5
    EXPECT_EQ(hits[1].collider, ring);   // at 2 (its near edge; the far one is not listed again)
    EXPECT_EQ(hits[2].collider, s3);     // at 3.5
    EXPECT_NEAR(hits[1].distance, 2, 1e-5f);
    EXPECT_NEAR(hits[2].fraction, 0.7f, 1e-5f);
    EXPECT_EQ(w.Linecast({-1, 0}, {4, 0}, QueryFilter{.mask = LayerMask("Star")}).collider, s1);
}

TEST(Queries, SegmentStartingInsideAStarCountsItWhenAsked) {
    World2D w;
    const auto star = w.Add(At(CircleShape{{0, 0}, 0.5f}, {0, 0}, "Star"));
    const QueryFilter stars{.mask = LayerMask("Star")};
    EXPECT_TRUE(w.LinecastAll({0, 0}, {3, 0}, stars).empty());
    QueryFilter withInside = stars;
    withInside.reportStartInside = true;
    const auto hits = w.LinecastAll({0, 0}, {3, 0}, withInside);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, star);
    // A segment that ends inside a star crosses it too.
    EXPECT_EQ(w.LinecastAll({-3, 0}, {0, 0}, stars).size(), 1u);
}

TEST(Queries, PointPicksByMaskInAddOrder) {
    World2D w;
    const auto body = w.Add(At(PolygonShape::Box({4, 4}), {0, 0}, "GlassBody"));
    const auto orb = w.Add(At(CircleShape{{0, 0}, 1}, {1, 0}, "OrbWhite"));
    const auto plane = w.Add(At(PolygonShape::Box({100, 100}), {0, 0}, "Plane"));
    EXPECT_EQ(w.OverlapPointAll({1.5f, 0}), (std::vector<ColliderHandle>{body, orb, plane}));
    EXPECT_EQ(w.OverlapPointAll({1.5f, 0}, QueryFilter{.mask = LayerMask("GlassBody")}), (std::vector<ColliderHandle>{body}));
    EXPECT_EQ(w.OverlapPoint({-1.5f, 0}, QueryFilter{.mask = LayerMask("OrbWhite", "Plane")}), plane);
    EXPECT_EQ(w.OverlapPoint({1, 0}, QueryFilter{.mask = LayerMask("OrbWhite"), .ignore = orb}), ColliderHandle{});
    w.SetEnabled(body, false);
    EXPECT_EQ(w.OverlapPoint({0, 0}), orb);
    EXPECT_EQ(w.OverlapPoint({2, 0}), orb);   // on the circle's boundary
    EXPECT_EQ(w.OverlapPoint({60, 0}), ColliderHandle{});
}

TEST(Queries, StaleHandlesNeverReachANewCollider) {
    World2D w;
    const auto a = w.Add(At(CircleShape{}, {3, 0}, "Wall"));
    ASSERT_TRUE(w.Remove(a));
    EXPECT_FALSE(w.Remove(a));
    const auto b = w.Add(At(CircleShape{}, {3, 0}, "Wall"));  // reuses the slot
    EXPECT_EQ(a.index, b.index);
    EXPECT_NE(a, b);
    EXPECT_FALSE(w.Contains(a));
    EXPECT_FALSE(w.SetEnabled(a, false));
    EXPECT_FALSE(w.SetLayer(a, 3));
    EXPECT_FALSE(w.Info(a).has_value());
    EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 10, kAllLayers, a).collider, b);  // ignoring a leaves b in
    EXPECT_EQ(w.Count(), 1u);
    w.Clear();
    EXPECT_EQ(w.Count(), 0u);
    EXPECT_FALSE(w.Contains(b));
    EXPECT_FALSE(w.Raycast({0, 0}, {1, 0}, 10));
}

TEST(Queries, LayerChangesAndRefusedValues) {
    World2D w;
    const auto orb = w.Add(At(CircleShape{}, {3, 0}, "OrbWhite"));
    EXPECT_FALSE(w.Raycast({0, 0}, {1, 0}, 10, LayerMask("Orb2")));
    ASSERT_TRUE(w.SetLayer(orb, NameToLayer("Orb2")));
    EXPECT_TRUE(w.Raycast({0, 0}, {1, 0}, 10, LayerMask("Orb2")));
    EXPECT_FALSE(w.SetLayer(orb, -1));
    EXPECT_FALSE(w.SetLayer(orb, 32));
    EXPECT_FALSE(w.SetShape(orb, PolygonShape{{{0, 0}, {1, 0}}}));
    EXPECT_EQ(w.Info(orb)->layer, NameToLayer("Orb2"));
    ColliderDesc bad = At(CircleShape{}, {0, 0}, "Wall");
    bad.layer = 40;
    EXPECT_FALSE(w.Add(bad).IsValid());
}

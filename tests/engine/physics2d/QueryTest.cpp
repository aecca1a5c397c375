// All-hit casts, segment casts, point picks and collider handles.
#include "engine/physics2d/World2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;

namespace {

// The shape is taken by value and moved into the descriptor, so callers can pass temporaries.
// Fields other than shape, layer and world keep their defaults, so these colliders differ only in
// what a test names.
ColliderDesc At(Shape2D shape, Vec2 pos, const char* layer) {
    ColliderDesc d;
    d.shape = std::move(shape);
    d.layer = NameToLayer(layer);
    d.world = Affine2::FromPose({pos});
    return d;
}

} // namespace

// The segment runs from x = -1 to x = 4, so it is 5 long and a hit's distance is its x plus 1. The
// ring spans x = 1 to 3: its near edge gives 2, and its far edge would give 4, behind s3, if it
// were listed as well.
TEST(Queries, LinecastAllListsEachColliderOnceByDistance) {
    World2D w;
    // Added first although it lies farthest of the three, so a result in add order would fail the
    // checks below.
    const auto s3 = w.Add(At(CircleShape{{0, 0}, 0.5f}, {3, 0}, "Star")).Value();
    const auto s1 = w.Add(At(CircleShape{{0, 0}, 0.5f}, {1, 0}, "Star")).Value();
    const auto ring = w.Add(At(ChainShape{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, true}, {2, 0}, "Star")).Value();
    ASSERT_TRUE(w.Add(At(CircleShape{{0, 0}, 0.5f}, {2, 3}, "Star")));    // off the segment
    ASSERT_TRUE(w.Add(At(CircleShape{{0, 0}, 0.5f}, {6, 0}, "Star")));    // beyond its end
    ASSERT_TRUE(w.Add(At(CircleShape{{0, 0}, 0.5f}, {2, 0}, "Wall")));    // off the mask
    const auto hits = w.LinecastAll({-1, 0}, {4, 0}, QueryFilter{.mask = LayerMask("Star")});
    // Must stop the test on a wrong count, because the lines below index hits[0] to hits[2].
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, s1);     // at 1.5
    EXPECT_EQ(hits[1].collider, ring);   // at 2 (its near edge; the far one is not listed again)
    EXPECT_EQ(hits[2].collider, s3);     // at 3.5
    EXPECT_NEAR(hits[1].distance, 2, 1e-5f);
    // The fraction is relative to the whole segment: 3.5 / 5 = 0.7.
    EXPECT_NEAR(hits[2].fraction, 0.7f, 1e-5f);
    EXPECT_EQ(w.Linecast({-1, 0}, {4, 0}, QueryFilter{.mask = LayerMask("Star")}).collider, s1);
}

// A solid circle that holds the start point is skipped by default, since the cast never enters it
// from outside. Setting reportStartInside makes the same segment list it.
TEST(Queries, SegmentStartingInsideAStarCountsItWhenAsked) {
    World2D w;
    const auto star = w.Add(At(CircleShape{{0, 0}, 0.5f}, {0, 0}, "Star")).Value();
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

// Box takes full sizes, so the body spans -2 to 2 and the plane -50 to 50, while the orb covers x
// = 0 to 2. The point (1.5, 0) therefore lies in all three, and they come back in the order they
// were added.
TEST(Queries, PointPicksByMaskInAddOrder) {
    World2D w;
    const auto body = w.Add(At(PolygonShape::Box({4, 4}), {0, 0}, "GlassBody")).Value();
    const auto orb = w.Add(At(CircleShape{{0, 0}, 1}, {1, 0}, "OrbWhite")).Value();
    const auto plane = w.Add(At(PolygonShape::Box({100, 100}), {0, 0}, "Plane")).Value();
    EXPECT_EQ(w.OverlapPointAll({1.5f, 0}), (std::vector<ColliderHandle>{body, orb, plane}));
    EXPECT_EQ(w.OverlapPointAll({1.5f, 0}, QueryFilter{.mask = LayerMask("GlassBody")}), (std::vector<ColliderHandle>{body}));
    // The body also holds this point but is off the mask, and the orb's centre is 2.5 away, so
    // only the plane is left.
    EXPECT_EQ(w.OverlapPoint({-1.5f, 0}, QueryFilter{.mask = LayerMask("OrbWhite", "Plane")}), plane);
    // The mask admits only the orb and the filter ignores it, so nothing is left and the default
    // handle comes back.
    EXPECT_EQ(w.OverlapPoint({1, 0}, QueryFilter{.mask = LayerMask("OrbWhite"), .ignore = orb}), ColliderHandle{});
    ASSERT_TRUE(w.SetEnabled(body, false));
    // With the body disabled, the orb is the earliest added collider here. The origin is exactly 1
    // from its centre, so this relies on the boundary counting as inside.
    EXPECT_EQ(w.OverlapPoint({0, 0}), orb);
    EXPECT_EQ(w.OverlapPoint({2, 0}), orb);   // on the circle's boundary
    EXPECT_EQ(w.OverlapPoint({60, 0}), ColliderHandle{});
}

// A handle must stop working once its collider is removed, even after the slot is filled again.
// Each call given the old handle has to refuse it and leave the new collider untouched.
TEST(Queries, StaleHandlesNeverReachANewCollider) {
    World2D w;
    const auto a = w.Add(At(CircleShape{}, {3, 0}, "Wall")).Value();
    ASSERT_TRUE(w.Remove(a));
    const auto again = w.Remove(a);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.Error().kind, ColliderRefusal::StaleHandle);
    const auto b = w.Add(At(CircleShape{}, {3, 0}, "Wall")).Value();  // reuses the slot
    // The index is shared while the handles still differ, so code that compares index alone would
    // confuse the two colliders.
    EXPECT_EQ(a.index, b.index);
    EXPECT_NE(a, b);
    EXPECT_FALSE(w.Contains(a));
    EXPECT_FALSE(w.SetEnabled(a, false));
    EXPECT_FALSE(w.SetLayer(a, 3));
    EXPECT_FALSE(w.Info(a).has_value());
    // If the ignore test matched on slot index alone, b would be skipped here and the cast would
    // find nothing.
    EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 10, kAllLayers, a).collider, b);  // ignoring a leaves b in
    EXPECT_EQ(w.Count(), 1u);
    w.Clear();
    EXPECT_EQ(w.Count(), 0u);
    // Clear invalidates outstanding handles just as Remove does.
    EXPECT_FALSE(w.Contains(b));
    EXPECT_FALSE(w.Raycast({0, 0}, {1, 0}, 10));
}

TEST(Queries, LayerChangesAndRefusedValues) {
    World2D w;
    const auto orb = w.Add(At(CircleShape{}, {3, 0}, "OrbWhite")).Value();
    EXPECT_FALSE(w.Raycast({0, 0}, {1, 0}, 10, LayerMask("Orb2")));
    ASSERT_TRUE(w.SetLayer(orb, NameToLayer("Orb2")));
    EXPECT_TRUE(w.Raycast({0, 0}, {1, 0}, 10, LayerMask("Orb2")));
    // These are the nearest values on either side of the valid range 0..31. The refusal's detail
    // holds the rejected number as text.
    for (int layer : {-1, 32}) {
        const auto moved = w.SetLayer(orb, layer);
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.Error().kind, ColliderRefusal::LayerOutOfRange);
        EXPECT_EQ(moved.Error().detail, std::to_string(layer));
    }
    const auto reshaped = w.SetShape(orb, PolygonShape{{{0, 0}, {1, 0}}});
    ASSERT_FALSE(reshaped);
    EXPECT_EQ(reshaped.Error().kind, ColliderRefusal::UnusableShape);
    // Still the layer set by the last accepted change: neither the refused layers nor the refused
    // shape altered the collider.
    EXPECT_EQ(w.Info(orb)->layer, NameToLayer("Orb2"));
    ColliderDesc bad = At(CircleShape{}, {0, 0}, "Wall");
    // Written straight into the descriptor, because At only sets layers looked up by name.
    bad.layer = 40;
    const auto added = w.Add(bad);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.Error().Describe(), "layer 40 is outside 0..31");
}

// Add checks the shape, then the layer, then the map, and names the first fault it finds.
TEST(Queries, RefusalsCarryTheFirstReason) {
    const float nan = std::nanf("");
    // A zero scale on both axes squeezes the plane to a point, so the map has no inverse.
    const Affine2 collapsed = Affine2::FromPose({{0, 0}, 0, {0, 0}});
    const PolygonShape line{{{0, 0}, {1, 0}}};
    // The kind is the refusal expected first. Rows with two faults pin the order of the checks: a
    // bad shape wins over layer 99, and layer 32 wins over a collapsed map.
    struct Case {
        const char* what;
        Shape2D shape;
        int layer;
        Affine2 map;
        ColliderRefusal kind;
    };
    const Case cases[] = {
        {"bad shape", line, 0, Affine2::FromPose({{0, 0}}), ColliderRefusal::UnusableShape},
        {"bad shape and layer", line, 99, collapsed, ColliderRefusal::UnusableShape},
        {"negative layer", CircleShape{}, -3, Affine2::FromPose({{0, 0}}), ColliderRefusal::LayerOutOfRange},
        {"bad layer and map", CircleShape{}, 32, collapsed, ColliderRefusal::LayerOutOfRange},
        {"zero scale", CircleShape{}, 0, collapsed, ColliderRefusal::NotInvertible},
        {"non-finite place", CircleShape{}, 0, Affine2::FromPose({{nan, 0}}), ColliderRefusal::NotInvertible},
    };
    for (const Case& c : cases) {
        // A fresh world for each row, so a count of 0 shows that the refused Add left nothing
        // behind.
        World2D w;
        const auto added = w.Add({.shape = c.shape, .layer = c.layer, .world = c.map});
        ASSERT_FALSE(added) << c.what;
        EXPECT_EQ(added.Error().kind, c.kind) << c.what;
        EXPECT_FALSE(added.Error().Describe().empty()) << c.what;
        EXPECT_EQ(w.Count(), 0u) << c.what;
    }
    World2D w;
    // Calling rfind with position 0 tests for a prefix, so the wording after it may change freely.
    EXPECT_EQ(w.Add({.shape = line}).Error().Describe().rfind("unusable shape: ", 0), 0u);
    EXPECT_EQ(w.Add({.shape = CircleShape{}, .world = collapsed}).Error().Describe(),
              "world map cannot be inverted (a zero or non-finite scale)");
    EXPECT_EQ(w.SetEnabled(ColliderHandle{}, true).Error().Describe(), "stale handle");
}

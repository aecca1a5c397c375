// Closest-hit casts through a world: every shape kind from outside and inside, filters,
// identity exclusion and degenerate input.
#include "engine/physics2d/World2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;

namespace {

// Points run counter-clockwise from angle 0, and the first is not repeated at the end, so a closed
// outline needs the chain's closing flag. The edges are chords lying slightly inside the circle:
// with 1000 points and radius 1 the gap is at most about 0.000005, well within the tolerances used
// below.
std::vector<Vec2> Outline(int n, float radius, Vec2 center = {}) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        pts.push_back(center + Vec2{float(radius * std::cos(a)), float(radius * std::sin(a))});
    }
    return pts;
}

// Builds a collider moved to pos, on the Wall layer unless told otherwise. Owner, tag and trigger
// fields keep their defaults, and tests that need them set them on the returned descriptor.
ColliderDesc At(Shape2D shape, Vec2 pos, const char* layer = "Wall") {
    ColliderDesc d;
    d.shape = std::move(shape);
    d.layer = NameToLayer(layer);
    d.world = Affine2::FromPose({pos});
    return d;
}

} // namespace

// One shape of each kind centred at (5, 0), radius (or half size) 1; rays along +x from x = 0
// (outside) and from x = 5 (inside).
struct KindCase {
    const char* name;
    Shape2D shape;
    // False for the open chain too, for another reason: it stands only at x = 4, behind a ray that
    // starts at x = 5.
    bool hitFromInside;     // outlines are hit from inside; solids are not
};


TEST(World2DRaycast, EachKindFromOutsideAndInside) {
    // Each shape meets the x axis at local x = -1, so once placed at x = 5 they share one expected
    // hit: distance 4, normal -1 and fraction 4 / 100 = 0.04.
    const KindCase kinds[] = {
        {"circle", CircleShape{{0, 0}, 1}, false},
        {"box", PolygonShape::Box({2, 2}), false},
        {"hexagon", PolygonShape{{{-1, -1}, {0, -1.5f}, {1, -1}, {1, 1}, {0, 1.5f}, {-1, 1}}}, false},
        {"outline of 1000 points", ChainShape{Outline(1000, 1), true}, true},
        {"open chain across", ChainShape{{{-1, -2}, {-1, 2}}, false}, false},
    };
    for (const auto& k : kinds) {
        World2D w;
        const auto h = w.Add(At(k.shape, {5, 0})).Value();
        ASSERT_TRUE(w.Contains(h)) << k.name;

        const auto out = w.Raycast({0, 0}, {1, 0}, 100, kAllLayers);
        ASSERT_TRUE(out) << k.name;
        EXPECT_EQ(out.collider, h) << k.name;
        EXPECT_NEAR(out.distance, 4, 1e-3f) << k.name;
        EXPECT_NEAR(out.point.x, 4, 1e-3f) << k.name;
        EXPECT_NEAR(out.normal.x, -1, 1e-3f) << k.name;
        EXPECT_NEAR(out.fraction, 0.04f, 1e-4f) << k.name;

        const auto in = w.Raycast({5, 0}, {1, 0}, 100, kAllLayers);
        EXPECT_EQ(bool(in), k.hitFromInside) << k.name;
        // Only the closed outline gets here. Its far side is at x = 6, which is 1 from the start.
        if (in) {
            // From inside an outline: the far side, with the normal facing back inside.
            EXPECT_NEAR(in.distance, 1, 1e-3f) << k.name;
            EXPECT_NEAR(in.normal.x, -1, 1e-3f) << k.name;
        }
    }
}

// A disc of radius 0.5 sits inside an outline of radius 2, both centred on the origin. Whichever
// side a surface is struck from, its normal must oppose the ray.
TEST(World2DRaycast, NormalsFaceTheRayFromEveryDirection) {
    World2D w;
    ASSERT_TRUE(w.Add(At(ChainShape{Outline(1000, 2), true}, {0, 0}, "Glass")));
    ASSERT_TRUE(w.Add(At(CircleShape{{0, 0}, 0.5f}, {0, 0})));
    // Outline points are 0.36 degrees apart, so steps of 7 degrees also strike edges between
    // points: 7 / 0.36 is about 19.4.
    for (int i = 0; i < 360; i += 7) {
        const float a = float(i) * 3.14159265f / 180;
        const Vec2 dir{std::cos(a), std::sin(a)};
        // From outside towards the centre: the outline first.
        auto outside = w.Raycast(dir * -6, dir, 100, kAllLayers);
        ASSERT_TRUE(outside) << i;
        EXPECT_NEAR(outside.distance, 4, 2e-3f) << i;
        // For unit vectors, a dot product below -0.99 means the normal is within about 8 degrees
        // of facing straight back along the ray.
        EXPECT_LT(Dot(outside.normal, dir), -0.99f) << i;
        EXPECT_NEAR(outside.normal.Length(), 1, 1e-4f) << i;
        // From between the two: inward hits the circle, outward hits the outline from inside.
        auto inward = w.Raycast(dir * -1, dir, 100, kAllLayers);
        ASSERT_TRUE(inward) << i;
        // Starting 1 from the centre, the disc's surface at 0.5 is 0.5 away.
        EXPECT_NEAR(inward.distance, 0.5f, 1e-3f) << i;
        EXPECT_LT(Dot(inward.normal, dir), -0.99f) << i;
        // The same ring position with the ray leaving the centre: the outline at radius 2 is 1
        // away and is met from inside.
        auto outward = w.Raycast(dir * 1, dir, 100, kAllLayers);
        ASSERT_TRUE(outward) << i;
        EXPECT_NEAR(outward.distance, 1, 2e-3f) << i;
        EXPECT_LT(Dot(outward.normal, dir), -0.99f) << i;
    }
}

// The surfaces are met at 2.5 for near, 5 for mid and 8.5 for far, while the colliders are added
// farthest first. Picking the first one added would therefore fail.
TEST(World2DRaycast, ClosestOfSeveralRegardlessOfAddOrder) {
    World2D w;
    const auto far = w.Add(At(PolygonShape::Box({1, 4}), {9, 0})).Value();
    const auto near = w.Add(At(CircleShape{{0, 0}, 0.5f}, {3, 0})).Value();
    const auto mid = w.Add(At(ChainShape{Outline(64, 1), true}, {6, 0}, "Glass")).Value();
    auto hit = w.Raycast({0, 0}, {1, 0}, 100, kAllLayers);
    EXPECT_EQ(hit.collider, near);
    ASSERT_TRUE(w.SetEnabled(near, false));
    // Disabling hides near from casts but keeps its handle valid, so it can be enabled again
    // below.
    EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 100, kAllLayers).collider, mid);
    // Near is disabled and mid is on the Glass layer, so the Wall mask leaves only far.
    EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 100, LayerMask("Wall")).collider, far);
    EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 100, LayerMask("Star")).collider, ColliderHandle{});
    ASSERT_TRUE(w.SetEnabled(near, true));
    EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 100, kAllLayers).collider, near);
    // A cast that stops short of everything.
    EXPECT_FALSE(w.Raycast({0, 0}, {1, 0}, 2.4f, kAllLayers));
}

// Two outlines share a layer, so a mask cannot separate them. One can be left out by handle or by
// owner id, for a single cast. Their near sides are at x = 2 and x = 5.
TEST(World2DRaycast, OneGlassIsLeftOutByIdentityWithoutTouchingItsLayer) {
    World2D w;
    ColliderDesc a = At(ChainShape{Outline(1000, 1), true}, {3, 0}, "Glass");
    a.ownerId = 7;
    ColliderDesc b = At(ChainShape{Outline(1000, 1), true}, {6, 0}, "Glass");
    b.ownerId = 8;
    const auto ga = w.Add(a).Value(), gb = w.Add(b).Value();
    const uint32_t mask = LayerMask("Glass", "Wall");
    EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 100, mask).collider, ga);
    EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 100, mask, ga).collider, gb);
    EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 100, QueryFilter{.mask = mask, .ignoreOwner = 7}).collider, gb);
    // Ignoring the farther owner must not disturb the nearer one, which still answers with its own
    // id.
    EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 100, QueryFilter{.mask = mask, .ignoreOwner = 8}).ownerId, 7u);
    // The exclusion lasted for that cast only, and the layer never changed.
    EXPECT_EQ(w.Info(ga)->layer, NameToLayer("Glass"));
    EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 100, mask).collider, ga);
}

// The trigger's surface at x = 2 stands in front of the wall's at x = 5. It wins by default, and
// turning hitTriggers off lets the cast pass through to the wall.
TEST(World2DRaycast, TriggersCountUnlessTheFilterSaysOtherwise) {
    World2D w;
    ColliderDesc t = At(CircleShape{{0, 0}, 1}, {3, 0});
    t.isTrigger = true;
    const auto trig = w.Add(t).Value();
    const auto wall = w.Add(At(CircleShape{{0, 0}, 1}, {6, 0})).Value();
    EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 100).collider, trig);
    EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 100, QueryFilter{.hitTriggers = false}).collider, wall);
}

// A usable ray along +x from x = -5 would meet the outline after 4. The misses below therefore
// come from the rejected input and not from an empty path.
TEST(World2DRaycast, DegenerateInputGivesNoHit) {
    World2D w;
    ASSERT_TRUE(w.Add(At(CircleShape{{0, 0}, 1}, {3, 0})));
    ASSERT_TRUE(w.Add(At(ChainShape{Outline(1000, 1), true}, {0, 0}, "Glass")));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The tiny direction is not zero, but its squared length of 1e-40 is below the smallest normal
    // float, so it cannot be normalised reliably.
    struct Case {
        const char* name;
        Vec2 origin, dir;
        float length;
    } cases[] = {
        {"zero direction", {-5, 0}, {0, 0}, 100},
        {"tiny direction", {-5, 0}, {1e-20f, 0}, 100},
        {"NaN direction", {-5, 0}, {nan, 0}, 100},
        {"infinite direction", {-5, 0}, {inf, 0}, 100},
        {"NaN origin", {nan, 0}, {1, 0}, 100},
        {"infinite origin", {-inf, 0}, {1, 0}, 100},
        {"NaN length", {-5, 0}, {1, 0}, nan},
        {"negative length", {-5, 0}, {1, 0}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(w.Raycast(c.origin, c.dir, c.length)) << c.name;
        EXPECT_TRUE(w.RaycastAll(c.origin, c.dir, c.length).empty()) << c.name;
    }
    // Equal end points leave the segment without a direction, so this is the zero direction case
    // reached through Linecast.
    EXPECT_FALSE(w.Linecast({-5, 0}, {-5, 0}));
    EXPECT_TRUE(w.OverlapPointAll({nan, 0}).empty());
}

// Both the largest float and infinity are accepted as lengths and cut to kMaxCastDistance, unlike
// the NaN and negative lengths refused above.
TEST(World2DRaycast, UnlimitedLengthIsCutToAFiniteBound) {
    World2D w;
    const auto h = w.Add(At(CircleShape{{0, 0}, 1}, {50, 0})).Value();
    for (float len : {std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()}) {
        auto hit = w.Raycast({0, 0}, {1, 0}, len);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider, h);
        EXPECT_NEAR(hit.distance, 49, 1e-3f);
        EXPECT_TRUE(std::isfinite(hit.fraction));
        // The fraction is measured against the cut length, not the one asked for. Dividing by
        // infinity would have given 0.
        EXPECT_NEAR(hit.fraction, 49 / kMaxCastDistance, 1e-7f);
    }
    // Nothing beyond the bound is found.
    ASSERT_TRUE(w.Add(At(CircleShape{{0, 0}, 1}, {0, 2 * kMaxCastDistance})));
    // The first circle is at x = 50, off this ray, so only the one placed at twice the bound lies
    // along it, and it must stay out of reach.
    EXPECT_FALSE(w.Raycast({0, 0}, {0, 1}, std::numeric_limits<float>::infinity()));
}

// The start (0.1, 0) is inside the star, which a plain cast ignores. With reportStartInside the
// hit is placed at the start itself.
TEST(World2DRaycast, StartInsideCanBeReportedForSegmentPasses) {
    World2D w;
    const auto star = w.Add(At(CircleShape{{0, 0}, 0.5f}, {0, 0}, "Star")).Value();
    EXPECT_FALSE(w.Raycast({0.1f, 0}, {1, 0}, 10));
    const auto hit = w.Raycast({0.1f, 0}, {1, 0}, 10, QueryFilter{.reportStartInside = true});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, star);
    EXPECT_EQ(hit.distance, 0);
    EXPECT_EQ(hit.point, (Vec2{0.1f, 0}));
    // No surface was crossed, so the normal is the reversed ray direction.
    EXPECT_EQ(hit.normal, (Vec2{-1, 0}));
}

// The near face is at x = 1.5. The hit hands back the owner id and the same user pointer, so a
// caller can find its object without asking the world again.
TEST(World2DRaycast, HitsCarryTheOwner) {
    World2D w;
    int owner = 0;
    ColliderDesc d = At(PolygonShape::Box({1, 1}), {2, 0});
    d.ownerId = 42;
    d.userData = &owner;
    d.tag = "wall";
    const auto h = w.Add(d).Value();
    auto hit = w.Raycast({0, 0}, {1, 0}, 10);
    EXPECT_EQ(hit.ownerId, 42u);
    EXPECT_EQ(hit.userData, &owner);
    EXPECT_TRUE(w.CompareTag(hit.collider, "wall"));
    // The tag is looked up through the handle when compared, so the hit taken before this change
    // sees the new tag.
    ASSERT_TRUE(w.SetTag(h, ""));
    EXPECT_FALSE(w.CompareTag(hit.collider, "wall"));
}

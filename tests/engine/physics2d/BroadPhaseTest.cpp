// The broad phase: the tree's shape under inserts, removals, moves and rebuilds; walks that
// skip what the mask or the bound rules out; and a world whose every answer matches the same
// question put to each collider alone, through adds, removals, moves, layer and enabled changes.
#include "engine/physics2d/AabbTree.h"
#include "engine/physics2d/World2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace engine;

namespace {

// ---------------------------------------------------------------------------------------------
// Tree
// ---------------------------------------------------------------------------------------------

struct Box {
    Vec2 lo, hi;
};

Box Around(Vec2 c, float half) { return {c - Vec2{half, half}, c + Vec2{half, half}}; }

// Height bound of a tree whose children's heights differ by at most one (AVL): 1.44 log2(n + 2).
int AvlHeightBound(uint32_t n) { return int(std::ceil(1.45 * std::log2(double(n) + 2))); }

TEST(AabbTree, StaysValidAndBalancedThroughInsertsRemovalsAndMoves) {
    AabbTree tree;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-50, 50), size(0.1f, 3);
    std::vector<int32_t> leaves;
    for (int step = 0; step < 3000; ++step) {
        const int action = step < 500 ? 0 : int(rng() % 3);
        if (action == 0 || leaves.empty()) {
            Box b = Around({pos(rng), pos(rng)}, size(rng));
            leaves.push_back(tree.Insert(b.lo, b.hi, 1u << (rng() % 4), uint32_t(step)));
        } else if (action == 1) {
            const size_t k = rng() % leaves.size();
            tree.Remove(leaves[k]);
            leaves.erase(leaves.begin() + std::ptrdiff_t(k));
        } else {
            Box b = Around({pos(rng), pos(rng)}, size(rng));
            tree.Move(leaves[rng() % leaves.size()], b.lo, b.hi);
        }
        ASSERT_TRUE(tree.IsValid()) << "step " << step;
    }
    EXPECT_EQ(tree.LeafCount(), leaves.size());
    EXPECT_LE(tree.Height(), AvlHeightBound(tree.LeafCount()));
}

TEST(AabbTree, EmptySingleAndRemovedTrees) {
    AabbTree tree;
    EXPECT_EQ(tree.Height(), -1);
    EXPECT_TRUE(tree.IsValid());
    int visits = 0;
    tree.Raycast({{0, 0}, {1, 0}, 100}, ~0u, [&](uint32_t, float) { ++visits; return 100.0f; });
    EXPECT_EQ(visits, 0);
    const int32_t a = tree.Insert({1, -1}, {2, 1}, 1, 7);
    EXPECT_EQ(tree.Height(), 0);
    tree.Raycast({{0, 0}, {1, 0}, 100}, ~0u, [&](uint32_t item, float t) {
        EXPECT_EQ(item, 7u);
        EXPECT_FLOAT_EQ(t, 1);
        ++visits;
        return 100.0f;
    });
    EXPECT_EQ(visits, 1);
    tree.Remove(a);
    EXPECT_EQ(tree.Height(), -1);
    EXPECT_TRUE(tree.IsValid());
    tree.Rebuild();  // nothing to build
    EXPECT_TRUE(tree.IsValid());
}

// A rebuild over a grid and over a cluster with far outliers: every leaf stays, and the tree is
// no deeper than a split that keeps a quarter on each side allows.
TEST(AabbTree, RebuildKeepsEveryLeafAndStaysShallow) {
    for (int layout = 0; layout < 2; ++layout) {
        AabbTree tree;
        std::vector<int32_t> leaves;
        for (int i = 0; i < 1000; ++i) {
            Vec2 c = layout == 0 ? Vec2{float(i % 40), float(i / 40)} : Vec2{float(i % 10) * 0.1f, float(i / 10) * 0.1f};
            if (layout == 1 && i % 100 == 0) c = {1000.0f * float(i), -500};  // outliers far away
            const Box b = Around(c, 0.3f);
            leaves.push_back(tree.Insert(b.lo, b.hi, 1, uint32_t(i)));
        }
        const float grown = tree.CostRatio();
        tree.Rebuild();
        ASSERT_TRUE(tree.IsValid()) << layout;
        EXPECT_EQ(tree.LeafCount(), 1000u);
        EXPECT_EQ(tree.ChangesSinceBuild(), 0u);
        EXPECT_LE(tree.Height(), int(std::ceil(std::log(1000.0) / std::log(4.0 / 3.0))) + 1) << layout;
        EXPECT_LE(tree.CostRatio(), grown * 1.05f) << layout;  // at least as cheap to walk as the grown one
        // Later changes keep working on the rebuilt tree.
        tree.Remove(leaves[10]);
        tree.Move(leaves[20], {5, 5}, {6, 6});
        EXPECT_TRUE(tree.IsValid()) << layout;
    }
}

TEST(AabbTree, WalkSkipsSubtreesOffTheMask) {
    AabbTree tree;
    std::vector<int32_t> leaves;
    for (uint32_t i = 0; i < 64; ++i) {
        const Box b = Around({float(i), 0}, 0.4f);
        leaves.push_back(tree.Insert(b.lo, b.hi, i % 8 == 0 ? 2u : 1u, i));
    }
    std::vector<uint32_t> seen;
    tree.Raycast({{-1, 0}, {1, 0}, 1000}, 2u, [&](uint32_t item, float) {
        seen.push_back(item);
        return 1000.0f;
    });
    ASSERT_EQ(seen.size(), 8u);
    for (uint32_t item : seen) EXPECT_EQ(item % 8, 0u);
    // Bits changed after insertion take effect at once, up the tree.
    int visits = 0;
    tree.Raycast({{-1, 0}, {1, 0}, 1000}, 4u, [&](uint32_t, float) { ++visits; return 1000.0f; });
    EXPECT_EQ(visits, 0);
    tree.SetBits(leaves[5], 4u);
    EXPECT_TRUE(tree.IsValid());
    tree.Raycast({{-1, 0}, {1, 0}, 1000}, 4u, [&](uint32_t item, float) {
        EXPECT_EQ(item, 5u);
        ++visits;
        return 1000.0f;
    });
    EXPECT_EQ(visits, 1);
}

// Along a row of boxes the walk meets the nearest first, and a bound lowered by the visitor
// keeps every box entered beyond it out.
TEST(AabbTree, WalkGoesNearestFirstAndStopsAtTheBound) {
    AabbTree tree;
    std::vector<uint32_t> order(200);
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    for (uint32_t i : order) {
        const Box b = Around({float(i) * 2, 0}, 0.5f);
        (void)tree.Insert(b.lo, b.hi, 1, i);
    }
    tree.Rebuild();
    std::vector<uint32_t> seen;
    tree.Raycast({{-10, 0}, {1, 0}, 1000}, 1u, [&](uint32_t item, float t) {
        seen.push_back(item);
        return t + 0.5f;  // as if the box held a hit at its entry
    });
    EXPECT_EQ(seen, std::vector<uint32_t>{0});
    // With no bound every box is met once, in order along the ray.
    seen.clear();
    tree.Raycast({{-10, 0}, {1, 0}, 1000}, 1u, [&](uint32_t item, float) {
        seen.push_back(item);
        return 1000.0f;
    });
    ASSERT_EQ(seen.size(), 200u);
    for (uint32_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i);
}

// A ray past the corner of a grid meets few leaves however large the grid: the tree's depth,
// not the grid's size.
TEST(AabbTree, RayPastACornerVisitsFewBoxes) {
    for (int side : {4, 32, 100}) {
        AabbTree tree;
        for (int i = 0; i < side * side; ++i) {
            const Box b = Around({float(i % side), float(i / side)}, 0.3f);
            (void)tree.Insert(b.lo, b.hi, 1, uint32_t(i));
        }
        tree.Rebuild();
        const float c = float(side - 1) + 0.36f * std::sqrt(2.0f);
        int visits = 0;
        tree.Raycast({{-5, c - 5}, Vec2{1, 1} / std::sqrt(2.0f), 1e5f}, 1u, [&](uint32_t, float) {
            ++visits;
            return 1e5f;
        });
        EXPECT_EQ(visits, 1) << side;  // only the corner box
    }
}

// A packed walk whose mask covers every layer in the tree still refuses a leaf without bits
// (a disabled collider), and visits it again once it has bits.
TEST(AabbTree, PackedWalkSkipsALeafWithoutBitsWhenTheMaskCoversTheRest) {
    AabbTree tree;
    std::vector<int32_t> leaves;
    for (uint32_t i = 0; i < 20; ++i) {
        const Box b = Around({float(2 * i), 0}, 0.5f);
        leaves.push_back(tree.Insert(b.lo, b.hi, 1u << (i % 2), i));
    }
    const Ray2 ray{{-5, 0}, {1, 0}, 100};
    auto visited = [&](uint32_t mask) {
        std::vector<uint32_t> seen;
        tree.Raycast(ray, mask, [&](uint32_t item, float) {
            seen.push_back(item);
            return ray.maxT;
        });
        return seen;
    };
    for (bool enabled : {false, true}) {
        tree.SetBits(leaves[5], enabled ? 2u : 0u);
        tree.Pack();
        for (uint32_t mask : {3u, kAllLayers}) {
            const auto seen = visited(mask);
            EXPECT_EQ(seen.size(), enabled ? 20u : 19u) << mask;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), 5u), enabled ? 1 : 0) << mask;
        }
        EXPECT_EQ(visited(1u).size(), 10u);  // a mask that misses half the layers
    }
}

// The walk layout visits what the walk over the nodes visits, in the same order at the same
// entries, bound lowered or not, masked or not; a change sends walks back to the nodes (still
// right) until the next Pack.
TEST(AabbTree, PackedWalkVisitsWhatTheNodeWalkVisits) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> u(-20, 20), half(0.1f, 2), turn(0, 6.2831853f);
    auto visits = [](const AabbTree& t, const Ray2& ray, uint32_t mask) {
        std::vector<std::pair<uint32_t, float>> seen;
        float bound = ray.maxT;
        t.Raycast(ray, mask, [&](uint32_t item, float entry) {
            seen.push_back({item, entry});
            if (item % 5 == 0) bound = std::min(bound, entry + 3);  // as if the box held a hit
            return bound;
        });
        return seen;
    };
    for (bool rebuilt : {false, true}) {
        AabbTree tree;
        std::vector<int32_t> leaves;
        for (uint32_t i = 0; i < 300; ++i) {
            const Box b = Around({u(rng), u(rng)}, half(rng));
            leaves.push_back(tree.Insert(b.lo, b.hi, 1u << (i % 3), i));
        }
        if (rebuilt) tree.Rebuild();
        AabbTree packed = tree;
        packed.Pack();
        ASSERT_TRUE(packed.IsPacked());
        std::vector<Ray2> rays;
        for (int i = 0; i < 400; ++i) {
            const float a = turn(rng);
            // Every fourth ray along an axis: the slab test's flat case.
            const Vec2 d = i % 4 ? Vec2{std::cos(a), std::sin(a)} : (i % 8 ? Vec2{1, 0} : Vec2{0, -1});
            rays.push_back({{u(rng), u(rng)}, d, i % 3 ? 100.0f : 8.0f});
        }
        size_t total = 0;
        for (const Ray2& ray : rays)
            for (uint32_t mask : {1u, 6u, 7u}) {
                const auto expected = visits(tree, ray, mask);
                ASSERT_EQ(visits(packed, ray, mask), expected) << ray.origin.x << "," << ray.origin.y;
                total += expected.size();
            }
        EXPECT_GT(total, rays.size() * 3);  // the walks really met boxes
        // A change after Pack: walks use the nodes again and see the change.
        const Box moved = Around({0, 0}, 1);
        tree.Move(leaves[7], moved.lo, moved.hi);
        packed.Move(leaves[7], moved.lo, moved.hi);
        EXPECT_FALSE(packed.IsPacked());
        const Ray2 through{{-30, 0}, {1, 0}, 100};
        EXPECT_EQ(visits(packed, through, 7u), visits(tree, through, 7u));
        packed.Pack();
        EXPECT_EQ(visits(packed, through, 7u), visits(tree, through, 7u));
        tree.SetBits(leaves[7], 0);
        packed.SetBits(leaves[7], 0);
        EXPECT_FALSE(packed.IsPacked());
        packed.Pack();
        EXPECT_EQ(visits(packed, through, 7u), visits(tree, through, 7u));
    }
}

// ---------------------------------------------------------------------------------------------
// World against each collider alone
// ---------------------------------------------------------------------------------------------

std::vector<Vec2> Ring(int n, float radius) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        pts.push_back({float(radius * std::cos(a)), float(radius * std::sin(a))});
    }
    return pts;
}

// A world and, for each of its colliders in add order, a world holding that collider alone.
class Mirror {
public:
    void Add(ColliderDesc d) {
        handles_.push_back(world_.Add(d).Value());
        World2D alone;
        singleHandles_.push_back(alone.Add(std::move(d)).Value());
        singles_.push_back(std::move(alone));
        live_.push_back(true);
    }
    void Remove(size_t k) {
        ASSERT_TRUE(world_.Remove(handles_[k]));
        live_[k] = false;
    }
    void SetPose(size_t k, Pose2D pose) {
        ASSERT_TRUE(world_.SetPose(handles_[k], pose));
        ASSERT_TRUE(singles_[k].SetPose(singleHandles_[k], pose));
    }
    void SetEnabled(size_t k, bool on) {
        ASSERT_TRUE(world_.SetEnabled(handles_[k], on));
        ASSERT_TRUE(singles_[k].SetEnabled(singleHandles_[k], on));
    }
    void SetLayer(size_t k, int layer) {
        ASSERT_TRUE(world_.SetLayer(handles_[k], layer));
        ASSERT_TRUE(singles_[k].SetLayer(singleHandles_[k], layer));
    }
    void Sync() {
        world_.Sync();
        for (auto& s : singles_) s.Sync();
    }
    size_t Size() const { return handles_.size(); }
    bool Live(size_t k) const { return live_[k]; }

    // The closest hit and every hit along a ray agree with the colliders asked one by one.
    void ExpectSameCasts(Vec2 o, Vec2 d, float length, uint32_t mask) {
        const QueryFilter f{.mask = mask};
        RaycastHit2D expected;
        size_t expectedIndex = 0;
        std::vector<std::pair<float, size_t>> all;
        for (size_t k = 0; k < singles_.size(); ++k) {
            if (!live_[k]) continue;
            RaycastHit2D h = singles_[k].Raycast(o, d, length, f);
            if (!h) continue;
            all.push_back({h.distance, k});
            if (!expected || h.distance < expected.distance) {  // the earlier-added wins a tie
                expected = h;
                expectedIndex = k;
            }
        }
        const RaycastHit2D got = world_.Raycast(o, d, length, f);
        ASSERT_EQ(bool(got), bool(expected)) << o.x << "," << o.y;
        if (got) {
            EXPECT_EQ(got.collider, handles_[expectedIndex]);
            EXPECT_EQ(got.distance, expected.distance);
            EXPECT_EQ(got.point, expected.point);
            EXPECT_EQ(got.normal, expected.normal);
        }
        std::stable_sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.first < b.first; });
        const auto list = world_.RaycastAll(o, d, length, f);
        ASSERT_EQ(list.size(), all.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].collider, handles_[all[i].second]);
            EXPECT_EQ(list[i].distance, all[i].first);
        }
    }
    // Point overlaps agree too, in add order.
    void ExpectSameOverlaps(Vec2 p, uint32_t mask) {
        const QueryFilter f{.mask = mask};
        std::vector<ColliderHandle> expected;
        for (size_t k = 0; k < singles_.size(); ++k)
            if (live_[k] && singles_[k].OverlapPoint(p, f).IsValid()) expected.push_back(handles_[k]);
        EXPECT_EQ(world_.OverlapPointAll(p, f), expected);
        EXPECT_EQ(world_.OverlapPoint(p, f), expected.empty() ? ColliderHandle{} : expected[0]);
    }

    World2D& World() { return world_; }

private:
    World2D world_;
    std::vector<ColliderHandle> handles_;
    std::vector<World2D> singles_;
    std::vector<ColliderHandle> singleHandles_;
    std::vector<bool> live_;
};

TEST(World2DBroadPhase, AnswersLikeEveryColliderAskedAlone) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(-10, 10), turn(0, 360), size(0.3f, 1.5f), unit(0, 1);
    const int layers[] = {NameToLayer("Glass"), NameToLayer("Wall"), NameToLayer("OrbWhite"), NameToLayer("Star")};
    Mirror m;
    auto randomDesc = [&](int i) {
        ColliderDesc d;
        switch (i % 4) {
        case 0: d.shape = CircleShape{{0, 0}, size(rng)}; break;
        case 1: d.shape = PolygonShape::Box({size(rng), size(rng) * 2}); break;
        case 2: d.shape = ChainShape{Ring(200, size(rng)), true}; break;
        default: d.shape = ChainShape{{{0, 0}, {size(rng), size(rng)}, {2 * size(rng), 0}}, false}; break;
        }
        d.layer = layers[rng() % 4];
        d.world = Affine2::FromPose({{x(rng), x(rng)}, turn(rng), {size(rng), size(rng)}});
        return d;
    };
    for (int i = 0; i < 120; ++i) m.Add(randomDesc(i));
    // Two identical circles, added one after the other: the first wins every tie.
    ColliderDesc twin;
    twin.shape = CircleShape{{0, 0}, 0.7f};
    twin.layer = layers[1];
    twin.world = Affine2::FromPose({{0.5f, 12}});
    m.Add(twin);
    m.Add(twin);

    const uint32_t masks[] = {kAllLayers, LayerMask("Glass"), LayerMask("Wall", "OrbWhite"), LayerMask("Star")};
    auto checkAll = [&](int round) {
        SCOPED_TRACE(round);
        for (int r = 0; r < 150; ++r) {
            const float a = turn(rng) * 3.14159265f / 180;
            const Vec2 o{x(rng) * 1.3f, x(rng) * 1.3f};
            m.ExpectSameCasts(o, {std::cos(a), std::sin(a)}, r % 3 == 0 ? 5.0f : kMaxCastDistance, masks[r % 4]);
            m.ExpectSameOverlaps(o, masks[r % 4]);
        }
        m.ExpectSameCasts({0.5f, 20}, {0, -1}, 100, kAllLayers);  // onto the twins
    };
    checkAll(0);
    m.Sync();  // the first sync builds the tree afresh over the added colliders
    EXPECT_EQ(m.World().Tree().ChangesSinceBuild(), 0u);
    checkAll(1);
    for (int round = 2; round < 8; ++round) {
        // Some moves, removals, adds, layer and enabled changes, then a sync.
        for (int k = 0; k < 6; ++k) {
            const size_t i = rng() % (m.Size() - 2);
            if (!m.Live(i)) continue;
            switch (rng() % 4) {
            case 0: m.SetPose(i, {{x(rng), x(rng)}, turn(rng)}); break;
            case 1: m.SetEnabled(i, unit(rng) < 0.5f); break;
            case 2: m.SetLayer(i, layers[rng() % 4]); break;
            default: m.Remove(i); break;
            }
        }
        m.Add(randomDesc(round));
        checkAll(round * 10);  // adds, removals and flags count at once; poses after the sync
        m.Sync();
        checkAll(round * 10 + 1);
        EXPECT_TRUE(m.World().Tree().IsValid());
    }
    // Move nearly everything: refitted in place, or built afresh when refitting made the tree
    // a quarter dearer to walk; either way no dearer than that afterwards.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i + 2 < m.Size(); ++i)
            if (m.Live(i)) m.SetPose(i, {{x(rng), x(rng)}, turn(rng)});
        m.Sync();
        EXPECT_TRUE(m.World().Tree().IsValid());
        EXPECT_LE(m.World().Tree().CostRatio(), 1.25f * m.World().Tree().BuiltCostRatio() + 1e-3f);
        checkAll(100 + round);
    }
}

// One walk for a beam's cast and its segment's stars: the hit is the plain cast's from the
// offset origin, and the listed candidates, each tested alone, are exactly what a segment query
// from the unshifted start to the hit (or to a far end without a hit) finds.
TEST(World2DBroadPhase, GatheringCastMatchesTheCastAndTheSegmentQuery) {
    std::mt19937 rng(19);
    std::uniform_real_distribution<float> x(-8, 8), turn(0, 360), size(0.2f, 1.2f);
    World2D w;
    const int glass = NameToLayer("Glass"), wall = NameToLayer("Wall"), star = NameToLayer("Star");
    for (int i = 0; i < 60; ++i) {
        ColliderDesc d;
        if (i % 3 == 0) d.shape = ChainShape{Ring(300, size(rng)), true};
        else if (i % 3 == 1) d.shape = PolygonShape::Box({size(rng), size(rng) * 3});
        else d.shape = CircleShape{{0, 0}, 0.3f};
        d.layer = i % 3 == 2 ? star : (i % 2 ? glass : wall);
        d.world = Affine2::FromPose({{x(rng), x(rng)}, turn(rng)});
        ASSERT_TRUE(w.Add(d));
    }
    w.Sync();
    const QueryFilter beam{.mask = LayerMask("Glass", "Wall")};
    const QueryFilter stars{.mask = LayerMask("Star")};
    std::vector<ColliderHandle> along;
    int withStars = 0;
    for (int r = 0; r < 400; ++r) {
        const float a = turn(rng) * 3.14159265f / 180;
        const Vec2 p{x(rng), x(rng)}, dir{std::cos(a), std::sin(a)};
        const float offset = r % 4 == 0 ? 0.081f : 0.001f;
        const RaycastHit2D hit = w.RaycastGathering(p, offset, dir, kMaxCastDistance, beam, stars.mask, along);
        const Vec2 o{p.x + dir.x * offset, p.y + dir.y * offset};
        const RaycastHit2D plain = w.Raycast(o, dir, kMaxCastDistance, beam);
        ASSERT_EQ(bool(hit), bool(plain));
        if (hit) {
            EXPECT_EQ(hit.collider, plain.collider);
            EXPECT_EQ(hit.distance, plain.distance);
            EXPECT_EQ(hit.normal, plain.normal);
        }
        const Vec2 end = hit ? hit.point : p + dir * 100;
        std::vector<ColliderHandle> expected, found;
        for (const RaycastHit2D& s : w.LinecastAll(p, end, stars)) expected.push_back(s.collider);
        for (ColliderHandle h : along)
            if (w.LinecastOne(h, p, end, stars)) found.push_back(h);
        auto byIndex = [](ColliderHandle l, ColliderHandle m) { return l.index < m.index; };
        std::sort(expected.begin(), expected.end(), byIndex);
        std::sort(found.begin(), found.end(), byIndex);
        EXPECT_EQ(found, expected) << r;
        withStars += !expected.empty();
    }
    EXPECT_GT(withStars, 20);  // the case table does cross stars
    // Nothing on the gathered layers: an empty list.
    (void)w.RaycastGathering({0, 0}, 0.001f, {1, 0}, kMaxCastDistance, beam, LayerMask("Plane"), along);
    EXPECT_TRUE(along.empty());
    // LinecastOne refuses what the filter leaves out and stale handles.
    ASSERT_FALSE(w.LinecastOne({}, {0, 0}, {1, 0}, stars));
}

// The gathering cast refuses what a cast refuses, and a start or offset a beam cannot have:
// no hit and an empty list, where the same cast with sound input hits and lists.
TEST(World2DBroadPhase, GatheringCastRefusesDegenerateInput) {
    World2D w;
    ASSERT_TRUE(w.Add({.shape = CircleShape{{0, 0}, 1}, .layer = NameToLayer("Wall"), .world = Affine2::FromPose({{5, 0}})}));
    ASSERT_TRUE(w.Add({.shape = CircleShape{{0, 0}, 0.5f}, .layer = NameToLayer("Star"), .world = Affine2::FromPose({{2, 0}})}));
    w.Sync();
    const QueryFilter beam{.mask = LayerMask("Wall")};
    const uint32_t stars = LayerMask("Star");
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float huge = std::numeric_limits<float>::max();
    struct Case {
        const char* name;
        Vec2 from;
        float offset;
        Vec2 dir;
        float length;
        bool hits;
    } cases[] = {
        {"sound", {0, 0}, 0.001f, {1, 0}, 100, true},
        {"no offset", {0, 0}, 0, {1, 0}, 100, true},
        {"negative zero offset", {0, 0}, -0.0f, {1, 0}, 100, true},
        {"unlimited length", {0, 0}, 0.001f, {1, 0}, inf, true},
        {"not unit", {0, 0}, 0.001f, {3, 0}, 100, true},
        {"zero direction", {0, 0}, 0.001f, {0, 0}, 100, false},
        {"tiny direction", {0, 0}, 0.001f, {1e-20f, 0}, 100, false},
        {"NaN direction", {0, 0}, 0.001f, {1, nan}, 100, false},
        {"infinite direction", {0, 0}, 0.001f, {inf, 0}, 100, false},
        {"direction whose length overflows", {0, 0}, 0.001f, {huge, huge}, 100, false},
        {"NaN start", {nan, 0}, 0.001f, {1, 0}, 100, false},
        {"infinite start", {0, -inf}, 0.001f, {1, 0}, 100, false},
        {"origin past the largest float", {huge, 0}, huge, {1, 0}, 100, false},
        {"negative offset", {0, 0}, -0.001f, {1, 0}, 100, false},
        {"NaN offset", {0, 0}, nan, {1, 0}, 100, false},
        {"infinite offset", {0, 0}, inf, {1, 0}, 100, false},
        {"NaN length", {0, 0}, 0.001f, {1, 0}, nan, false},
        {"negative length", {0, 0}, 0.001f, {1, 0}, -1, false},
    };
    std::vector<ColliderHandle> along{ColliderHandle{7, 7}};
    for (const Case& c : cases) {
        const RaycastHit2D hit = w.RaycastGathering(c.from, c.offset, c.dir, c.length, beam, stars, along);
        EXPECT_EQ(bool(hit), c.hits) << c.name;
        EXPECT_EQ(along.size(), c.hits ? 1u : 0u) << c.name;  // the star on the way, or emptied
        if (c.hits) {
            EXPECT_EQ(hit.distance, w.Raycast(c.from + c.dir * c.offset, c.dir, c.length, beam).distance) << c.name;
        }
        along.assign(3, ColliderHandle{7, 7});
    }
}

TEST(World2DBroadPhase, ManyMovedCollidersAreRefittedInPlace) {
    World2D w;
    std::vector<ColliderHandle> hs;
    for (int i = 0; i < 64; ++i)
        hs.push_back(w.Add({.shape = CircleShape{{0, 0}, 0.4f}, .layer = NameToLayer("Wall"),
                            .world = Affine2::FromPose({{float(i % 8), float(i / 8)}})}).Value());
    w.Sync();
    const float built = w.Tree().BuiltCostRatio();
    // Every piece shifts a little (a platform carrying the board): no move, no rebuild.
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(w.SetPose(hs[size_t(i)], Pose2D{{float(i % 8) + 0.05f, float(i / 8)}}));
    w.Sync();
    EXPECT_EQ(w.Tree().ChangesSinceBuild(), 0u);
    EXPECT_EQ(w.Tree().BuiltCostRatio(), built);
    EXPECT_TRUE(w.Tree().IsValid());
    EXPECT_NEAR(w.Raycast({-5, 3}, {1, 0}, 100).distance, 5 + 0.05f - 0.4f, 1e-4f);
}

TEST(World2DBroadPhase, UnchangedPosesAndDisabledCollidersCostTheTreeNothing) {
    World2D w;
    std::vector<ColliderHandle> hs;
    for (int i = 0; i < 10; ++i)
        hs.push_back(w.Add({.shape = CircleShape{{0, 0}, 0.4f}, .layer = NameToLayer("Wall"),
                            .world = Affine2::FromPose({{float(i), 0}})}).Value());
    w.Sync();
    ASSERT_EQ(w.Tree().ChangesSinceBuild(), 0u);
    // The same poses again (what a traced frame pushes for pieces that did not move).
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(w.SetPose(hs[size_t(i)], Pose2D{{float(i), 0}}));
    w.Sync();
    EXPECT_EQ(w.Tree().ChangesSinceBuild(), 0u);
    // One moved piece: one move of one leaf.
    ASSERT_TRUE(w.SetPose(hs[3], Pose2D{{3, 5}}));
    ASSERT_TRUE(w.SetPose(hs[3], Pose2D{{3, 6}}));  // the later pose wins
    w.Sync();
    EXPECT_EQ(w.Tree().ChangesSinceBuild(), 1u);
    EXPECT_EQ(w.Raycast({3, -5}, {0, 1}, 100).collider, hs[3]);
    EXPECT_NEAR(w.Raycast({3, -5}, {0, 1}, 100).distance, 10.6f, 1e-4f);
    // Disabled or off the mask: the walk never reaches the leaf.
    EXPECT_TRUE(w.AnyEnabledOn(LayerMask("Wall")));
    for (auto h : hs) ASSERT_TRUE(w.SetEnabled(h, false));
    EXPECT_FALSE(w.AnyEnabledOn(kAllLayers));
    EXPECT_EQ(w.Tree().RootBits(), 0u);
    EXPECT_FALSE(w.Raycast({-5, 0}, {1, 0}, 100));
    ASSERT_TRUE(w.SetEnabled(hs[7], true));
    EXPECT_EQ(w.Raycast({-5, 0}, {1, 0}, 100).collider, hs[7]);
    EXPECT_FALSE(w.AnyEnabledOn(LayerMask("Glass")));
    EXPECT_FALSE(w.Raycast({-5, 0}, {1, 0}, 100, LayerMask("Glass")));
}

TEST(World2DBroadPhase, ReusedSlotsKeepAddOrderForTies) {
    World2D w;
    const ColliderDesc d{.shape = CircleShape{{0, 0}, 1}, .layer = NameToLayer("Wall"), .world = Affine2::FromPose({{5, 0}})};
    const ColliderHandle a = w.Add(d).Value();
    const ColliderHandle b = w.Add(d).Value();
    EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 100).collider, a);
    ASSERT_TRUE(w.Remove(a));
    const ColliderHandle c = w.Add(d).Value();  // takes a's slot, but was added after b
    EXPECT_EQ(c.index, a.index);
    EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 100).collider, b);
    EXPECT_EQ(w.OverlapPointAll({5, 0}), (std::vector<ColliderHandle>{b, c}));
    EXPECT_EQ(w.OverlapPoint({5, 0}), b);
    const auto all = w.RaycastAll({0, 0}, {1, 0}, 100);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, b);
    EXPECT_EQ(all[1].collider, c);
    std::vector<RaycastHit2D> reused(5);
    w.LinecastAll({0, 0}, {10, 0}, {}, reused);
    ASSERT_EQ(reused.size(), 2u);  // emptied first
    EXPECT_EQ(reused[0].collider, b);
    w.Clear();
    EXPECT_EQ(w.Tree().LeafCount(), 0u);
    EXPECT_FALSE(w.Raycast({0, 0}, {1, 0}, 100));
}

} // namespace

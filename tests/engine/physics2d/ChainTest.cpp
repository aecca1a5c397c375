// Edge chains: glass outlines hit from both sides, open runs, vertices, and the segment tree
// against a plain edge-by-edge search.
#include "engine/physics2d/SegmentTree.h"
#include "engine/physics2d/World2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace engine;

namespace {

std::vector<Vec2> Outline(int n, float radius, Vec2 center = {}) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        pts.push_back(center + Vec2{float(radius * std::cos(a)), float(radius * std::sin(a))});
    }
    return pts;
}

ColliderDesc Glass(Shape2D shape, const Affine2& world = {}) {
    ColliderDesc d;
    d.shape = std::move(shape);
    d.layer = NameToLayer("Glass");
    d.world = world;
    return d;
}

// Closest crossing by testing every edge.
std::optional<ShapeHit> BruteForce(const std::vector<Vec2>& pts, bool closed, const Ray2& ray) {
    std::optional<ShapeHit> best;
    const size_t edges = pts.size() - (closed ? 0 : 1);
    for (size_t e = 0; e < edges; ++e)
        if (auto h = RaySegment(ray, pts[e], pts[(e + 1) % pts.size()]); h && (!best || h->t < best->t)) best = h;
    return best;
}

// Closest crossing and its edge by testing every edge in order: a tie keeps the lower edge.
std::optional<EdgeHit> EveryEdge(const std::vector<Vec2>& pts, bool closed, const Ray2& ray) {
    std::optional<EdgeHit> best;
    const size_t edges = pts.size() - (closed ? 0 : 1);
    for (size_t e = 0; e < edges; ++e)
        if (auto h = RaySegment(ray, pts[e], pts[(e + 1) % pts.size()]); h && (!best || h->t < best->t))
            best = EdgeHit{h->t, uint32_t(e)};
    return best;
}

// A circle's outline as the glass pieces make theirs: each point turned in double, then rounded.
std::vector<Vec2> RoundOutline(int n, double rx, double ry, Vec2 center, double turn = 0) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        const double a = turn + 2 * 3.14159265358979 * i / n;
        pts.push_back({float(center.x + rx * std::cos(a)), float(center.y + ry * std::sin(a))});
    }
    return pts;
}

} // namespace

TEST(Chain, ThousandPointOutlineFromInsideAndOutside) {
    World2D w;
    const auto g = w.Add(Glass(ChainShape{Outline(1000, 0.5f), true})).Value();
    struct Case {
        const char* name;
        Vec2 origin, dir;
        float distance;
    } cases[] = {
        {"outside, towards the centre", {-2, 0}, {1, 0}, 1.5f},
        {"at the centre, outwards", {0, 0}, {0, 1}, 0.5f},
        {"inside, off centre, outwards", {0.3f, 0}, {1, 0}, 0.2f},
        {"inside, across", {0.3f, 0}, {-1, 0}, 0.8f},
        {"outside, diagonal", {-1, -1}, {std::sqrt(0.5f), std::sqrt(0.5f)}, std::sqrt(2.0f) - 0.5f},
    };
    for (const auto& c : cases) {
        auto hit = w.Raycast(c.origin, c.dir, 100);
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit.collider, g) << c.name;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
        EXPECT_NEAR(hit.point.Length(), 0.5f, 1e-4f) << c.name;
        EXPECT_LT(Dot(hit.normal, c.dir), 0) << c.name;
    }
    // A beam that entered keeps going: from just past the entry point it meets the far side.
    auto entry = w.Raycast({-2, 0.1f}, {1, 0}, 100);
    auto exit = w.Raycast(entry.point + Vec2{1, 0} * 0.001f, {1, 0}, 100);
    ASSERT_TRUE(exit);
    EXPECT_NEAR(exit.point.x, -entry.point.x, 1e-4f);
    EXPECT_LT(exit.normal.x, 0);  // faces back into the glass, where the ray came from
}

TEST(Chain, OpenChainHasNoClosingEdge) {
    World2D w;
    // A U shape open at the top: a ray down through the opening reaches the bottom.
    const auto u = w.Add(Glass(ChainShape{{{-1, 1}, {-1, -1}, {1, -1}, {1, 1}}, false})).Value();
    auto down = w.Raycast({0, 3}, {0, -1}, 10);
    ASSERT_TRUE(down);
    EXPECT_NEAR(down.distance, 4, 1e-5f);
    EXPECT_NEAR(down.normal.y, 1, 1e-5f);
    // Closed, the same points meet the top edge first.
    ASSERT_TRUE(w.SetShape(u, ChainShape{{{-1, 1}, {-1, -1}, {1, -1}, {1, 1}}, true}));
    EXPECT_NEAR(w.Raycast({0, 3}, {0, -1}, 10).distance, 2, 1e-5f);
    // An open chain never contains a point; a closed one contains its inside.
    EXPECT_EQ(w.OverlapPoint({0, 0}), u);
    ASSERT_TRUE(w.SetShape(u, ChainShape{{{-1, 1}, {-1, -1}, {1, -1}, {1, 1}}, false}));
    EXPECT_FALSE(w.OverlapPoint({0, 0}).IsValid());
}

TEST(Chain, RaysThroughVerticesDoNotSlipBetweenEdges) {
    World2D w;
    const auto pts = Outline(1000, 1);
    ASSERT_TRUE(w.Add(Glass(ChainShape{pts, true})));
    // Aim exactly at every 37th vertex from outside and from the centre.
    for (size_t i = 0; i < pts.size(); i += 37) {
        const Vec2 v = pts[i];
        const Vec2 dir = v.Normalized();
        auto fromOutside = w.Raycast(v + dir * 3, -dir, 10);
        ASSERT_TRUE(fromOutside) << i;
        EXPECT_NEAR(fromOutside.distance, 3, 1e-4f) << i;
        auto fromCentre = w.Raycast({0, 0}, dir, 10);
        ASSERT_TRUE(fromCentre) << i;
        EXPECT_NEAR(fromCentre.distance, 1, 1e-4f) << i;
    }
    // Grazing the corner of a square outline along its top edge's line still meets the corner.
    World2D sq;
    ASSERT_TRUE(sq.Add(Glass(ChainShape{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, true})));
    auto graze = sq.Raycast({-3, 1}, {1, 0}, 10);
    ASSERT_TRUE(graze);
    EXPECT_NEAR(graze.distance, 2, 1e-5f);
    EXPECT_LE(Dot(graze.normal, Vec2{1, 0}), 0);
}

TEST(Chain, TreeAgreesWithEveryEdgeSearch) {
    // Random rays against a wobbly 1000-point outline and a long open zig-zag.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(-3, 3);
    std::vector<Vec2> wobbly;
    for (int i = 0; i < 1000; ++i) {
        const double a = 2 * 3.14159265358979 * i / 1000;
        const double r = 1 + 0.3 * std::sin(7 * a);
        wobbly.push_back({float(r * std::cos(a)), float(r * std::sin(a))});
    }
    std::vector<Vec2> zigzag;
    for (int i = 0; i < 301; ++i) zigzag.push_back({-3 + 0.02f * float(i), (i % 2) ? 0.5f : -0.5f});

    for (auto [pts, closed] : {std::pair{wobbly, true}, std::pair{zigzag, false}}) {
        SegmentTree tree;
        tree.Build(pts, closed);
        ASSERT_EQ(tree.EdgeCount(), pts.size() - (closed ? 0 : 1));
        int hits = 0;
        for (int i = 0; i < 2000; ++i) {
            const Vec2 o{u(rng), u(rng)};
            const Vec2 d = Vec2{u(rng), u(rng)}.Normalized();
            if (d == Vec2{}) continue;
            const Ray2 ray{o, d, 10};
            auto expected = BruteForce(pts, closed, ray);
            auto got = tree.Cast(ray);
            ASSERT_EQ(got.has_value(), expected.has_value()) << i;
            if (!got) continue;
            ++hits;
            EXPECT_NEAR(got->t, expected->t, 1e-5f) << i;
        }
        EXPECT_GT(hits, 500);  // the sample really exercised hits
    }
}

TEST(Chain, PointInsideAnOutlineCountsCrossings) {
    World2D w;
    // A concave C-shaped outline: the notch is outside.
    const auto c = w.Add(Glass(ChainShape{{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {3, 2}, {3, 3}, {0, 3}}, true})).Value();
    struct Case {
        Vec2 p;
        bool inside;
    } cases[] = {{{0.5f, 1.5f}, true}, {{2, 1.5f}, false}, {{2, 0.5f}, true}, {{2, 2.5f}, true},
                 {{-1, 1.5f}, false}, {{4, 1.5f}, false}, {{0.5f, 1}, true}};
    for (const auto& k : cases)
        EXPECT_EQ(w.OverlapPoint(k.p) == c, k.inside) << k.p.x << "," << k.p.y;
}

TEST(Chain, EveryCastRouteFindsTheSameEdgeAsEveryEdgeSearch) {
    // Each route (edge by edge, the angular index of round outlines, the tree) must give the
    // very distance and edge of a search of every edge, on the rays that stress it: grazing the
    // outline, through vertices, along edges, from inside, from on the outline.
    std::vector<Vec2> wobbly;
    for (int i = 0; i < 400; ++i) {
        const double a = 2 * 3.14159265358979 * i / 400;
        const double r = 1 + 0.3 * std::sin(7 * a);
        wobbly.push_back({float(r * std::cos(a)), float(r * std::sin(a))});
    }
    std::vector<Vec2> clockwise = RoundOutline(500, 0.9, 0.9, {-0.2f, 0.4f});
    std::reverse(clockwise.begin(), clockwise.end());
    // A rectangle turned and moved as the glass pieces place theirs, and a clockwise octagon:
    // short chains whose last edge wraps past a group of four points.
    std::vector<Vec2> box;
    for (Vec2 p : {Vec2{-0.6f, -0.25f}, Vec2{0.6f, -0.25f}, Vec2{0.6f, 0.25f}, Vec2{-0.6f, 0.25f}})
        box.push_back(Vec2{p.x * 0.8660254f - p.y * 0.5f, p.x * 0.5f + p.y * 0.8660254f} + Vec2{2.5f, -1.25f});
    std::vector<Vec2> octagon = RoundOutline(8, 0.7, 0.7, {-0.3f, 0.1f}, 0.1);
    std::reverse(octagon.begin(), octagon.end());
    struct Case {
        const char* name;
        std::vector<Vec2> points;
        bool ring;          // cast through the angular index
        bool closed = true; // the chain wraps from its last point to its first
    } cases[] = {
        {"thousand-point circle", RoundOutline(999, 0.5, 0.5, {}, 3.14159265358979 / 2), true},
        {"circle off the origin", RoundOutline(1000, 1.7, 1.7, {3.25f, -1.5f}, 0.3), true},
        {"clockwise circle", clockwise, true},
        {"slightly flat ellipse", RoundOutline(800, 1.0, 0.95, {0.1f, 0}), true},
        {"40-gon", RoundOutline(40, 1.2, 1.2, {}), true},
        {"hexagon", RoundOutline(6, 1, 1, {0.5f, 0.5f}, 0.2), false},
        {"triangle", {{0, 0.57735026f}, {-0.5f, -0.28867513f}, {0.5f, -0.28867513f}}, false},
        {"wobbly outline", wobbly, false},
        {"thick 12-gon", RoundOutline(12, 1, 1, {}), false},
        {"square along the axes", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, false},
        {"turned rectangle", box, false},
        {"clockwise octagon", octagon, false},
        {"seven-sided outline", RoundOutline(7, 1.1, 0.8, {0.2f, -0.4f}, 0.5), false},
        {"open run of five edges", {{-1, 0}, {-0.5f, 0.6f}, {0, 0}, {0.5f, 0.6f}, {1, 0}, {1.2f, -0.7f}}, false, false},
        {"open run of eight edges", RoundOutline(9, 1, 1, {0.4f, 0.4f}, 0.3), false, false},
        {"single edge", {{-0.5f, -0.2f}, {0.4f, 0.3f}}, false, false},
    };
    for (const Case& c : cases) {
        SegmentTree tree;
        tree.Build(c.points, c.closed);
        EXPECT_EQ(tree.IsRing(), c.ring) << c.name;
        // The outline's centre and size, for rays aimed at it.
        Vec2 lo = c.points[0], hi = c.points[0];
        for (Vec2 p : c.points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        const Vec2 mid = (lo + hi) * 0.5f;
        const float size = std::max(hi.x - lo.x, hi.y - lo.y);
        std::vector<Ray2> rays;
        std::mt19937 rng(777);
        std::uniform_real_distribution<float> unit(-1, 1), turn(0, 6.2831853f);
        auto along = [](float a) { return Vec2{std::cos(a), std::sin(a)}; };
        for (int i = 0; i < 1500; ++i) {  // anywhere, any way
            const Vec2 o = mid + Vec2{unit(rng), unit(rng)} * (1.5f * size);
            rays.push_back({o, along(turn(rng)), 4 * size});
        }
        for (int i = 0; i < 1500; ++i) {  // tangent to the outline's circle, a hair in or out
            const float a = turn(rng), r = 0.5f * size * (1 + 1e-4f * unit(rng));
            const Vec2 toward = along(a), side{-toward.y, toward.x};
            rays.push_back({mid + toward * r - side * size, side, 3 * size});
        }
        const size_t step = c.points.size() > 50 ? 7 : 1;
        for (size_t k = 0; k < c.points.size(); k += step) {  // at vertices, along edges, from points
            const Vec2 v = c.points[k], w = c.points[(k + 1) % c.points.size()];
            const Vec2 out = (v - mid).Normalized();
            rays.push_back({v + out * size, -out, 3 * size});
            rays.push_back({mid, out, 2 * size});
            const Vec2 e = (w - v).Normalized();
            rays.push_back({v - e * size, e, 3 * size});
            rays.push_back({v, along(turn(rng)), 3 * size});
            rays.push_back({(v + w) * 0.5f, -out, 0.5f * size});  // short: may end before the far side
            // A hair off the edge either way, as a beam leaves a surface it met; and from far off.
            const Vec2 leave = along(turn(rng));
            rays.push_back({(v + w) * 0.5f + leave * (1e-3f * size), leave, 3 * size});
            rays.push_back({(v + w) * 0.5f - leave * (1e-3f * size), leave, 3 * size});
            rays.push_back({v + out * (60 * size) + e * (0.01f * size * unit(rng)), -out, 100 * size});
            // From on the edge itself (rounded to floats, so a hair to either side of its line).
            for (int j = 0; j < 4; ++j) {
                const double f = 0.5 + 0.5 * unit(rng);
                const Vec2 on{float(v.x + f * (double(w.x) - v.x)), float(v.y + f * (double(w.y) - v.y))};
                rays.push_back({on, along(turn(rng)), 3 * size});
            }
        }
        // Casts in a scaled piece's own space: a direction that is not unit, t in its parameter.
        for (size_t i = 0, n = rays.size(); i < n; i += 5)
            for (float scale : {0.37f, 2.9f})
                rays.push_back({rays[i].origin, rays[i].dir * scale, rays[i].maxT / scale});
        int hits = 0;
        for (size_t i = 0; i < rays.size(); ++i) {
            const Ray2& ray = rays[i];
            auto expected = EveryEdge(c.points, c.closed, ray);
            auto got = tree.Cast(ray);
            ASSERT_EQ(got.has_value(), expected.has_value()) << c.name << " ray " << i;
            if (!got) continue;
            ++hits;
            ASSERT_EQ(got->t, expected->t) << c.name << " ray " << i;
            ASSERT_EQ(got->edge, expected->edge) << c.name << " ray " << i;
        }
        EXPECT_GT(hits, int(rays.size() / 8)) << c.name;  // the rays really met the outline
    }
}

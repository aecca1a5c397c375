// Closest-hit casts in a level-like scene through our 2-D queries and through Box2D 2.4
// (b2World::RayCast with a closest-hit callback), on the same shapes and rays.
// Box2D has no layers: the layer sits in the fixture's user data and the callback filters.
// Glass outlines are one two-sided b2EdgeShape per outline edge: b2ChainShape refuses points
// closer than b2_linearSlop, which 1000-point outlines of small radius are.
//
// The scene is one walled board (walls, pins, orbs, 30 glass outlines, 8 sources' rays); the
// benchmarks run it alone and tiled 10 and 100 times side by side (BM_*_ClosestHit/1, /10, /100),
// and as polygons only: every circle and outline replaced by a convex polygon of at most 8
// corners, Box2D's limit (BM_*_PolygonsOnly). Our figure over Box2D's is the ratio to compare.
// A scene where the two disagree on a ray's first hit reports it in `mismatches`.
#include "engine/physics2d/World2D.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>

using namespace engine;

namespace {

// ---------------------------------------------------------------------------------------------
// One scene, built into both worlds
// ---------------------------------------------------------------------------------------------

std::vector<Vec2> Ring(int n, float radius) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        pts.push_back({float(radius * std::cos(a)), float(radius * std::sin(a))});
    }
    return pts;
}

b2Vec2 B2(Vec2 v) { return {v.x, v.y}; }

struct Scenes {
    World2D ours;
    std::unique_ptr<b2World> box2d = std::make_unique<b2World>(b2Vec2{0, 0});
    std::vector<std::pair<Vec2, Vec2>> rays;  // origin, unit direction
    size_t mismatches = 0;                    // rays whose closest distance differs by > 1e-3
};

const uint32_t kBeamMask = LayerMask("Glass", "Wall", "OrbWhite", "Orb0", "Orb1", "Orb2", "Orb3", "Orb4", "Orb5",
                                     "Orb6", "Orb7");

// Closest hit among fixtures whose layer is in the mask.
struct ClosestCallback : b2RayCastCallback {
    uint32_t mask = 0;
    bool hit = false;
    float fraction = 1;
    b2Vec2 point, normal;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
        if ((mask & LayerBit(int(f->GetUserData().pointer))) == 0) return -1;  // skip, go on
        hit = true;
        fraction = frac;
        point = p;
        normal = n;
        return frac;  // clip the ray to this hit
    }
};

float Box2dCast(b2World& w, Vec2 o, Vec2 d, float length, uint32_t mask, ClosestCallback& cb) {
    cb = ClosestCallback{};
    cb.mask = mask;
    w.RayCast(&cb, B2(o), B2(o + d * length));
    return cb.hit ? cb.fraction * length : -1;
}

// The board tiled `tiles` times (rows of up to 10 boards, 12 x 18 apart), each tile with its own
// pieces and rays; polygonsOnly turns every round shape into a convex polygon.
std::unique_ptr<Scenes> BuildScenes(int tiles, bool polygonsOnly) {
    auto sc = std::make_unique<Scenes>();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-4.5f, 4.5f), y(-7.5f, 7.5f), turn(0, 360), r(0.6f, 1.2f);
    Vec2 at;  // the tile's centre
    auto add = [&](const Shape2D& shape, const char* layer, Pose2D pose) {
        pose.position += at;
        const int l = NameToLayer(layer);
        const Affine2 m = Affine2::FromPose(pose);
        sc->ours.Add({.shape = shape, .layer = l, .world = m}).Value();  // fixed scene: never refused
        b2BodyDef bd;
        b2Body* body = sc->box2d->CreateBody(&bd);
        b2FixtureDef fd;
        fd.userData.pointer = uintptr_t(l);
        if (auto* c = std::get_if<CircleShape>(&shape)) {
            b2CircleShape cs;
            cs.m_p = B2(m.TransformPoint(c->center));
            cs.m_radius = c->radius * m.MaxAxisScale();
            fd.shape = &cs;
            body->CreateFixture(&fd);
        } else if (auto* p = std::get_if<PolygonShape>(&shape)) {
            std::vector<b2Vec2> v;
            for (Vec2 q : p->points) v.push_back(B2(m.TransformPoint(q)));
            b2PolygonShape ps;
            ps.Set(v.data(), int32(v.size()));
            fd.shape = &ps;
            body->CreateFixture(&fd);
        } else {
            const auto& ch = std::get<ChainShape>(shape);
            const size_t n = ch.points.size(), edges = ch.closed ? n : n - 1;
            for (size_t e = 0; e < edges; ++e) {
                b2EdgeShape es;
                es.SetTwoSided(B2(m.TransformPoint(ch.points[e])), B2(m.TransformPoint(ch.points[(e + 1) % n])));
                fd.shape = &es;
                body->CreateFixture(&fd);
            }
        }
    };
    // A round piece: an outline, or a solid polygon of at most 8 corners.
    auto glass = [&](int corners, float radius, Pose2D pose) {
        if (polygonsOnly) add(PolygonShape{Ring(std::min(corners, 8), radius)}, "Glass", pose);
        else add(ChainShape{Ring(corners, radius), true}, "Glass", pose);
    };
    for (int t = 0; t < tiles; ++t) {
        at = {float(t % 10) * 12.0f, float(t / 10) * 18.0f};
        add(PolygonShape::Box({11, 0.5f}), "Wall", {{0, 8.25f}});
        add(PolygonShape::Box({11, 0.5f}), "Wall", {{0, -8.25f}});
        add(PolygonShape::Box({0.5f, 17}), "Wall", {{5.25f, 0}});
        add(PolygonShape::Box({0.5f, 17}), "Wall", {{-5.25f, 0}});
        for (int i = 0; i < 6; ++i) add(PolygonShape::Box({0.3f, 1.2f}), "Wall", {{x(rng), y(rng)}, turn(rng)});
        for (int i = 0; i < 12; ++i) {
            const char* layer = i % 3 ? "OrbWhite" : "Orb2";
            if (polygonsOnly) add(PolygonShape{Ring(8, 0.4f)}, layer, {{x(rng), y(rng)}});
            else add(CircleShape{{0, 0}, 0.4f}, layer, {{x(rng), y(rng)}});
        }
        for (int i = 0; i < 30; ++i) {
            Pose2D pose{{x(rng), y(rng)}, turn(rng)};
            if (i < 10) glass(1000, r(rng), pose);
            else if (i < 20) { pose.scale = {r(rng), 0.4f}; glass(200, 1, pose); }
            else glass(3 + i % 4, r(rng), pose);
        }
        for (int src = 0; src < 8; ++src) {
            const Vec2 o = Vec2{x(rng), y(rng)} + at;
            for (int k = 0; k < 32; ++k) {
                const float a = turn(rng) * 3.14159265f / 180;
                sc->rays.push_back({o, {std::cos(a), std::sin(a)}});
            }
        }
    }
    // Both must agree on what each ray hits first (solid shapes aside, where a ray starts
    // inside an orb or pin both ignore it).
    ClosestCallback cb;
    for (const auto& [o, d] : sc->rays) {
        const auto ours = sc->ours.Raycast(o, d, 100, kBeamMask);
        const float theirs = Box2dCast(*sc->box2d, o, d, 100, kBeamMask, cb);
        if (bool(ours) != (theirs >= 0) || (ours && std::fabs(ours.distance - theirs) > 1e-3f)) ++sc->mismatches;
    }
    sc->ours.Sync();  // the tree is built afresh over the added colliders, as a level's first traced frame does
    return sc;
}

// One built scene per size and kind, kept for the run.
Scenes& ScenesFor(int tiles, bool polygonsOnly) {
    static std::map<std::pair<int, bool>, std::unique_ptr<Scenes>> built;
    auto& s = built[{tiles, polygonsOnly}];
    if (!s) s = BuildScenes(tiles, polygonsOnly);
    return *s;
}

// ---------------------------------------------------------------------------------------------
// Benchmarks
// ---------------------------------------------------------------------------------------------

void CastOurs(benchmark::State& state, Scenes& sc) {
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& [o, d] = sc.rays[i++ % sc.rays.size()];
        auto hit = sc.ours.Raycast(o, d, 100, kBeamMask);
        hits += bool(hit);
        benchmark::DoNotOptimize(hit);
    }
    if (hits == 0) state.SkipWithError("no ray hit anything: the scene is empty");
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["colliders"] = double(sc.ours.Count());
    state.counters["mismatches"] = double(sc.mismatches);
}

void CastBox2d(benchmark::State& state, Scenes& sc) {
    ClosestCallback cb;
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& [o, d] = sc.rays[i++ % sc.rays.size()];
        float t = Box2dCast(*sc.box2d, o, d, 100, kBeamMask, cb);
        hits += t >= 0;
        benchmark::DoNotOptimize(t);
    }
    if (hits == 0) state.SkipWithError("no ray hit anything: the scene is empty");
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["fixtures"] = double(sc.box2d->GetProxyCount());
    state.counters["mismatches"] = double(sc.mismatches);
}

void BM_Ours_ClosestHit(benchmark::State& state) { CastOurs(state, ScenesFor(int(state.range(0)), false)); }
void BM_Box2d_ClosestHit(benchmark::State& state) { CastBox2d(state, ScenesFor(int(state.range(0)), false)); }
void BM_Ours_PolygonsOnly(benchmark::State& state) { CastOurs(state, ScenesFor(int(state.range(0)), true)); }
void BM_Box2d_PolygonsOnly(benchmark::State& state) { CastBox2d(state, ScenesFor(int(state.range(0)), true)); }
BENCHMARK(BM_Ours_ClosestHit)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_Box2d_ClosestHit)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_Ours_PolygonsOnly)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_Box2d_PolygonsOnly)->Arg(1)->Arg(10)->Arg(100);

} // namespace

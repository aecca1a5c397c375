// Costs of the 2-D queries in a scene like a level: 8 sources' rays among 30 glass pieces
// (ten of them circles of 1000 outline points), walls, pins and orbs.
#include "engine/physics2d/World2D.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

using namespace engine;

namespace {

// ---------------------------------------------------------------------------------------------
// Scene
// ---------------------------------------------------------------------------------------------

std::vector<Vec2> Ring(int n, float radius) {
    // Spaces n points evenly, counter-clockwise from (radius, 0): Ring(4, 1) gives about (1,0),
    // (0,1), (-1,0), (0,-1). The first point is not repeated at the end, because the chains built
    // from it are marked closed.
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        pts.push_back({float(radius * std::cos(a)), float(radius * std::sin(a))});
    }
    return pts;
}

// The handles in glass refer to colliders in world, and a copied Scene uses its copied handles on
// its copied world, so the two must travel together.
struct Scene {
    World2D world;
    std::vector<ColliderHandle> glass;
    std::vector<std::pair<Vec2, Vec2>> rays;  // origin, unit direction
};

// Built once on the first call and then shared, so benchmarks that take it by reference must not
// move anything. The fixed seed repeats the same layout on each run; the numbers are drawn in
// sequence, so adding or reordering a piece shifts everything placed after it and makes timings
// incomparable with earlier ones.
Scene& GameLikeScene() {
    static Scene s = [] {
        Scene sc;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(-4.5f, 4.5f), y(-7.5f, 7.5f), turn(0, 360), r(0.6f, 1.2f);
        auto add = [&](Shape2D shape, const char* layer, Pose2D pose) {
            ColliderDesc d;
            d.shape = std::move(shape);
            d.layer = NameToLayer(layer);
            d.world = Affine2::FromPose(pose);
            return sc.world.Add(d).Value();  // the scene is fixed: a refusal is a broken benchmark
        };
        // Border walls of a 10 x 16 board and six pins.
        add(PolygonShape::Box({11, 0.5f}), "Wall", {{0, 8.25f}});
        // The walls sit just outside the board: centred at 8.25 and half a unit thick, the inner
        // face is at 8, and the side walls' inner faces are at 5. Lengths 11 and 17 overlap at the
        // corners, leaving no gap for a ray.
        add(PolygonShape::Box({11, 0.5f}), "Wall", {{0, -8.25f}});
        add(PolygonShape::Box({0.5f, 17}), "Wall", {{5.25f, 0}});
        add(PolygonShape::Box({0.5f, 17}), "Wall", {{-5.25f, 0}});
        for (int i = 0; i < 6; ++i) add(PolygonShape::Box({0.3f, 1.2f}), "Wall", {{x(rng), y(rng)}, turn(rng)});
        // Twelve orbs.
        for (int i = 0; i < 12; ++i) add(CircleShape{{0, 0}, 0.4f}, i % 3 ? "OrbWhite" : "Orb2", {{x(rng), y(rng)}});
        // Thirty glass outlines: ten 1000-point circles, ten 200-point ellipses, ten prisms.
        for (int i = 0; i < 30; ++i) {
            // The ellipses are unit rings stretched by the pose, 0.6 to 1.2 by 0.4, so they also
            // exercise scaled colliders. The last ten have 3 + i % 4 corners: i = 20 gives a
            // triangle, 23 a hexagon, 24 a triangle again.
            std::vector<Vec2> pts;
            Pose2D pose{{x(rng), y(rng)}, turn(rng)};
            if (i < 10) pts = Ring(1000, r(rng));
            else if (i < 20) { pts = Ring(200, 1); pose.scale = {r(rng), 0.4f}; }
            else pts = Ring(3 + i % 4, r(rng));
            sc.glass.push_back(add(ChainShape{pts, true}, "Glass", pose));
        }
        // 8 sources, 32 rays each.
        for (int src = 0; src < 8; ++src) {
            // The origin is drawn once per source and shared by its 32 rays, which gives 256 rays
            // in runs of 32 from one point.
            const Vec2 o{x(rng), y(rng)};
            for (int k = 0; k < 32; ++k) {
                const float a = (turn(rng)) * 3.14159265f / 180;
                sc.rays.push_back({o, {std::cos(a), std::sin(a)}});
            }
        }
        sc.world.Sync();  // as every traced frame does before its casts
        return sc;
    }();
    return s;
}

// The four layers the scene uses, Glass, Wall, OrbWhite and Orb2, are all in the mask, so the
// filter runs but excludes nothing here.
const uint32_t kBeamMask = LayerMask("Glass", "Wall", "OrbWhite", "Orb0", "Orb1", "Orb2", "Orb3", "Orb4", "Orb5",
                                     "Orb6", "Orb7");

// ---------------------------------------------------------------------------------------------
// Benchmarks
// ---------------------------------------------------------------------------------------------

void BM_ClosestHit_GameScene(benchmark::State& state) {
    // Fetched before the timed loop, so building the scene is not measured.
    Scene& sc = GameLikeScene();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& [o, d] = sc.rays[i++ % sc.rays.size()];
        auto hit = sc.world.Raycast(o, d, 100, kBeamMask);
        // The share of rays that hit is reported with the timing; a jump in it shows that the
        // scene or the query changed, not just its speed.
        hits += bool(hit);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["hit_share"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_ClosestHit_GameScene);

void BM_ClosestHit_IgnoringOneGlass(benchmark::State& state) {
    Scene& sc = GameLikeScene();
    size_t i = 0;
    for (auto _ : state) {
        const auto& [o, d] = sc.rays[i % sc.rays.size()];
        // Ray and ignored glass advance together, and with 256 rays and 30 glasses the pairs
        // repeat only after 3840 casts. i is raised afterwards so that both use the same index.
        auto hit = sc.world.Raycast(o, d, 100, kBeamMask, sc.glass[i % sc.glass.size()]);
        ++i;
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ClosestHit_IgnoringOneGlass);

void BM_ClosestHit_InsideOneThousandPointOutline(benchmark::State& state) {
    World2D w;
    if (!w.Add({.shape = ChainShape{Ring(1000, 0.5f), true}, .layer = NameToLayer("Glass")})) {
        state.SkipWithError("the outline was refused");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        const float a = float(k++ % 360) * 3.14159265f / 180;
        // The start lies about 0.11 from the centre of a ring of radius 0.5, so each cast begins
        // inside the outline. The direction turns one degree per pass and repeats after 360.
        auto hit = w.Raycast({0.1f, 0.05f}, {std::cos(a), std::sin(a)}, 100);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ClosestHit_InsideOneThousandPointOutline);

void BM_StarSegmentCastAll(benchmark::State& state) {
    Scene& sc = GameLikeScene();
    // Unlike the beam casts, this accepts all layers and asks for shapes the segment starts inside
    // as well.
    const QueryFilter stars{.mask = kAllLayers, .reportStartInside = true};
    size_t i = 0;
    for (auto _ : state) {
        const auto& [o, d] = sc.rays[i++ % sc.rays.size()];
        // The directions have unit length, so each segment is 6 units long. All hits are
        // collected, not just the closest.
        auto hits = sc.world.LinecastAll(o, o + d * 6, stars);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_StarSegmentCastAll);

void BM_SyncThirtyMovedGlasses(benchmark::State& state) {
    Scene sc = GameLikeScene();  // a copy: the shared scene stays put for the other benchmarks
    float t = 0;
    for (auto _ : state) {
        // A new pose on each pass gives Sync changed colliders to work through. The thirty glasses
        // share that pose, so they pile up on one spot circling the origin.
        t += 0.01f;
        for (auto h : sc.glass)
            if (!sc.world.SetPose(h, Pose2D{{std::sin(t), std::cos(t)}, t * 10})) state.SkipWithError("a pose was refused");
        sc.world.Sync();
    }
    // Items are glasses, not passes, so the reported rate is per moved glass.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sc.glass.size()));
}
BENCHMARK(BM_SyncThirtyMovedGlasses);

void BM_OverlapPoint(benchmark::State& state) {
    Scene& sc = GameLikeScene();
    size_t i = 0;
    for (auto _ : state) {
        // Only the ray origins are used, so the same point is asked for 32 times in a row and
        // there are 8 different points in all.
        auto h = sc.world.OverlapPointAll(sc.rays[i++ % sc.rays.size()].first);
        benchmark::DoNotOptimize(h);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_OverlapPoint);

} // namespace

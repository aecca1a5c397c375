// Full retrace of a level-sized board: 8 light sources among 30 glass pieces (ten of them
// circles with 1000-point outlines), walls and orbs. Reports ns per full retrace (all sources)
// and the casts per second the tracer sustains.
#include "game/board/BoardComponents.h"
#include "game/board/Config.h"
#include "game/board/Glass.h"
#include "game/board/LightSource.h"
#include "game/board/Lines2.h"
#include "game/level/LevelSerializer.h"
#include "game/level/LevelTrace.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

std::filesystem::path Templates() {
    std::filesystem::path p = Solvane::DefaultTemplatesFolder();
    if (std::filesystem::is_directory(p)) return p;
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets" / "templates";
}

std::string Board() {
    const char* shapes[] = {"glass_circle", "glass_prism", "glass_rectangle", "glass_diamond", "glass_lens_convex",
                            "glass_circle", "glass_half_circle", "glass_right_triangle", "glass_circle", "mirror"};
    engine::Json items = engine::Json::array();
    int uid = 0;
    auto add = [&](const std::string& code, float x, float y, float rot, int color) {
        engine::Json it = {{"id", code}, {"uid", "p" + std::to_string(uid++)}, {"world_x", x}, {"world_y", y},
                           {"z_rotation", rot}};
        it["color_id"] = color >= -2 ? engine::Json(color) : engine::Json(nullptr);
        items.push_back(it);
    };
    for (int i = 0; i < 30; ++i)
        add(shapes[i % 10], -4.5f + static_cast<float>(i % 6) * 1.8f, -3.0f + static_cast<float>(i / 6) * 1.6f,
            static_cast<float>(i * 37 % 360), -3);
    for (int s = 0; s < 8; ++s) add("light_source", -5.0f + static_cast<float>(s) * 1.4f, -6, static_cast<float>(s * 11 - 40), s);
    for (int o = 0; o < 4; ++o) add("orb", -4.0f + static_cast<float>(o) * 2.7f, 6, 0, o);
    add("wall", 0, -9, 0, -3);
    return engine::Json{{"level_data", {{"items", items}}}}.dump();
}

void BM_FullRetrace(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    Solvane::RegisterBoardComponents();
    engine::EngineConfig config;
    config.clock = std::make_shared<engine::ManualClock>();
    config.fixedDelta = 1.0 / 60.0;
    engine::Engine engine(config);
    Solvane::ResetLightState();
    Solvane::LevelSerializer serializer(Templates());
    engine::SceneObject& root = engine::SceneObject::Create("Board");
    serializer.Deserialize(Board(), &root, false, false);
    engine.Step();
    auto sources = engine.GetWorld().FindObjectsOfType<Solvane::LightSource>();

    int64_t casts = 0;
    size_t segments = 0;
    for (auto _ : state) {
        Solvane::Lines2::Reset();
        for (Solvane::LightSource* s : sources) {
            s->Trace();
            casts += s->CastsLastTrace();
        }
        segments = Solvane::Lines2::Lines().size();
        benchmark::DoNotOptimize(segments);
    }
    state.counters["sources"] = static_cast<double>(sources.size());
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["casts_per_trace"] = static_cast<double>(casts) / static_cast<double>(state.iterations());
    state.counters["casts_per_s"] = benchmark::Counter(static_cast<double>(casts), benchmark::Counter::kIsRate);
    Solvane::ResetLightState();
}
BENCHMARK(BM_FullRetrace)->Unit(benchmark::kMicrosecond);

} // namespace

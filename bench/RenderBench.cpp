// The example level (a white, a green and a violet source through a prism into three orbs, two
// stars) shown at 540x960 offscreen, on the GL renderer (Mesa's software rasteriser here) with
// bloom and 4x multisampling, and on SDL's software renderer (the fallback: flat colours).
// Reports frames per second of a full frame that retraces (step + draw), of drawing alone, and
// of tracing alone, so the share of a frame spent tracing is Trace / Frame. Each drawn frame is
// read back, which makes the GL renderer finish it (resolve, bloom, tone map) as a window's
// present would. Frame rates are wall-clock: the GL rasteriser draws on its own threads.
#include "game/board/LightSource.h"
#include "game/board/Lines2.h"
#include "game/level/LevelTrace.h"
#include "game/look/LevelView.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

const std::filesystem::path kRepo = std::filesystem::path(__FILE__).parent_path().parent_path();

std::filesystem::path Templates() {
    std::filesystem::path p = Solvane::DefaultTemplatesFolder();
    return std::filesystem::is_directory(p) ? p : kRepo / "assets" / "templates";
}

std::string Level() {
    std::ifstream in(kRepo / "docs" / "example_level.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A loaded level and an offscreen target; the light settles before measuring.
struct Scene {
    explicit Scene(engine::RenderBackendKind backend = engine::RenderBackendKind::OpenGL) {
        engine::Log::SetEchoToStderr(false);
        // The game's bloom setting on: post-processing at High (4 samples).
        engine::RenderPipeline::Reset();
        renderer = engine::Renderer::CreateOffscreen(540, 960, {backend}).renderer;
        view = std::make_unique<Solvane::LevelView>(Templates());
        view->Load(Level());
        view->Step(10);
    }
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<Solvane::LevelView> view;
};

engine::RenderBackendKind BackendOf(const benchmark::State& state) {
    return state.range(0) == 0 ? engine::RenderBackendKind::OpenGL : engine::RenderBackendKind::Software;
}
const char* NameOf(engine::RenderBackendKind kind) {
    return kind == engine::RenderBackendKind::OpenGL ? "gl_bloom_msaa4" : "sdl_software";
}

// One frame as the game runs it while a piece is dragged: light dirty, so every source
// retraces and the beams are rebuilt, then the frame is drawn.
void BM_FrameWithRetrace(benchmark::State& state) {
    Scene s(BackendOf(state));
    if (!s.renderer || s.renderer->Backend() != BackendOf(state)) {
        state.SkipWithError("no offscreen renderer of this kind");
        return;
    }
    size_t drawn = 0;
    for (auto _ : state) {
        Solvane::LightSource::SetDirty();
        s.view->Step(1);
        s.view->Render(*s.renderer);
        drawn = s.renderer->ReadPixels().CountDifferent(engine::Rgba8{0, 0, 0, 255});
    }
    if (drawn == 0) state.SkipWithError("the frame drew nothing");
    state.SetLabel(NameOf(BackendOf(state)));
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameWithRetrace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Drawing alone (a frame in which nothing moves).
void BM_DrawOnly(benchmark::State& state) {
    Scene s(BackendOf(state));
    if (!s.renderer || s.renderer->Backend() != BackendOf(state)) {
        state.SkipWithError("no offscreen renderer of this kind");
        return;
    }
    size_t drawn = 0;
    for (auto _ : state) {
        s.view->Render(*s.renderer);
        drawn = s.renderer->ReadPixels().CountDifferent(engine::Rgba8{0, 0, 0, 255});
    }
    if (drawn == 0) state.SkipWithError("the frame drew nothing");
    state.SetLabel(NameOf(BackendOf(state)));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tracing alone: every source of the level traces once, after the resets the first source of a
// frame makes (a new segment list, glass records and collectors emptied), so nothing piles up.
void BM_TraceOnly(benchmark::State& state) {
    Scene s;
    engine::World& world = s.view->GetEngine().GetWorld();
    auto sources = world.FindObjectsOfType<Solvane::LightSource>();
    int64_t frame = int64_t(1) << 20;  // well past the view's own frames
    for (auto _ : state) {
        ++frame;
        (void)Solvane::Lines2::FirstInFrame(frame);  // a new frame number always starts a list
        Solvane::LightSource::ClearRecords(world, frame);
        for (Solvane::LightSource* ls : sources) ls->Trace();
    }
    state.counters["traces_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TraceOnly)->Unit(benchmark::kMicrosecond);

} // namespace

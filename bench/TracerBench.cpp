// TracerBench.cpp: the beam tracer on whole boards, and single casts past many colliders.
//
// BM_Field30/100/300: the optics field of bench/fields (30 glass pieces: 10 circles, 8
// triangles, 6 rotated rectangles, 6 hexagons, 8 white sources; the larger fields keep the mix
// and the density), traced with Fresnel reflection to depth 30. The level file cannot carry
// those two source settings or a hexagon, so the benchmark sets them: every source gets
// UseFrensel and a depth of 30, and every circle whose uid starts with "hexagon" gets a
// six-sided outline. BM_FullRetrace: a level-sized board of the catalogue's glass shapes, 8
// coloured sources, orbs and a wall, at the shipped depth.
// Each iteration is one traced frame of every source, after the resets the first source of a
// frame makes (a new segment list, glass records emptied, collectors reset), so nothing
// accumulates across iterations. Counters: segments and casts per traced frame, colliders in the
// query world, ns_per_segment.
//
// BM_MissPast/N: one cast that grazes the corner of a grid of N circles and hits nothing: it
// crosses the corner circle's box, no shape. A scan of every collider costs N box tests; a tree
// costs its depth.
//
// A benchmark that finds no piece templates or no shipped configuration, builds fewer pieces
// than its file names or traces no segment fails instead of timing nothing.
#include "game/board/BoardComponents.h"
#include "game/board/Collider2D.h"
#include "game/board/Config.h"
#include "game/board/Glass.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"
#include "game/board/Lines2.h"
#include "game/level/LevelSerializer.h"
#include "game/level/LevelTrace.h"

#include "framework/state/TextResources.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics2d/World2D.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// ---------------------------------------------------------------------------------------------
// Shipped settings
// ---------------------------------------------------------------------------------------------

const std::filesystem::path kBenchFolder = SOLVANE_BENCH_DIR;

std::filesystem::path Templates() {
    std::filesystem::path p = Solvane::DefaultTemplatesFolder();
    if (std::filesystem::is_directory(p)) return p;
    return kBenchFolder.parent_path() / "assets" / "templates";
}

// Why the shipped templates or configuration cannot serve a board ("" when they can).
std::string ShippedSettingsFault(const Solvane::LevelSerializer& serializer) {
    for (const char* code : {"glass_circle", "glass_prism", "glass_rectangle", "light_source", "orb"})
        if (!serializer.TemplateOf(code)) return "no piece template '" + std::string(code) + "' in " + Templates().string();
    const std::string config = "config." + Zantic::Zanlib::TextResources::Platform();
    if (!Zantic::Zanlib::TextResources::Load(config)) return "no shipped configuration '" + config + "'";
    if (Solvane::GameConf().max_raycasts <= 0) return "the shipped configuration gives no max_raycasts";
    return {};
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---------------------------------------------------------------------------------------------
// A board on a stopped engine
// ---------------------------------------------------------------------------------------------

class Board {
public:
    // Builds the level; fault() says why it cannot be measured.
    explicit Board(const std::string& levelJson) {
        engine::Log::SetEchoToStderr(false);
        Solvane::RegisterBoardComponents();
        Solvane::ResetGameConf();
        engine::EngineConfig config;
        config.clock = std::make_shared<engine::ManualClock>();
        config.fixedDelta = 1.0 / 60.0;
        engine_ = std::make_unique<engine::Engine>(config);
        Solvane::ResetLightState();
        serializer_ = std::make_unique<Solvane::LevelSerializer>(Templates());
        serializer_->PopulateItems();
        fault_ = ShippedSettingsFault(*serializer_);
        if (!fault_.empty()) return;
        engine::SceneObject& root = engine::SceneObject::Create("Board");
        try {
            pieces_ = serializer_->Deserialize(levelJson, &root, false, true);
        } catch (const std::exception& e) {
            fault_ = std::string("the level was refused: ") + e.what();
            return;
        }
        const size_t named = Solvane::ParseLevelFile(levelJson, false).items.size();
        if (pieces_.size() != named)
            fault_ = "built " + std::to_string(pieces_.size()) + " of the file's " + std::to_string(named) + " pieces";
    }
    ~Board() {
        engine_.reset();
        Solvane::ResetLightState();
    }

    const std::string& Fault() const { return fault_; }
    const Solvane::LevelSerializer& Serializer() const { return *serializer_; }
    engine::Engine& GetEngine() { return *engine_; }

    // Runs the first frame (every piece starts, the query world syncs) and collects the sources.
    void Start() {
        engine_->Step();
        sources_ = engine_->GetWorld().FindObjectsOfType<Solvane::LightSource>();
        glass_ = engine_->GetWorld().FindObjectsOfType<Solvane::Glass>();
        collectors_ = engine_->GetWorld().FindObjectsOfType<Solvane::LightCollector>();
        if (sources_.empty()) fault_ = "the board has no light source";
    }

    // One traced frame of every source after the first source's resets; the frame's segments.
    size_t TraceFrame(int64_t& casts) {
        ++frame_;
        (void)Solvane::Lines2::FirstInFrame(frame_);  // a new frame number always starts a list
        for (Solvane::Glass* g : glass_) g->ClearColors();
        for (Solvane::LightCollector* lc : collectors_) lc->LightCollectorCore::Clear(frame_);
        for (Solvane::LightSource* s : sources_) {
            s->Trace();
            casts += s->CastsLastTrace();
        }
        return Solvane::Lines2::Lines().size();
    }

    const std::vector<Solvane::LightSource*>& Sources() const { return sources_; }

private:
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<Solvane::LevelSerializer> serializer_;
    std::vector<engine::SceneObject*> pieces_;
    std::vector<Solvane::LightSource*> sources_;
    std::vector<Solvane::Glass*> glass_;
    std::vector<Solvane::LightCollector*> collectors_;
    std::string fault_;
    int64_t frame_ = 1 << 20;  // well past the engine's own frames
};

// Times one traced frame per iteration and reports the counters; fails on an empty trace.
void MeasureFrames(benchmark::State& state, Board& board) {
    int64_t casts = 0, segments = 0;
    size_t last = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        last = board.TraceFrame(casts);
        segments += static_cast<int64_t>(last);
        benchmark::DoNotOptimize(last);
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    if (last == 0 || segments == 0) {
        state.SkipWithError("the board traced no segment");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["sources"] = static_cast<double>(board.Sources().size());
    state.counters["segments"] = static_cast<double>(segments) / iterations;
    state.counters["casts"] = static_cast<double>(casts) / iterations;
    state.counters["colliders"] = static_cast<double>(Solvane::PhysicsScene::World().Count());
    state.counters["ns_per_segment"] = elapsed.count() / static_cast<double>(segments);
}

// ---------------------------------------------------------------------------------------------
// The optics fields
// ---------------------------------------------------------------------------------------------

constexpr int kFieldDepth = 30;
constexpr int kHexagonBudget = 7;  // six corners and the closing point

void BM_Field(benchmark::State& state, const char* file) {
    const std::filesystem::path path = kBenchFolder / "fields" / file;
    const std::string level = ReadFile(path);
    if (level.empty()) {
        state.SkipWithError(("no field file " + path.string()).c_str());
        return;
    }
    Board board(level);
    if (!board.Fault().empty()) {
        state.SkipWithError(board.Fault().c_str());
        return;
    }
    std::vector<Solvane::Glass*> hexagons;
    for (const auto& [uid, piece] : board.Serializer().UidToGo())
        if (uid.rfind("hexagon", 0) == 0)
            if (auto* g = piece->GetComponent<Solvane::Glass>()) {
                g->circle_npoints_2dcollider = kHexagonBudget;
                g->circle_npoints_mesh = kHexagonBudget;
                hexagons.push_back(g);
            }
    board.Start();  // glass builds its outline at start: the hexagons' budgets are in place
    for (Solvane::Glass* g : hexagons) {
        Solvane::Collider2D* edge = g->EdgeCollider();
        if (!edge || edge->Points.size() != static_cast<size_t>(kHexagonBudget)) {
            state.SkipWithError("a hexagon did not get its six-sided outline");
            return;
        }
    }
    if (!board.Fault().empty()) {
        state.SkipWithError(board.Fault().c_str());
        return;
    }
    for (Solvane::LightSource* s : board.Sources()) {
        s->UseFrensel = true;
        s->MaxRaycastsOverride = kFieldDepth;
    }
    MeasureFrames(state, board);
    state.counters["hexagons"] = static_cast<double>(hexagons.size());
}
BENCHMARK_CAPTURE(BM_Field, 30, "field30.json")->Name("BM_Field30")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Field, 100, "field100.json")->Name("BM_Field100")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Field, 300, "field300.json")->Name("BM_Field300")->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// A catalogue board
// ---------------------------------------------------------------------------------------------

std::string CatalogueBoard() {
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
    Board board(CatalogueBoard());
    if (board.Fault().empty()) board.Start();
    if (!board.Fault().empty()) {
        state.SkipWithError(board.Fault().c_str());
        return;
    }
    MeasureFrames(state, board);
}
BENCHMARK(BM_FullRetrace)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// A cast past many colliders
// ---------------------------------------------------------------------------------------------

void BM_MissPast(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    constexpr float kRadius = 0.3f;
    engine::World2D world;
    for (int i = 0; i < n; ++i) {
        engine::ColliderDesc d;
        d.shape = engine::CircleShape{{0, 0}, kRadius};
        d.layer = engine::NameToLayer("Glass");
        d.world = engine::Affine2::FromPose({{static_cast<float>(i % side), static_cast<float>(i / side)}});
        if (!world.Add(std::move(d))) {
            state.SkipWithError("a circle was refused");
            return;
        }
    }
    world.Sync();  // as every traced frame does before its casts
    // The top-left circle sits at (0, top); the ray runs at 45 degrees 0.36 from its centre: inside
    // its box's corner, outside the circle, and farther from every other circle.
    const float top = static_cast<float>((n - 1) / side);
    const float c = top + 0.36f * std::sqrt(2.0f);  // the ray's line: y = x + c
    const engine::Vec2 origin{-5, c - 5};
    const engine::Vec2 dir = engine::Vec2{1, 1} / std::sqrt(2.0f);
    const uint32_t mask = engine::LayerMask("Glass", "Wall");
    int64_t hits = 0;
    for (auto _ : state) {
        engine::RaycastHit2D hit = world.Raycast(origin, dir, engine::kMaxCastDistance, mask);
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    if (hits != 0) state.SkipWithError("the cast hit a circle: the layout is wrong");
    state.counters["colliders"] = static_cast<double>(world.Count());
}
BENCHMARK(BM_MissPast)->Arg(10)->Arg(100)->Arg(1000);

} // namespace

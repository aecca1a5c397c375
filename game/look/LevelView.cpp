/*
 * Builds a playable level inside its own engine and draws it in layers. The constructor sets up
 * the shared light and game state, the scene object with beams, shake, lens and background, and an
 * empty board; Load or LoadScene then adds dressed pieces and marks light dirty so the beams get
 * traced. Step advances the engine, and Render hands its world to RenderLevelScene, which needs
 * only a renderer and a world and so works without a LevelView.
 */
#include "game/look/LevelView.h"

#include "framework/base/ContractMarkers.h"
#include "game/board/BoardComponents.h"
#include "game/board/GameView.h"
#include "game/board/LightSource.h"
#include "game/level/LevelSerializer.h"
#include "game/look/Background.h"
#include "game/look/BeamHelpers.h"
#include "game/look/GravLensing.h"
#include "game/look/Lines2Renderer.h"
#include "game/look/LookComponents.h"
#include "game/look/MeshRenderer.h"
#include "game/look/SolvaneShakeEffects.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Solvane {

float LevelPixelsPerUnit(engine::Viewport viewport) {
    if (viewport.width <= 0 || viewport.height <= 0) return kDesignPixelsPerUnit;
    // The smaller ratio wins, so neither side is cropped: 1080 x 960 gives min(160, 80) = 80 and
    // shows extra width.
    return std::min(float(viewport.width) / kDesignWidth, float(viewport.height) / kDesignHeight);
}

engine::Camera LevelCamera(engine::Viewport viewport) {
    engine::Camera cam;
    cam.position = {0, 0, -10};
    // The design area fits the target: the vertical field of view shows the target's height
    // at the fitted scale, at the plane 10 units away.
    float halfHeight = (viewport.height > 0 ? float(viewport.height) : 960.0f) / LevelPixelsPerUnit(viewport) * 0.5f;
    // At 540 x 960 the half height is 960 / 80 / 2 = 6 units, giving about 61.9 degrees. A 540 x
    // 1920 target keeps the scale of 80 but sees 12 units each way, about 100.4 degrees.
    cam.fieldOfView = 2 * std::atan(halfHeight / 10.0f) * 57.29578f;
    return cam;
}

// ---------------------------------------------------------------------------------------------
// LevelView
// ---------------------------------------------------------------------------------------------

LevelView::LevelView(std::filesystem::path templatesFolder, bool realClock) {
    ZAN_MAIN_THREAD_ONLY;
    RegisterLookComponents();
    engine::EngineConfig config;
    if (!realClock) {
        config.clock = std::make_shared<engine::ManualClock>();
        config.fixedDelta = 1.0 / 60.0;
    }
    engine_ = std::make_unique<engine::Engine>(config);
    // Light and game state live outside this object, so they are set before any component is
    // created and can read them.
    ResetLightState();
    GameView::SetPlayingLevel();
    serializer_ = std::make_unique<LevelSerializer>(std::move(templatesFolder));
    scene_ = &engine::SceneObject::Create("GameScene");
    beams_ = &scene_->AddComponent<Lines2Renderer>();
    scene_->AddComponent<SolvaneShakeEffects>();
    scene_->AddComponent<GravLensing>();
    AddBackground(*scene_);
    board_ = &engine::SceneObject::Create("Board");
}

LevelView::~LevelView() {
    // The engine goes first, so whatever its components still change in the shared state while
    // being destroyed is wiped by the two resets.
    engine_.reset();
    ResetLightState();
    GameView::Reset();
}

void LevelView::Load(std::string_view levelJson) { Load(ParseAnyLevelFile(levelJson)); }

void LevelView::Load(LevelFileData file) {
    ZAN_MAIN_THREAD_ONLY;
    pieces_ = serializer_->Deserialize(std::move(file.data), board_, file.serverForm, true);
    // Errors are read after building: when this throws, pieces_ already holds the new result, the
    // board is not dressed, and only the first error is passed on.
    if (!serializer_->LastErrors().empty()) throw LevelFileError(serializer_->LastErrors().front());
    DressBoard(*board_);
    LightSource::SetDirty();
}

bool LevelView::IsLevelScene(const engine::Json& doc) { return doc.is_object() && doc.contains("objects") && !doc.contains("level_data") && !doc.contains("content"); }

void LevelView::LoadScene(const engine::Json& scene, const std::string& source) {
    ZAN_MAIN_THREAD_ONLY;
    engine::Scene& loaded = engine::SceneLoader::LoadSceneJson(scene, engine::LoadSceneMode::Additive, source);
    for (engine::SceneObject* root : loaded.RootObjects()) {
        DressBoard(*root);
        // Scene roots are appended, whereas Load replaces the whole list.
        pieces_.push_back(root);
    }
    LightSource::SetDirty();
}

void LevelView::Step(int frames) {
    ZAN_MAIN_THREAD_ONLY;
    // Zero or a negative count still runs one frame.
    engine_->RunFrames(frames < 1 ? 1 : frames);
}

void LevelView::Render(engine::Renderer& renderer) {
    ZAN_MAIN_THREAD_ONLY;
    RenderLevelScene(renderer, engine_->GetWorld());
}

void RenderLevelScene(engine::Renderer& renderer, engine::World& world) {
    ZAN_MAIN_THREAD_ONLY;
    engine::Camera cam = LevelCamera(renderer.TargetSize());
    engine::Vec3 shake = SolvaneShakeEffects::CameraOffset();
    // Only x and y shake; keeping z at -10 preserves the distance the field of view was computed
    // for.
    cam.position = cam.position + engine::Vec3{shake.x, shake.y, 0};
    // Relative to the design size: 1 at 540 x 960, 2 at 1080 x 1920.
    const float lineScale = LevelPixelsPerUnit(renderer.TargetSize()) / kDesignPixelsPerUnit;
    // The background, the lens over it, then everything else.
    renderer.Clear(LevelView::kBackground);
    if (BackgroundScript* bg = BackgroundScript::Instance.Get()) bg->Prepare(renderer, cam);
    // This pass ends one queue below the lens and the later one starts at it, so no queue is drawn
    // twice in the main view.
    RenderPass background{std::numeric_limits<int>::min(), kLensQueue - 1, lineScale};
    RenderWorld(renderer, cam, world, background);
    if (GravLensing* lens = GravLensing::instance.Get()) {
        // The first frame drawn makes the texture; the lens then finds its hole at once.
        if (!lens->HasTexture() && lens->CreateTexture(renderer)) lens->Follow();
        // The same clear colour as the main view, so spots without a background picture match
        // inside and outside the lens.
        lens->backgroundColor = LevelView::kBackground;
        lens->Render(renderer, cam, world);
    }
    RenderPass scene{kLensQueue, std::numeric_limits<int>::max(), lineScale};
    RenderWorld(renderer, cam, world, scene);
    CameraLines::DrawAll(renderer, cam, world);
}

} // namespace Solvane

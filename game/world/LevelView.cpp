/*
 * Runs one level in its own engine and draws it, adding simple meshes to pieces that carry only
 * their logic. The constructor registers the components, starts the engine and creates the scene
 * and an empty board. Load fills the board from JSON and dresses it, Step advances frames, and
 * Render draws the world with the camera shake and then the lensing. Light state and the GameView
 * mode are shared outside the object and are reset by both constructor and destructor, so only one
 * view should be alive at a time.
 */
#include "game/world/LevelView.h"

#include "game/world/Collider2D.h"
#include "game/world/GameView.h"
#include "game/world/Glass.h"
#include "game/world/GlassLook.h"
#include "game/world/GravLensing.h"
#include "game/world/LevelSerializer.h"
#include "game/world/LightAffectors.h"
#include "game/world/LightCollector.h"
#include "game/world/LightEffects.h"
#include "game/world/LightSource.h"
#include "game/world/Lines2Renderer.h"
#include "game/world/LitPieces.h"
#include "game/world/MeshRenderer.h"
#include "game/world/Orb.h"
#include "game/world/ParticleEffect.h"
#include "game/world/SolvaneShakeEffects.h"
#include "game/world/Star.h"
#include "game/world/WorldComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"

#include <cmath>

namespace Solvane {

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------

void RegisterLookComponents() {
    RegisterWorldComponents();
    auto& reg = engine::ComponentRegistry::Instance();
    // Both the constructor and every DressBoard call come through here, so "Orb" stands for the
    // whole batch: once it is registered, the rest is taken as done.
    if (reg.IsRegistered("Orb")) return;
    reg.Register<ParticleEffect>("ParticleEffect")
        .Field("rateOverTime", &ParticleEffect::rateOverTime)
        .Field("prewarm", &ParticleEffect::prewarm);
    reg.Register<MeshRenderer>("MeshRenderer").Field("sortingOrder", &MeshRenderer::sortingOrder);
    reg.Register<OrbEffects>("OrbEffects")
        .Field("CoreMinRate", &OrbEffects::CoreMinRate)
        .Field("CoreMaxRate", &OrbEffects::CoreMaxRate)
        .Field("Root", &OrbEffects::Root)
        .Field("InProgress", &OrbEffects::InProgress)
        .Field("Done", &OrbEffects::Done)
        .Field("Core", &OrbEffects::Core)
        .Field("InnerStar", &OrbEffects::InnerStar);
    reg.Register<Orb>("Orb", Orb::kScriptOrder)
        .Field("energyMaxVolume", &Orb::energyMaxVolume)
        .Field("Effects", &Orb::Effects)
        .Field("OrbCompleteEffect", &Orb::OrbCompleteEffect);
    reg.Register<Star>("Star", Star::kScriptOrder)
        .Field("GFX", &Star::GFX)
        .Field("StarOnEffect", &Star::StarOnEffect)
        .Field("AnimScale", &Star::AnimScale)
        .Field("AnimDuration", &Star::AnimDuration)
        .Field("Threshold", &Star::Threshold);
    reg.Register<PoweredLightSource>("PoweredLightSource").Field("Target", &PoweredLightSource::Target);
    reg.Register<Rocket>("Rocket");
    reg.Register<Fireworks>("Fireworks");
    reg.Register<LightBulb>("LightBulb");
    reg.Register<Candle>("Candle");
    reg.Register<SolvaneShakeEffects>("SolvaneShakeEffects");
    reg.Register<LightEffects>("LightEffects")
        .Field("Delay", &LightEffects::Delay)
        .Field("FadeInDuration", &LightEffects::FadeInDuration);
    reg.Register<GlassLook>("GlassLook").Field("bodyAlpha", &GlassLook::bodyAlpha);
    reg.Register<Lines2Renderer>("Lines2")
        .Field("active", &Lines2Renderer::active)
        .Field("TouchMaterial", &Lines2Renderer::TouchMaterial)
        .Field("radius", &Lines2Renderer::radius)
        .Field("EmmisionMult", &Lines2Renderer::EmmisionMult);
    reg.Register<GravLensing>("GravLensing");
}

// ---------------------------------------------------------------------------------------------
// Dressing a board
// ---------------------------------------------------------------------------------------------

namespace {

MeshRenderer& AddLook(engine::SceneObject& parent, const char* name, engine::Mesh mesh, engine::Color color, int order) {
    return AddMeshChild(parent, name, std::move(mesh), order, color);
}

// Looks at direct children only. The names serve as markers that keep a second dressing of the
// same board from adding the same body twice.
bool HasLook(const engine::SceneObject& o, const char* name) {
    for (engine::SceneObject* c : o.Children())
        if (c->Name() == name) return true;
    return false;
}

// A body for a collider: its circle or box in the given colour.
void AddColliderLook(engine::SceneObject& o, engine::Color color, int order) {
    Collider2D* c = o.GetComponent<Collider2D>();
    if (!c || HasLook(o, "Look")) return;
    engine::Mesh mesh;
    // Circles and boxes are the only kinds that get a body; an object with another kind of
    // collider is left without one.
    if (c->Kind == ColliderKind::Circle) mesh = engine::Mesh::Disc(c->Radius, 32);
    else if (c->Kind == ColliderKind::Box) mesh = engine::Mesh::Quad(c->Size);
    else return;
    MeshRenderer& mr = AddLook(o, "Look", std::move(mesh), color, order);
    // The collider may sit off its object's origin, so the body is shifted by the same offset to
    // cover the area that is really hit.
    mr.Owner().GetTransform().SetLocalPosition({c->Offset.x, c->Offset.y, 0});
}

} // namespace

// Completes a freshly loaded board. Each pass skips objects that already have the component or the
// look, so parts that came with the level are kept and dressing again adds nothing. The searches
// pass true to GetComponentsInChildren throughout, and new parts go on the object that owns the
// found component.
void DressBoard(engine::SceneObject& board) {
    RegisterLookComponents();
    const int starLayer = engine::Layers::NameToLayer("Star");
    for (LightCollector* lc : board.GetComponentsInChildren<LightCollector>(true)) {
        engine::SceneObject& o = lc->Owner();
        // An orb goes only to a plain collector: one that is not Manual, is not glass and has
        // neither an Orb nor a CollectorPiece of its own.
        if (lc->Manual || o.GetComponent<Glass>() || o.GetComponent<Orb>() || o.GetComponent<CollectorPiece>()) continue;
        o.AddComponent<Orb>();
    }
    for (Collider2D* c : board.GetComponentsInChildren<Collider2D>(true)) {
        engine::SceneObject& o = c->Owner();
        // Stars are recognised by layer plus collider. The test for 0 or more keeps a negative
        // layer number from matching an object.
        if (o.Layer() == starLayer && starLayer >= 0 && !o.GetComponent<Star>()) o.AddComponent<Star>();
    }
    for (Glass* g : board.GetComponentsInChildren<Glass>(true))
        if (!g->GetComponent<GlassLook>()) g->Owner().AddComponent<GlassLook>();
    for (LightSource* ls : board.GetComponentsInChildren<LightSource>(true)) {
        engine::SceneObject& o = ls->Owner();
        // The three source parts are added together, so finding the body is enough to know that
        // the lens and rim are there too.
        if (HasLook(o, "SourceBody")) continue;
        engine::Color c = ls->Color;
        AddLook(o, "SourceBody", engine::Mesh::Disc(0.3f, 32), {0.12f, 0.13f, 0.18f, 1}, 3);
        // The lens takes the light's red, green and blue but a fixed alpha of 1, so a source with
        // a faint colour still shows a solid lens.
        AddLook(o, "SourceLens", engine::Mesh::Disc(0.17f, 32), {c.r, c.g, c.b, 1}, 4);
        // The rim runs from 0.27 to 0.32 and so straddles the body's edge at 0.3, leaving no gap
        // between them.
        AddLook(o, "SourceRim", engine::Mesh::Ring(0.27f, 0.32f, 32), {0.75f, 0.78f, 0.85f, 1}, 4);
    }
    for (Wall* w : board.GetComponentsInChildren<Wall>(true)) AddColliderLook(w->Owner(), {0.3f, 0.32f, 0.38f, 1}, 0);
    for (Pin* p : board.GetComponentsInChildren<Pin>(true)) AddColliderLook(p->Owner(), {0.55f, 0.57f, 0.62f, 1}, 0);
    for (BlackHole* h : board.GetComponentsInChildren<BlackHole>(true)) {
        engine::SceneObject& o = h->Owner();
        if (HasLook(o, "HoleBody")) continue;
        // The ring's outer edge is the effect radius itself and its 0.03 width lies inside, so the
        // drawn circle does not overstate the reach.
        AddLook(o, "HoleRange", engine::Mesh::Ring(h->EffectRadius - 0.03f, h->EffectRadius, 64), {0.5f, 0.3f, 0.8f, 0.35f}, 0);
        AddLook(o, "HoleBody", engine::Mesh::Disc(h->SwallowRadius, 32), {0, 0, 0, 1}, 5);
    }
    for (Portal* p : board.GetComponentsInChildren<Portal>(true)) {
        engine::SceneObject& o = p->Owner();
        if (HasLook(o, "PortalRing")) continue;
        static const engine::Color kPortal[] = {{1, 0.8f, 0.2f, 1}, {0.7f, 0.3f, 1, 1}, {0.2f, 0.5f, 1, 1},
                                                {0.2f, 0.9f, 0.4f, 1}, {1, 0.25f, 0.25f, 1}};
        // The remainder keeps colour numbers past the table inside it: 6 gives index 1, the second
        // colour.
        AddLook(o, "PortalRing", engine::Mesh::Ring(0.3f, 0.42f, 32), kPortal[static_cast<int>(p->Color) % 5], 3);
    }
}

engine::Camera LevelCamera(engine::Viewport viewport) {
    engine::Camera cam;
    cam.position = {0, 0, -10};
    // Vertical field of view showing 12 world units at the plane for a 960-pixel height, so
    // pixels keep their size when the window is taller or shorter.
    float halfHeight = 6.0f * (viewport.height > 0 ? viewport.height / 960.0f : 1.0f);
    // The 10 is the camera's distance from the plane and 57.29578 turns radians into degrees. At a
    // height of 960 the half height is 6, so 2 * atan(0.6) gives about 61.9 degrees; at 1920 it is
    // 12, giving about 100.4. A height of 0 or less is treated like 960.
    cam.fieldOfView = 2 * std::atan(halfHeight / 10.0f) * 57.29578f;
    return cam;
}

// ---------------------------------------------------------------------------------------------
// LevelView
// ---------------------------------------------------------------------------------------------

LevelView::LevelView(std::filesystem::path templatesFolder, bool realClock) {
    RegisterLookComponents();
    engine::EngineConfig config;
    // Without the real clock, time comes from a manual clock and the fixed step is 1/60 second, so
    // a run does not depend on how fast the machine is.
    if (!realClock) {
        config.clock = std::make_shared<engine::ManualClock>();
        config.fixedDelta = 1.0 / 60.0;
    }
    engine_ = std::make_unique<engine::Engine>(config);
    // State left by an earlier view is cleared before this view's first scene object exists.
    ResetLightState();
    GameView::SetPlayingLevel();
    serializer_ = std::make_unique<LevelSerializer>(std::move(templatesFolder));
    scene_ = &engine::SceneObject::Create("GameScene");
    beams_ = &scene_->AddComponent<Lines2Renderer>();
    scene_->AddComponent<SolvaneShakeEffects>();
    scene_->AddComponent<GravLensing>();
    board_ = &engine::SceneObject::Create("Board");
}

LevelView::~LevelView() {
    // The engine goes first, so anything its teardown still changes in the shared light state or
    // GameView is cleared by the two resets after it.
    engine_.reset();
    ResetLightState();
    GameView::Reset();
}

void LevelView::Load(std::string_view levelJson) {
    pieces_ = serializer_->Deserialize(levelJson, board_, IsServerForm(levelJson), true);
    // A level with errors is refused with the first message only. The throw comes before the board
    // is dressed, but pieces_ has already been replaced by then.
    if (!serializer_->LastErrors().empty()) throw LevelFileError(serializer_->LastErrors().front());
    DressBoard(*board_);
    LightSource::SetDirty();
}

// At least one frame runs: Step(0) and Step(-3) both advance by one.
void LevelView::Step(int frames) { engine_->RunFrames(frames < 1 ? 1 : frames); }

void LevelView::Render(engine::Renderer& renderer) {
    engine::Camera cam = LevelCamera(renderer.TargetSize());
    engine::Vec3 shake = SolvaneShakeEffects::CameraOffset();
    // Only x and y of the shake are used. The camera stays 10 units from the plane, the distance
    // LevelCamera's field of view is computed for.
    cam.position = cam.position + engine::Vec3{shake.x, shake.y, 0};
    renderer.Clear(kBackground);
    RenderWorld(renderer, cam, engine_->GetWorld());
    if (GravLensing* lens = GravLensing::instance.Get()) {
        // The texture needs a renderer, which the constructor does not have, so it is made on the
        // first draw and kept for later ones.
        if (!lens->HasTexture()) lens->CreateTexture(renderer);
        lens->Render(renderer, cam, engine_->GetWorld());
    }
}

} // namespace Solvane

/*
 * Registers the look types by name and fits the pieces of a built board with the looks they lack.
 * DressBoard registers first, which also hooks spawned pieces and the balloon level's objects back
 * into DressBoard, so later pieces take the same path as the first board. It then walks the tree
 * once per kind of piece. Finished work is recognised by a component or by a child's name, so
 * dressing the same object again adds nothing. Looks made of plain meshes are child objects whose
 * sizes and colours are read once, at dressing.
 */
#include "game/look/LookComponents.h"

#include "framework/base/ContractMarkers.h"
#include "game/board/BallonsLevel.h"
#include "game/board/Baloon.h"
#include "game/board/BoardComponents.h"
#include "game/board/Bomb.h"
#include "game/board/DiscoBall.h"
#include "game/board/Collider2D.h"
#include "game/board/Glass.h"
#include "game/board/LightAffectors.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"
#include "game/board/Spawner.h"
#include "game/board/SwitchIndicator.h"
#include "game/board/Switches.h"
#include "game/look/EffectPresets.h"
#include "game/look/GlassLook.h"
#include "game/look/Background.h"
#include "game/look/BeamHelpers.h"
#include "game/look/GravLensing.h"
#include "game/look/SceneEffects.h"
#include "game/look/LightEffects.h"
#include "game/look/LitPieceLook.h"
#include "game/look/PartyEffects.h"
#include "game/look/PartyLooks.h"
#include "game/look/Lines2Renderer.h"
#include "game/board/LitPieces.h"
#include "game/look/MeshRenderer.h"
#include "game/look/Orb.h"
#include "game/look/ParticleEffect.h"
#include "game/look/SolvaneShakeEffects.h"
#include "game/look/Star.h"
#include "game/look/SwitchLooks.h"

#include "game/board/Config.h"

#include "framework/device/HapticSystem.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"

namespace Solvane {

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------

namespace {

// A beam newly reached an object: with "contact" in `haptic_type`, a heavy impact for an orb
// when the type also names "orb", a light one otherwise.
void ContactHaptic(engine::SceneObject& obj) {
    // An unset haptic_type reads as empty, finds no "contact" and ends here. With "contact_orb" an
    // orb gives the heavy impact and other objects the light one; "contact" alone gives light for
    // all; "orb" alone does nothing here, though Orb::OnComplete still reacts to it.
    const std::string type = GameConf().haptic_type.value_or("");
    if (type.find("contact") == std::string::npos) return;
    Zantic::Zanlib::HapticSystem* haptics = Zantic::Zanlib::HapticSystem::instance.Get();
    if (!haptics) return;
    if (type.find("orb") != std::string::npos && obj.GetComponent<Orb>()) haptics->VibrateHeavy();
    else haptics->VibrateLight();
}

} // namespace

void RegisterLookComponents() {
    ZAN_MAIN_THREAD_ONLY;
    // Comes before the early return, so it runs on each call, and the board's types are registered
    // ahead of the looks.
    RegisterBoardComponents();
    auto& reg = engine::ComponentRegistry::Instance();
    // "Orb" stands for the whole set. DressBoard calls this function each time, so without the
    // return every dressing would append one more entry to ExtraFixes and a spawned piece would be
    // dressed several times over.
    if (reg.IsRegistered("Orb")) return;
    EffectPresets::InstallEffectTemplates();
    InstallIndicatorPaint();
    // Spawned pieces get their looks as they appear.
    Spawner::ExtraFixes.push_back([](engine::SceneObject& piece) { DressBoard(piece); });
    // What the balloon level makes while the level runs gets its looks at once.
    BallonsLevel::Dress = [](engine::SceneObject& o) { DressBoard(o); };
    // Assigned where ExtraFixes is appended to: the light source side has one contact handler, and
    // setting another elsewhere would take the haptics away.
    LightSource::OnContact = &ContactHaptic;
    // Each string is the name a field is reached by and is independent of the member's own name,
    // so renaming a member must leave its string alone. The shape's number pairs have to follow
    // the values of its enum.
    reg.Register<ParticleEffect>("ParticleEffect")
        .Field("startColor", &ParticleEffect::startColor)
        .Field("brightness", &ParticleEffect::brightness)
        .Field("duration", &ParticleEffect::duration)
        .Field("looping", &ParticleEffect::looping)
        .Field("prewarm", &ParticleEffect::prewarm)
        .Field("playOnAwake", &ParticleEffect::playOnAwake)
        .Field("lifetimeMin", &ParticleEffect::lifetimeMin)
        .Field("lifetimeMax", &ParticleEffect::lifetimeMax)
        .Field("speedMin", &ParticleEffect::speedMin)
        .Field("speedMax", &ParticleEffect::speedMax)
        .Field("sizeMin", &ParticleEffect::sizeMin)
        .Field("sizeMax", &ParticleEffect::sizeMax)
        .Field("maxParticles", &ParticleEffect::maxParticles)
        .Field("rateOverTime", &ParticleEffect::rateOverTime)
        .EnumField("shape", &ParticleEffect::shape, {{"Point", 0}, {"Circle", 1}, {"Ring", 2}, {"Cone", 3}})
        .Field("shapeRadius", &ParticleEffect::shapeRadius)
        .Field("coneAngle", &ParticleEffect::coneAngle)
        .Field("tangentialSpeed", &ParticleEffect::tangentialSpeed)
        .Field("gravity", &ParticleEffect::gravity)
        .Field("drag", &ParticleEffect::drag)
        .Field("sizeStart", &ParticleEffect::sizeStart)
        .Field("sizeEnd", &ParticleEffect::sizeEnd);
    reg.Register<MeshRenderer>("MeshRenderer").Field("sortingOrder", &MeshRenderer::sortingOrder);
    // Ratio and Growing have no entry because they are running state: Orb::Update writes them on
    // each interactive frame. The references may stay null, since OrbEffects tests each one before
    // using it.
    reg.Register<OrbEffects>("OrbEffects")
        .Field("CoreMinRate", &OrbEffects::CoreMinRate)
        .Field("CoreMaxRate", &OrbEffects::CoreMaxRate)
        .Field("Root", &OrbEffects::Root)
        .Field("InProgress", &OrbEffects::InProgress)
        .Field("Done", &OrbEffects::Done)
        .Field("Core", &OrbEffects::Core)
        .Field("InnerStar", &OrbEffects::InnerStar);
    // Orb::Awake builds its own object for whichever of the two references is still null, so a
    // piece that brings only one of them gets the other made for it.
    reg.Register<Orb>("Orb")
        .Field("energyMaxVolume", &Orb::energyMaxVolume)
        .Field("Effects", &Orb::Effects)
        .Field("OrbCompleteEffect", &Orb::OrbCompleteEffect);
    reg.Register<Star>("Star")
        .Field("GFX", &Star::GFX)
        .Field("StarOnEffect", &Star::StarOnEffect)
        .Field("AnimScale", &Star::AnimScale)
        .Field("AnimDuration", &Star::AnimDuration)
        .Field("Threshold", &Star::Threshold);
    reg.Register<SolvaneShakeEffects>("SolvaneShakeEffects");
    reg.Register<BombLook>("BombLook");
    reg.Register<BaloonLook>("BaloonLook");
    reg.Register<DiscoBallLook>("DiscoBallLook");
    reg.Register<LitPieceLook>("LitPieceLook");
    reg.Register<OneShotEffect>("OneShotEffect");
    reg.Register<LightEffects>("LightEffects")
        .Field("Delay", &LightEffects::Delay)
        .Field("FadeInDuration", &LightEffects::FadeInDuration);
    reg.Register<GlassLook>("GlassLook").Field("bodyAlpha", &GlassLook::bodyAlpha);
    // The registered name is "Lines2", not the class name, so a lookup by name has to use the
    // shorter string.
    reg.Register<Lines2Renderer>("Lines2")
        .Field("active", &Lines2Renderer::active)
        .Field("TouchMaterial", &Lines2Renderer::TouchMaterial)
        .Field("radius", &Lines2Renderer::radius)
        .Field("EmmisionMult", &Lines2Renderer::EmmisionMult);
    reg.Register<GravLensing>("GravLensing");
    reg.Register<BackgroundScript>("BackgroundScript").Field("currBackgroundIndex", &BackgroundScript::currBackgroundIndex);
    reg.Register<AutoFitScreen>("AutoFitScreen").Field("FixedAspect", &AutoFitScreen::FixedAspect);
    reg.Register<SharedGameEnv>("SharedGameEnv");
    reg.Register<ConnectPointsWithCubeMesh>("ConnectPointsWithCubeMesh").Field("radius", &ConnectPointsWithCubeMesh::radius);
    reg.Register<CameraLines>("CameraLines");
    reg.Register<SimpleEffects>("SimpleEffects")
        .Field("RunInEditor", &SimpleEffects::RunInEditor)
        .Field("Delay", &SimpleEffects::Delay)
        .Field("RotateSpeed", &SimpleEffects::RotateSpeed)
        .Field("RotateDir", &SimpleEffects::RotateDir)
        .Field("ScaleDuration", &SimpleEffects::ScaleDuration)
        .Field("ScaleRange", &SimpleEffects::ScaleRange)
        .Field("ScaleOnUpdate", &SimpleEffects::ScaleOnUpdate)
        .Field("SemiRotateAngle", &SimpleEffects::SemiRotateAngle)
        .Field("SemiRotateDuration", &SimpleEffects::SemiRotateDuration)
        .Field("PostShift", &SimpleEffects::PostShift)
        .Field("PostShiftDuration", &SimpleEffects::PostShiftDuration)
        .Field("PosShiftDoubleSided", &SimpleEffects::PosShiftDoubleSided)
        .Field("PosShiftLoop", &SimpleEffects::PosShiftLoop)
        .Field("FadeInDuration", &SimpleEffects::FadeInDuration);
    reg.Register<Bumpable>("Bumpable").Field("BumpStrength", &Bumpable::BumpStrength).Field("BumpDuration", &Bumpable::BumpDuration);
    reg.Register<Bumpable2>("Bumpable2")
        .Field("rot_duration", &Bumpable2::rot_duration)
        .Field("rot_strength", &Bumpable2::rot_strength)
        .Field("rot_vibrato", &Bumpable2::rot_vibrato)
        .Field("pos_duration", &Bumpable2::pos_duration)
        .Field("pos_strength", &Bumpable2::pos_strength)
        .Field("pos_vibrato", &Bumpable2::pos_vibrato);
    reg.Register<GradientQuad>("GradientQuad").Field("colorTop", &GradientQuad::colorTop).Field("colorBottom", &GradientQuad::colorBottom);
    reg.Register<ChildrenInCircle>("ChildrenInCircle").Field("Radius", &ChildrenInCircle::Radius).Field("Offset", &ChildrenInCircle::Offset);
    reg.Register<SwitchQuality>("SwitchQuality");
    reg.Register<GradientAnimEffect>("GradientAnimEffect").Field("Speed", &GradientAnimEffect::Speed);
    reg.Register<Wire>("Wire");
    reg.Register<AutoQuality>("AutoQuality").Field("MaxFrameRate", &AutoQuality::MaxFrameRate).Field("MinFrameRate", &AutoQuality::MinFrameRate);
}

// ---------------------------------------------------------------------------------------------
// Dressing a board
// ---------------------------------------------------------------------------------------------

namespace {

// Takes the colour before the order, the reverse of AddMeshChild, and moves the mesh on into the
// new child.
MeshRenderer& AddLook(engine::SceneObject& parent, const char* name, engine::Mesh mesh, engine::Color color, int order) {
    return AddMeshChild(parent, name, std::move(mesh), order, color);
}

// Compares the names of direct children only; grandchildren don't count. These names are the marks
// of finished work, so a name used in a test must stay equal to the one used when adding, or the
// next dressing doubles the look.
bool HasLook(const engine::SceneObject& o, const char* name) {
    for (engine::SceneObject* c : o.Children())
        if (c->Name() == name) return true;
    return false;
}

// A body for a collider: its circle or box in the given colour.
void AddColliderLook(engine::SceneObject& o, engine::Color color, int order) {
    Collider2D* c = o.GetComponent<Collider2D>();
    // Also keeps the first colour given: an object that already has a "Look" child is left as it
    // is.
    if (!c || HasLook(o, "Look")) return;
    engine::Mesh mesh;
    // A collider of another kind returns before a child is made, so it gets no body and no mark.
    if (c->Kind == ColliderKind::Circle) mesh = engine::Mesh::Disc(c->Radius, 32);
    else if (c->Kind == ColliderKind::Box) mesh = engine::Mesh::Quad(c->Size);
    else return;
    MeshRenderer& mr = AddLook(o, "Look", std::move(mesh), color, order);
    // The owner of the new renderer is the child, so only the drawn body shifts. Moving `o`
    // instead would carry the piece and its collider along. An Offset of (0.5, 0) draws the body
    // half a unit to the piece's right, where the collider is.
    mr.Owner().GetTransform().SetLocalPosition({c->Offset.x, c->Offset.y, 0});
}

} // namespace

void DressBoard(engine::SceneObject& board) {
    ZAN_MAIN_THREAD_ONLY;
    // Lets a caller dress a board without registering first; on later calls it returns early.
    RegisterLookComponents();
    const int starLayer = engine::Layers::NameToLayer("Star");
    // The tests run in order and the first match decides. An Orb is what remains when no other
    // role fits, so a new kind of piece with a collector needs its own test ahead of the last
    // line.
    for (LightCollector* lc : board.GetComponentsInChildren<LightCollector>(true)) {
        engine::SceneObject& o = lc->Owner();
        // Being first, this test also covers pieces with a role below: a bomb whose collector is
        // Manual gets no BombLook from this loop. The Orb test is what keeps a second dressing
        // from adding another Orb.
        if (lc->Manual || o.GetComponent<Glass>() || o.GetComponent<Orb>()) continue;
        // A collector with a role of its own is no goal: it gets its own look, never an orb's.
        if (o.GetComponent<CollectorPiece>()) {
            // The `continue` stands outside the inner test on purpose: a piece that already has
            // its look must still leave here, or it would fall through and become an orb as well.
            // The next three cases follow the same pattern.
            if (!o.GetComponent<LitPieceLook>()) o.AddComponent<LitPieceLook>();
            continue;
        }
        if (o.GetComponent<Bomb>()) {
            if (!o.GetComponent<BombLook>()) o.AddComponent<BombLook>();
            continue;
        }
        if (o.GetComponent<Baloon>()) {
            if (!o.GetComponent<BaloonLook>()) o.AddComponent<BaloonLook>();
            continue;
        }
        if (o.GetComponent<DiscoBall>()) {
            if (!o.GetComponent<DiscoBallLook>()) o.AddComponent<DiscoBallLook>();
            continue;
        }
        // Switches and doors have their own lit role: their collectors are no goals.
        if (o.GetComponent<Switch>() || o.GetComponent<Door>() || o.GetComponent<SwitchIndicator>()) continue;
        // This changes the level's goal as well as its look: each Orb adds itself to TotalOrbs,
        // which the win test reads, so a collector that reaches this line by mistake becomes one
        // more piece to fill.
        o.AddComponent<Orb>();
    }
    for (Collider2D* c : board.GetComponentsInChildren<Collider2D>(true)) {
        engine::SceneObject& o = c->Owner();
        // The `>= 0` test rules out a failed layer lookup, which could otherwise match an object
        // carrying the same negative number. An object with several colliders comes up several
        // times, and the Star test keeps it to one Star.
        if (o.Layer() == starLayer && starLayer >= 0 && !o.GetComponent<Star>()) o.AddComponent<Star>();
    }
    for (Glass* g : board.GetComponentsInChildren<Glass>(true))
        if (!g->GetComponent<GlassLook>()) g->Owner().AddComponent<GlassLook>();
    for (LightSource* ls : board.GetComponentsInChildren<LightSource>(true)) {
        engine::SceneObject& o = ls->Owner();
        // A disco ball's beams leave from inside the ball: no bodies of their own.
        if (HasLook(o, "SourceBody") || (o.Parent() && o.Parent()->GetComponent<DiscoBall>())) continue;
        // "SourceBody" marks all three parts, so they are added together or not at all. The lens
        // takes the source's colour with alpha forced to 1, so a translucent light still has an
        // opaque lens. The colour is copied here; a later change of the source's Color has to be
        // passed to the lens separately.
        engine::Color c = ls->Color;
        AddLook(o, "SourceBody", engine::Mesh::Disc(0.3f, 32), {0.12f, 0.13f, 0.18f, 1}, 3);
        AddLook(o, "SourceLens", engine::Mesh::Disc(0.17f, 32), {c.r, c.g, c.b, 1}, 4);
        // The rim runs from 0.27 to 0.32 around a body of radius 0.3, so it covers the body's edge
        // and leaves no gap between them.
        AddLook(o, "SourceRim", engine::Mesh::Ring(0.27f, 0.32f, 32), {0.75f, 0.78f, 0.85f, 1}, 4);
    }
    DressMechanisms(board);
    // Walls go before pins, and both use the "Look" mark, so an object that is both keeps the
    // wall's colour.
    for (Wall* w : board.GetComponentsInChildren<Wall>(true)) AddColliderLook(w->Owner(), {0.3f, 0.32f, 0.38f, 1}, 0);
    for (Pin* p : board.GetComponentsInChildren<Pin>(true)) AddColliderLook(p->Owner(), {0.55f, 0.57f, 0.62f, 1}, 0);
    for (BlackHole* h : board.GetComponentsInChildren<BlackHole>(true)) {
        engine::SceneObject& o = h->Owner();
        if (HasLook(o, "HoleBody")) continue;
        // The outer edge lies exactly on EffectRadius and the line grows inward: a radius of 2
        // gives a ring from 1.97 to 2. It sits at order 0, under the sources and portals, while
        // the hole's body at 5 covers them.
        AddLook(o, "HoleRange", engine::Mesh::Ring(h->EffectRadius - 0.03f, h->EffectRadius, 64), {0.5f, 0.3f, 0.8f, 0.35f}, 0);
        AddLook(o, "HoleBody", engine::Mesh::Disc(h->SwallowRadius, 32), {0, 0, 0, 1}, 5);
    }
    for (Portal* p : board.GetComponentsInChildren<Portal>(true)) {
        engine::SceneObject& o = p->Owner();
        // The ring marks the whole portal: when it is there, the effects below are skipped too.
        if (HasLook(o, "PortalRing")) continue;
        // The portal's Color is used as a number here, and the loop below passes its index to the
        // same function. The order gold, purple, blue, green, red in both arrays therefore has to
        // match that numbering, or an effect gets another portal's colour.
        const engine::Color ring = EffectPresets::PortalColorOf(static_cast<int>(p->Color));
        AddLook(o, "PortalRing", engine::Mesh::Ring(0.3f, 0.42f, 32), ring, 3);
        // The five colour effects when the piece brings none; only the portal's own one shows.
        engine::Ref<engine::SceneObject>* effects[] = {&p->GoldVFX, &p->PurpleVFX, &p->BlueVFX, &p->GreenVFX, &p->RedVFX};
        static const char* kNames[] = {"GoldVFX", "PurpleVFX", "BlueVFX", "GreenVFX", "RedVFX"};
        for (int i = 0; i < 5; ++i) {
            // An effect the piece already has keeps its own settings and colour; only the empty
            // references are filled. The array holds pointers to the portal's references, so the
            // assignment below writes into the portal itself.
            if (*effects[i]) continue;
            ParticleEffect& fx = EffectPresets::MakeEffect(o, kNames[i], &EffectPresets::PortalSwirl);
            fx.startColor = EffectPresets::PortalColorOf(i);
            fx.Play();
            *effects[i] = engine::Ref<engine::SceneObject>(&fx.Owner());
        }
        // Has to follow the loop, which starts each effect it makes: only now are all five
        // references filled for the portal to choose from.
        p->ShowColorEffect();
    }
}

} // namespace Solvane

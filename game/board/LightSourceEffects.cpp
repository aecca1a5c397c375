// LightSourceEffects.cpp: what a light source does where its beam strikes: the struck-object
// sets, sparks on mirrors, walls and pins (from the spark template, one per object, reused),
// the contact notice, the light-origin effect, the beam colour on effects, and the refraction
// index at a point.
#include "game/board/LightSource.h"

#include "game/board/Collider2D.h"
#include "game/board/Config.h"
#include "game/board/EffectTemplates.h"
#include "game/board/Glass.h"
#include "game/board/LightAffectors.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics2d/PhysicsLayers.h"

#include <algorithm>

namespace Solvane {

using engine::Vec2;

namespace {

// The particle systems of an effect: on the object and below it.
std::vector<engine::ParticleSystem*> SystemsOf(engine::SceneObject& effect) {
    return effect.GetComponentsInChildren<engine::ParticleSystem>(true);
}

// A mirror's collider sits on a child of the glass; walls and pins carry their marker.
bool ShowsSparks(const engine::SceneObject& obj) {
    if (const engine::SceneObject* parent = obj.Parent())
        if (const Glass* g = parent->GetComponent<Glass>(); g && g->IsMirror) return true;
    if (obj.GetComponent<Wall>() || obj.GetComponent<Pin>()) return true;
    for (const auto& isTarget : EffectTemplates::SparkTargets)
        if (isTarget && isTarget(obj)) return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Struck objects
// ---------------------------------------------------------------------------------------------

void LightSource::SparkRule(engine::SceneObject& obj, Vec2 h, Vec2 nrm, float intensity) {
    if (!GameConf().vis_sparks || !EffectTemplates::Spark || !ShowsSparks(obj)) return;
    if (intensity < minSparksIntensity) return;
    engine::Ref<engine::SceneObject>& slot = goPeMap[obj.InstanceId()];
    bool start = false;
    if (!slot) {
        engine::SceneObject* made = EffectTemplates::Spark(Owner());
        if (!made) return;
        slot = engine::Ref<engine::SceneObject>(made);
        SetPEColor(*made);
        start = true;
    }
    engine::SceneObject& fx = *slot;
    // Its systems are (re)started only when it was dark: a lit spark keeps playing, and a trace
    // that strikes it again allocates nothing.
    if (!fx.ActiveSelf()) {
        fx.SetActive(true);
        start = true;
    }
    if (start)
        for (engine::ParticleSystem* ps : SystemsOf(fx))
            if (!ps->IsPlaying()) ps->Play(false);
    // At the hit on the level plane, looking along the surface normal.
    fx.GetTransform().SetPosition({h.x, h.y, 0});
    fx.GetTransform().SetRotation(engine::Quat::LookRotation({nrm.x, nrm.y, 0}, {0, 0, -1}));
}

void LightSource::DarkenUnlit() {
    for (uint64_t id : objectsHitByLightPerpetual) {
        if (std::binary_search(objectsHitByLightThisFrame.begin(), objectsHitByLightThisFrame.end(), id)) continue;
        if (auto fx = goPeMap.find(id); fx != goPeMap.end())
            if (engine::SceneObject* o = fx->second.Get()) o->SetActive(false);
    }
    // Every object struck by this trace is in both lists, so those left dark drop out; the copy
    // reuses the list's storage.
    objectsHitByLightPerpetual = objectsHitByLightThisFrame;
}

void LightSource::StopSparks() {
    for (auto& [id, ref] : goPeMap)
        if (engine::SceneObject* o = ref.Get())
            for (engine::ParticleSystem* ps : SystemsOf(*o)) ps->Stop(false);
}

void LightSource::DestroySparks() {
    for (auto& [id, ref] : goPeMap)
        if (engine::SceneObject* o = ref.Get()) engine::Destroy(o);
    goPeMap.clear();
}

void LightSource::OnDisable() { StopSparks(); }

void LightSource::OnDestroy() { DestroySparks(); }

// ---------------------------------------------------------------------------------------------
// Colour and the origin
// ---------------------------------------------------------------------------------------------

void LightSource::SetPEColor(engine::SceneObject& effect) const {
    for (engine::ParticleSystem* ps : SystemsOf(effect)) ps->startColor = Color;
}

void LightSource::MakeOriginEffect() {
    if (Origin || !EffectTemplates::LightOrigin) return;
    const engine::SceneObject* origin = Owner().ChildCount() > 0 ? Owner().Child(0) : nullptr;
    engine::SceneObject* fx = EffectTemplates::LightOrigin(Owner());
    if (!fx) return;
    const engine::Transform& at = origin ? origin->GetTransform() : Owner().GetTransform();
    fx->GetTransform().SetPosition(at.Position());
    fx->GetTransform().SetRotation(Owner().GetTransform().Rotation());
    SetPEColor(*fx);
    for (engine::ParticleSystem* ps : SystemsOf(*fx)) ps->Play(false);
}

// ---------------------------------------------------------------------------------------------
// Refraction index at a point
// ---------------------------------------------------------------------------------------------

float LightSource::GetRefractionIndexAt(Vec2 point) const {
    engine::QueryFilter body;
    body.mask = engine::LayerMask("GlassBody");
    const engine::World2D& world = PhysicsScene::World();
    for (engine::ColliderHandle h : world.OverlapPointAll(point, body)) {
        std::optional<engine::ColliderInfo> info = world.Info(h);
        if (!info || !info->userData) continue;
        const engine::SceneObject& o = static_cast<Collider2D*>(info->userData)->Owner();
        const Glass* g = o.GetComponent<Glass>();
        if (!g && o.Parent()) g = o.Parent()->GetComponent<Glass>();
        if (g) return g->GetRefractionIndexForColor(Color);
    }
    return Air_n;
}

} // namespace Solvane

/*
 * Builds a one-shot burst of sparks in code and destroys the object that carries it once the burst
 * is over. The template maker registers the component and leaves an inactive carrier. An activated
 * copy runs Start, which reads Count, Radius and Tint once, so they must be set before it; Update
 * then polls Playing until no spark is alive.
 */
#include "game/sandbox/NewPieceEffect.h"

#include "game/look/EffectPresets.h"
#include "game/look/ParticleEffect.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Solvane {

namespace {

// Bright at birth, holding, then fading: a spark that is seen before it goes.
const std::vector<engine::ColorKey> kSparkFade{{0, {1, 1, 1, 1}}, {0.5f, {1, 1, 1, 0.8f}}, {1, {1, 1, 1, 0}}};

void Burst(ParticleEffect& fx) {
    fx.shape = engine::ParticleShape::Ring;
    fx.looping = false;
    fx.duration = 0.4f;
    // With no continuous rate, the sparks come from the burst that Start adds.
    fx.rateOverTime = 0;
    fx.drag = 2.4f;
    fx.speedMin = 1.2f;
    fx.speedMax = 2.6f;
    fx.lifetimeMin = 0.45f;
    fx.lifetimeMax = 0.8f;
    fx.sizeMin = 0.08f;
    fx.sizeMax = 0.16f;
    fx.sizeStart = 1;
    fx.sizeEnd = 0.25f;
    fx.brightness = 2.2f;
    fx.colorOverLife = kSparkFade;
}

} // namespace

bool NewPieceSparkle::Playing() const {
    const ParticleEffect* fx = Owner().GetComponentInChildren<ParticleEffect>(true);
    return fx && fx->IsAlive();
}

void NewPieceSparkle::Start() {
    ParticleEffect& fx = EffectPresets::MakeEffect(Owner(), "Sparks", &Burst);
    fx.shapeRadius = Radius;
    fx.startColor = Tint;
    // At least one spark is made: a Count of 0 or -5 gives 1. The cap uses the same number as the
    // burst, so the two must change together.
    fx.maxParticles = Count > 0 ? Count : 1;
    fx.bursts = {{0, Count > 0 ? Count : 1}};
    fx.Play();
    started_ = true;
}

void NewPieceSparkle::Update() {
    // Gone once the last spark faded (never before the burst was played).
    if (started_ && !Playing()) engine::Destroy(&Owner());
}

void RegisterNewPieceSparkle() {
    auto& reg = engine::ComponentRegistry::Instance();
    if (reg.IsRegistered("NewPieceSparkle")) return;
    reg.Register<NewPieceSparkle>("NewPieceSparkle")
        .Field("Count", &NewPieceSparkle::Count)
        .Field("Radius", &NewPieceSparkle::Radius)
        .Field("Tint", &NewPieceSparkle::Tint);
}

engine::SceneObject& MakeNewPieceEffectTemplate(engine::SceneObject& parent) {
    RegisterNewPieceSparkle();
    engine::SceneObject& o = engine::SceneObject::Create("PGNewItemEffect", &parent);
    o.SetActive(false);  // a template: only its copies play
    o.AddComponent<NewPieceSparkle>();
    return o;
}

} // namespace Solvane

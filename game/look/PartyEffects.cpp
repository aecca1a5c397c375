/*
 * Sets up the particle systems for bombs, balloons and disco balls, and runs the one-shot ones on
 * objects of their own. A preset only writes fields, leaves the others as it found them and starts
 * nothing; Explosion and Pop emit from timed bursts, the others at a steady rate. Spawn creates
 * the object, runs the preset, sets the colour, adds the component that watches the effect and
 * then plays it. From there Update checks the effect each frame and destroys the object once it
 * has run out.
 */
#include "game/look/PartyEffects.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <utility>
#include <vector>

namespace Solvane {

namespace {

// White throughout, so only the alpha changes over a life: from 1 to 0.7 at 60 percent of it, then
// down to 0.
const std::vector<engine::ColorKey> kFade{{0, {1, 1, 1, 1}}, {0.6f, {1, 1, 1, 0.7f}}, {1, {1, 1, 1, 0}}};
const std::vector<engine::ColorKey> kSmoke{{0, {1, 1, 1, 0}}, {0.2f, {1, 1, 1, 0.45f}}, {1, {1, 1, 1, 0}}};

// What tells the presets apart most: how fast their particles leave, how long they live, how
// large they are born (each a range) and how bright they glow.
struct Spread {
    float speedMin, speedMax, lifetimeMin, lifetimeMax, sizeMin, sizeMax, brightness;
};

void Apply(ParticleEffect& fx, const Spread& s) {
    fx.speedMin = s.speedMin;
    fx.speedMax = s.speedMax;
    fx.lifetimeMin = s.lifetimeMin;
    fx.lifetimeMax = s.lifetimeMax;
    fx.sizeMin = s.sizeMin;
    fx.sizeMax = s.sizeMax;
    fx.brightness = s.brightness;
}

// A one-shot: one cycle of `duration` seconds whose particles all come from its bursts.
void OneShot(ParticleEffect& fx, float duration, std::vector<engine::ParticleBurst> bursts) {
    fx.looping = false;
    fx.duration = duration;
    fx.rateOverTime = 0;
    fx.bursts = std::move(bursts);
}

} // namespace

namespace PartyEffects {

void Fuse(ParticleEffect& fx) {
    fx.shape = engine::ParticleShape::Cone;
    fx.coneAngle = 60;
    fx.rateOverTime = 60;
    fx.drag = 2;
    Apply(fx, {0.6f, 1.8f, 0.1f, 0.3f, 0.05f, 0.09f, 3});
    fx.startColor = {1, 0.75f, 0.3f, 1};
    fx.colorOverLife = kFade;
}

void Smoke(ParticleEffect& fx) {
    fx.shape = engine::ParticleShape::Circle;
    fx.shapeRadius = 0.12f;
    fx.rateOverTime = 12;
    fx.gravity = {0, 0.4f, 0};
    // Apply writes all seven values, so the system's own brightness is handed back to it to keep
    // it unchanged.
    Apply(fx, {0.2f, 0.45f, 0.9f, 1.4f, 0.18f, 0.28f, fx.brightness});
    fx.sizeStart = 0.6f;
    fx.sizeEnd = 1.6f;
    fx.startColor = {0.55f, 0.55f, 0.6f, 1};
    fx.colorOverLife = kSmoke;
}

void Explosion(ParticleEffect& fx) {
    // The two bursts give 60 + 30 = 90 particles, which fits under the limit of 120 set below.
    OneShot(fx, 0.9f, {{0, 60}, {0.08f, 30}});
    fx.shape = engine::ParticleShape::Circle;
    fx.shapeRadius = 0.25f;
    fx.drag = 2.2f;
    Apply(fx, {1.5f, 5, 0.4f, 0.9f, 0.12f, 0.3f, 3});
    fx.sizeEnd = 0.2f;
    fx.maxParticles = 120;
    fx.startColor = {1, 0.55f, 0.15f, 1};
    fx.colorOverLife = kFade;
}

void Pop(ParticleEffect& fx) {
    OneShot(fx, 0.5f, {{0, 18}});
    fx.shape = engine::ParticleShape::Ring;
    fx.shapeRadius = 0.25f;
    fx.drag = 2;
    fx.gravity = {0, -1, 0};
    Apply(fx, {1, 2.6f, 0.3f, 0.6f, 0.1f, 0.18f, 1.5f});
    fx.colorOverLife = kFade;
}

void Disco(ParticleEffect& fx) {
    fx.shape = engine::ParticleShape::Ring;
    fx.shapeRadius = 0.6f;
    fx.tangentialSpeed = 1.2f;
    fx.rateOverTime = 24;
    Apply(fx, {0.05f, 0.3f, 0.4f, 0.8f, 0.06f, 0.12f, 2.5f});
    fx.colorOverLife = kFade;
}

} // namespace PartyEffects

ParticleEffect& OneShotEffect::Spawn(engine::SceneObject* parent, const char* name, engine::Vec3 position,
                                     void (*preset)(ParticleEffect&), engine::Color color, float scale) {
    engine::SceneObject& o = engine::SceneObject::Create(name, parent);
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetLocalScale({scale, scale, scale});
    auto& fx = o.AddComponent<ParticleEffect>();
    preset(fx);
    // Written after the preset, so it replaces the start colour that Explosion sets and supplies
    // the one Pop leaves out. The alpha of `color` is dropped for 1.
    fx.startColor = {color.r, color.g, color.b, 1};
    o.AddComponent<OneShotEffect>();
    fx.Play();
    return fx;
}

void OneShotEffect::Update() {
    ++frames_;
    const ParticleEffect* fx = GetComponent<ParticleEffect>();
    // The first update never destroys, which gives the effect time to start; an effect that is not
    // alive yet would otherwise take its object with it.
    if (frames_ > 1 && (!fx || !fx->IsAlive())) engine::Destroy(&Owner());
}

} // namespace Solvane

#include "game/look/PartyEffects.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Solvane {

namespace {

const std::vector<engine::ColorKey> kFade{{0, {1, 1, 1, 1}}, {0.6f, {1, 1, 1, 0.7f}}, {1, {1, 1, 1, 0}}};
const std::vector<engine::ColorKey> kSmoke{{0, {1, 1, 1, 0}}, {0.2f, {1, 1, 1, 0.45f}}, {1, {1, 1, 1, 0}}};

} // namespace

namespace PartyEffects {

void Fuse(ParticleEffect& fx) {
    fx.shape = engine::ParticleShape::Cone;
    fx.coneAngle = 60;
    fx.rateOverTime = 60;
    fx.speedMin = 0.6f;
    fx.speedMax = 1.8f;
    fx.drag = 2;
    fx.lifetimeMin = 0.1f;
    fx.lifetimeMax = 0.3f;
    fx.sizeMin = 0.05f;
    fx.sizeMax = 0.09f;
    fx.brightness = 3;
    fx.startColor = {1, 0.75f, 0.3f, 1};
    fx.colorOverLife = kFade;
}

void Smoke(ParticleEffect& fx) {
    fx.shape = engine::ParticleShape::Circle;
    fx.shapeRadius = 0.12f;
    fx.rateOverTime = 12;
    fx.speedMin = 0.2f;
    fx.speedMax = 0.45f;
    fx.gravity = {0, 0.4f, 0};
    fx.lifetimeMin = 0.9f;
    fx.lifetimeMax = 1.4f;
    fx.sizeMin = 0.18f;
    fx.sizeMax = 0.28f;
    fx.sizeStart = 0.6f;
    fx.sizeEnd = 1.6f;
    fx.startColor = {0.55f, 0.55f, 0.6f, 1};
    fx.colorOverLife = kSmoke;
}

void Explosion(ParticleEffect& fx) {
    fx.looping = false;
    fx.duration = 0.9f;
    fx.rateOverTime = 0;
    fx.bursts = {{0, 60}, {0.08f, 30}};
    fx.shape = engine::ParticleShape::Circle;
    fx.shapeRadius = 0.25f;
    fx.speedMin = 1.5f;
    fx.speedMax = 5;
    fx.drag = 2.2f;
    fx.lifetimeMin = 0.4f;
    fx.lifetimeMax = 0.9f;
    fx.sizeMin = 0.12f;
    fx.sizeMax = 0.3f;
    fx.sizeEnd = 0.2f;
    fx.maxParticles = 120;
    fx.brightness = 3;
    fx.startColor = {1, 0.55f, 0.15f, 1};
    fx.colorOverLife = kFade;
}

void Pop(ParticleEffect& fx) {
    fx.looping = false;
    fx.duration = 0.5f;
    fx.rateOverTime = 0;
    fx.bursts = {{0, 18}};
    fx.shape = engine::ParticleShape::Ring;
    fx.shapeRadius = 0.25f;
    fx.speedMin = 1;
    fx.speedMax = 2.6f;
    fx.drag = 2;
    fx.gravity = {0, -1, 0};
    fx.lifetimeMin = 0.3f;
    fx.lifetimeMax = 0.6f;
    fx.sizeMin = 0.1f;
    fx.sizeMax = 0.18f;
    fx.brightness = 1.5f;
    fx.colorOverLife = kFade;
}

void Disco(ParticleEffect& fx) {
    fx.shape = engine::ParticleShape::Ring;
    fx.shapeRadius = 0.6f;
    fx.tangentialSpeed = 1.2f;
    fx.rateOverTime = 24;
    fx.speedMin = 0.05f;
    fx.speedMax = 0.3f;
    fx.lifetimeMin = 0.4f;
    fx.lifetimeMax = 0.8f;
    fx.sizeMin = 0.06f;
    fx.sizeMax = 0.12f;
    fx.brightness = 2.5f;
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
    fx.startColor = {color.r, color.g, color.b, 1};
    o.AddComponent<OneShotEffect>();
    fx.Play();
    return fx;
}

void OneShotEffect::Update() {
    ++frames_;
    const ParticleEffect* fx = GetComponent<ParticleEffect>();
    if (frames_ > 1 && (!fx || !fx->IsAlive())) engine::Destroy(&Owner());
}

} // namespace Solvane

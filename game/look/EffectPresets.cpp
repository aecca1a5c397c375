#include "game/look/EffectPresets.h"

#include "game/board/EffectTemplates.h"

#include "engine/core/SceneObject.h"

namespace Solvane::EffectPresets {

namespace {

// Bright at birth, fading out.
const std::vector<engine::ColorKey> kFade{{0, {1, 1, 1, 1}}, {0.6f, {1, 1, 1, 0.7f}}, {1, {1, 1, 1, 0}}};
// Fading in, then out: motes that appear and vanish softly.
const std::vector<engine::ColorKey> kInOut{{0, {1, 1, 1, 0}}, {0.25f, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}};

} // namespace

void OrbInProgress(ParticleEffect& fx) {
    fx.shape = engine::ParticleShape::Ring;
    fx.shapeRadius = 0.75f;
    fx.speedMin = -1.2f;  // inward
    fx.speedMax = -0.8f;
    fx.lifetimeMin = 0.45f;
    fx.lifetimeMax = 0.6f;
    fx.sizeMin = 0.11f;
    fx.sizeMax = 0.18f;
    fx.sizeEnd = 0.4f;
    fx.rateOverTime = 30;
    fx.brightness = 1.6f;
    fx.colorOverLife = kInOut;
}

void OrbDone(ParticleEffect& fx) {
    fx.shape = engine::ParticleShape::Ring;
    fx.shapeRadius = 0.56f;
    fx.speedMin = 0.02f;
    fx.speedMax = 0.1f;
    fx.tangentialSpeed = 0.7f;
    fx.lifetimeMin = 0.8f;
    fx.lifetimeMax = 1.3f;
    fx.sizeMin = 0.1f;
    fx.sizeMax = 0.16f;
    fx.sizeEnd = 0.6f;
    fx.rateOverTime = 14;
    fx.brightness = 1.5f;
    fx.colorOverLife = kInOut;
}

void OrbCore(ParticleEffect& fx) {
    fx.shape = engine::ParticleShape::Circle;
    fx.shapeRadius = 0.18f;
    fx.speedMin = 0.05f;
    fx.speedMax = 0.25f;
    fx.lifetimeMin = 0.4f;
    fx.lifetimeMax = 0.7f;
    fx.sizeMin = 0.09f;
    fx.sizeMax = 0.15f;
    fx.rateOverTime = 10;
    fx.brightness = 2.5f;  // over the orb's own colour: they shimmer white-hot
    fx.colorOverLife = kInOut;
}

void OrbInnerStar(ParticleEffect& fx) {
    fx.shape = engine::ParticleShape::Point;
    fx.speedMin = 0;
    fx.speedMax = 0.02f;
    fx.lifetimeMin = 1.2f;
    fx.lifetimeMax = 1.6f;
    fx.sizeMin = 0.35f;
    fx.sizeMax = 0.45f;
    fx.sizeStart = 0.6f;
    fx.sizeEnd = 1;
    fx.rateOverTime = 1.5f;
    fx.brightness = 0.5f;
    fx.colorOverLife = kInOut;
}

void OrbComplete(ParticleEffect& fx) {
    fx.looping = false;
    fx.duration = 0.5f;
    fx.rateOverTime = 0;
    fx.bursts = {{0, 40}};
    fx.shape = engine::ParticleShape::Ring;
    fx.shapeRadius = 0.45f;
    fx.speedMin = 1.5f;
    fx.speedMax = 3.2f;
    fx.drag = 2.2f;
    fx.lifetimeMin = 0.6f;
    fx.lifetimeMax = 1.0f;
    fx.sizeMin = 0.12f;
    fx.sizeMax = 0.2f;
    fx.brightness = 2.2f;
    fx.colorOverLife = kFade;
}

void StarOn(ParticleEffect& fx) {
    fx.looping = false;
    fx.duration = 0.6f;
    fx.rateOverTime = 0;
    fx.bursts = {{0, 24}, {0.15f, 8}};
    fx.shape = engine::ParticleShape::Point;
    fx.speedMin = 0.9f;
    fx.speedMax = 2.2f;
    fx.drag = 2.5f;
    fx.lifetimeMin = 0.5f;
    fx.lifetimeMax = 0.9f;
    fx.sizeMin = 0.1f;
    fx.sizeMax = 0.18f;
    fx.brightness = 2;
    fx.startColor = {1, 0.86f, 0.25f, 1};
    fx.colorOverLife = kFade;
}

void Spark(ParticleEffect& fx) {
    fx.shape = engine::ParticleShape::Cone;
    fx.coneAngle = 40;
    fx.rateOverTime = 45;
    fx.speedMin = 1.4f;
    fx.speedMax = 3.2f;
    fx.drag = 3;
    fx.lifetimeMin = 0.12f;
    fx.lifetimeMax = 0.32f;
    fx.sizeMin = 0.06f;
    fx.sizeMax = 0.1f;
    fx.sizeEnd = 0.2f;
    fx.brightness = 2.5f;
    fx.colorOverLife = kFade;
}

void LightOrigin(ParticleEffect& fx) {
    fx.shape = engine::ParticleShape::Circle;
    fx.shapeRadius = 0.06f;
    fx.rateOverTime = 14;
    fx.speedMin = 0.05f;
    fx.speedMax = 0.2f;
    fx.lifetimeMin = 0.4f;
    fx.lifetimeMax = 0.8f;
    fx.sizeMin = 0.14f;
    fx.sizeMax = 0.24f;
    fx.sizeEnd = 0.5f;
    fx.brightness = 1.3f;
    fx.colorOverLife = kInOut;
}

void PortalSwirl(ParticleEffect& fx) {
    fx.shape = engine::ParticleShape::Ring;
    fx.shapeRadius = 0.42f;
    fx.speedMin = -0.15f;
    fx.speedMax = 0.0f;
    fx.tangentialSpeed = 1.3f;
    fx.rateOverTime = 32;
    fx.lifetimeMin = 0.5f;
    fx.lifetimeMax = 0.9f;
    fx.sizeMin = 0.08f;
    fx.sizeMax = 0.14f;
    fx.brightness = 1.7f;
    fx.colorOverLife = kInOut;
}

ParticleEffect& MakeEffect(engine::SceneObject& parent, const char* name, void (*preset)(ParticleEffect&)) {
    engine::SceneObject& o = engine::SceneObject::Create(name, &parent);
    (void)o.SetParent(&parent, false);  // a new child: never refused
    ParticleEffect& fx = o.AddComponent<ParticleEffect>();
    preset(fx);
    return fx;
}

engine::Color PortalColorOf(int portalColor) {
    static const engine::Color kPortal[] = {{1, 0.8f, 0.2f, 1}, {0.7f, 0.3f, 1, 1}, {0.2f, 0.5f, 1, 1},
                                            {0.2f, 0.9f, 0.4f, 1}, {1, 0.25f, 0.25f, 1}};
    return kPortal[(portalColor % 5 + 5) % 5];
}

void InstallEffectTemplates() {
    EffectTemplates::Spark = [](engine::SceneObject& parent) -> engine::SceneObject* {
        return &MakeEffect(parent, "Sparks", &Spark).Owner();
    };
    EffectTemplates::LightOrigin = [](engine::SceneObject& parent) -> engine::SceneObject* {
        return &MakeEffect(parent, "LightOrigin", &LightOrigin).Owner();
    };
}

} // namespace Solvane::EffectPresets

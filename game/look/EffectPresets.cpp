/*
 * Turns tables of particle settings into ready effects. A table lists just the values it wants to
 * change; `Apply` writes those onto a `ParticleEffect` and leaves the rest alone. The small named
 * functions wrap one table each, which gives them the common signature `MakeEffect` takes to build
 * a child object with the effect on it. `InstallEffectTemplates` stores two such builders in
 * `EffectTemplates`, so it has to run before a light source asks for them.
 */
#include "game/look/EffectPresets.h"

#include "game/board/EffectTemplates.h"

#include "engine/core/SceneObject.h"

#include <optional>
#include <vector>

namespace Solvane::EffectPresets {

namespace {

// Bright at birth, fading out.
const std::vector<engine::ColorKey> kFade{{0, {1, 1, 1, 1}}, {0.6f, {1, 1, 1, 0.7f}}, {1, {1, 1, 1, 0}}};
// Fading in, then out: motes that appear and vanish softly.
const std::vector<engine::ColorKey> kInOut{{0, {1, 1, 1, 0}}, {0.25f, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}};

// The settings a preset gives; a value left unset keeps the particle system's own.
struct Preset {
    // Optional fields keep "not given" apart from zero: the burst presets set `rateOverTime` to 0
    // on purpose, which a plain float could not tell from an unset one. The tables below use
    // designated initialisers, which must follow this declaration order, so moving a field here
    // means reordering the tables too.
    std::optional<engine::ParticleShape> shape;
    std::optional<float> shapeRadius, coneAngle, tangentialSpeed, drag;
    std::optional<float> speedMin, speedMax, lifetimeMin, lifetimeMax;
    std::optional<float> sizeMin, sizeMax, sizeStart, sizeEnd;
    std::optional<float> rateOverTime, brightness;
    std::optional<bool> looping;
    std::optional<float> duration;
    std::optional<std::vector<engine::ParticleBurst>> bursts;
    std::optional<engine::Color> startColor;
    // Points at one of the shared gradients above, which live as long as the program; null keeps
    // the effect's own gradient.
    const std::vector<engine::ColorKey>* colorOverLife = nullptr;
};

template <typename T> void Set(T& field, const std::optional<T>& value) {
    if (value) field = *value;
}

// Fields the preset leaves unset are not reset to a default. A second preset applied to the same
// effect therefore keeps what the first one set wherever the second is silent. A new setting needs
// a field in `Preset` and a line here, or it has no effect.
void Apply(ParticleEffect& fx, const Preset& p) {
    Set(fx.shape, p.shape);
    Set(fx.shapeRadius, p.shapeRadius);
    Set(fx.coneAngle, p.coneAngle);
    Set(fx.tangentialSpeed, p.tangentialSpeed);
    Set(fx.drag, p.drag);
    Set(fx.speedMin, p.speedMin);
    Set(fx.speedMax, p.speedMax);
    Set(fx.lifetimeMin, p.lifetimeMin);
    Set(fx.lifetimeMax, p.lifetimeMax);
    Set(fx.sizeMin, p.sizeMin);
    Set(fx.sizeMax, p.sizeMax);
    Set(fx.sizeStart, p.sizeStart);
    Set(fx.sizeEnd, p.sizeEnd);
    Set(fx.rateOverTime, p.rateOverTime);
    Set(fx.brightness, p.brightness);
    Set(fx.looping, p.looping);
    Set(fx.duration, p.duration);
    Set(fx.bursts, p.bursts);
    Set(fx.startColor, p.startColor);
    // Copies the keys, so changing one effect's gradient later leaves the shared one alone.
    if (p.colorOverLife) fx.colorOverLife = *p.colorOverLife;
}

using Shape = engine::ParticleShape;

// ---- The presets ----

const Preset kOrbInProgress{.shape = Shape::Ring, .shapeRadius = 0.75f,
                            .speedMin = -1.2f, .speedMax = -0.8f,  // inward
                            .lifetimeMin = 0.45f, .lifetimeMax = 0.6f, .sizeMin = 0.11f, .sizeMax = 0.18f, .sizeEnd = 0.4f,
                            .rateOverTime = 30, .brightness = 1.6f, .colorOverLife = &kInOut};
// The sideways speed of 0.7 far outweighs the outward 0.02 to 0.1, which makes the motes circle
// instead of spreading. At 14 a second living 0.8 to 1.3 s, about 15 are alive at once.
const Preset kOrbDone{.shape = Shape::Ring, .shapeRadius = 0.56f, .tangentialSpeed = 0.7f,
                      .speedMin = 0.02f, .speedMax = 0.1f,
                      .lifetimeMin = 0.8f, .lifetimeMax = 1.3f, .sizeMin = 0.1f, .sizeMax = 0.16f, .sizeEnd = 0.6f,
                      .rateOverTime = 14, .brightness = 1.5f, .colorOverLife = &kInOut};
// Over the orb's own colour: they shimmer white-hot.
const Preset kOrbCore{.shape = Shape::Circle, .shapeRadius = 0.18f,
                      .speedMin = 0.05f, .speedMax = 0.25f,
                      .lifetimeMin = 0.4f, .lifetimeMax = 0.7f, .sizeMin = 0.09f, .sizeMax = 0.15f,
                      .rateOverTime = 10, .brightness = 2.5f, .colorOverLife = &kInOut};
// The slow rate and long life go together: 1.5 a second times 1.2 to 1.6 s is about two sprites at
// a time, so one fades in while another fades out. A shorter life would leave gaps between
// twinkles.
const Preset kOrbInnerStar{.shape = Shape::Point,
                           .speedMin = 0, .speedMax = 0.02f,
                           .lifetimeMin = 1.2f, .lifetimeMax = 1.6f, .sizeMin = 0.35f, .sizeMax = 0.45f,
                           .sizeStart = 0.6f, .sizeEnd = 1,
                           .rateOverTime = 1.5f, .brightness = 0.5f, .colorOverLife = &kInOut};
// One burst of 40 and nothing after it: the rate is set to 0 and looping to false, since a value
// left unset would keep the particle system's own. The drag slows the fast start.
const Preset kOrbComplete{.shape = Shape::Ring, .shapeRadius = 0.45f, .drag = 2.2f,
                          .speedMin = 1.5f, .speedMax = 3.2f,
                          .lifetimeMin = 0.6f, .lifetimeMax = 1.0f, .sizeMin = 0.12f, .sizeMax = 0.2f,
                          .rateOverTime = 0, .brightness = 2.2f,
                          .looping = false, .duration = 0.5f, .bursts = std::vector<engine::ParticleBurst>{{0, 40}},
                          .colorOverLife = &kFade};
// Two bursts, 24 at once and 8 more after 0.15 s, both well inside the 0.6 s duration. Unlike the
// other presets this one brings its own start colour, a gold, so a colour the owner wants instead
// must be set after the preset has run.
const Preset kStarOn{.shape = Shape::Point, .drag = 2.5f,
                     .speedMin = 0.9f, .speedMax = 2.2f,
                     .lifetimeMin = 0.5f, .lifetimeMax = 0.9f, .sizeMin = 0.1f, .sizeMax = 0.18f,
                     .rateOverTime = 0, .brightness = 2,
                     .looping = false, .duration = 0.6f, .bursts = std::vector<engine::ParticleBurst>{{0, 24}, {0.15f, 8}},
                     .startColor = engine::Color{1, 0.86f, 0.25f, 1}, .colorOverLife = &kFade};
// Lives are very short, so the rate is high: 45 a second for 0.12 to 0.32 s keeps about 5 to 14
// sparks in view. The cone's radius is left at the particle system's own value.
const Preset kSpark{.shape = Shape::Cone, .coneAngle = 40, .drag = 3,
                    .speedMin = 1.4f, .speedMax = 3.2f,
                    .lifetimeMin = 0.12f, .lifetimeMax = 0.32f, .sizeMin = 0.06f, .sizeMax = 0.1f, .sizeEnd = 0.2f,
                    .rateOverTime = 45, .brightness = 2.5f, .colorOverLife = &kFade};
const Preset kLightOrigin{.shape = Shape::Circle, .shapeRadius = 0.06f,
                          .speedMin = 0.05f, .speedMax = 0.2f,
                          .lifetimeMin = 0.4f, .lifetimeMax = 0.8f, .sizeMin = 0.14f, .sizeMax = 0.24f, .sizeEnd = 0.5f,
                          .rateOverTime = 14, .brightness = 1.3f, .colorOverLife = &kInOut};
// The radial speed is zero or slightly inward. At most 0.15 for at most 0.9 s makes 0.135 units, a
// third of the 0.42 radius, so the inward pull stays small beside the sideways speed of 1.3.
const Preset kPortalSwirl{.shape = Shape::Ring, .shapeRadius = 0.42f, .tangentialSpeed = 1.3f,
                          .speedMin = -0.15f, .speedMax = 0.0f,
                          .lifetimeMin = 0.5f, .lifetimeMax = 0.9f, .sizeMin = 0.08f, .sizeMax = 0.14f,
                          .rateOverTime = 32, .brightness = 1.7f, .colorOverLife = &kInOut};

} // namespace

void OrbInProgress(ParticleEffect& fx) { Apply(fx, kOrbInProgress); }
void OrbDone(ParticleEffect& fx) { Apply(fx, kOrbDone); }
void OrbCore(ParticleEffect& fx) { Apply(fx, kOrbCore); }
void OrbInnerStar(ParticleEffect& fx) { Apply(fx, kOrbInnerStar); }
void OrbComplete(ParticleEffect& fx) { Apply(fx, kOrbComplete); }
void StarOn(ParticleEffect& fx) { Apply(fx, kStarOn); }
void Spark(ParticleEffect& fx) { Apply(fx, kSpark); }
void LightOrigin(ParticleEffect& fx) { Apply(fx, kLightOrigin); }
void PortalSwirl(ParticleEffect& fx) { Apply(fx, kPortalSwirl); }

// The new object belongs to `parent`'s hierarchy; the returned reference is for setting up and
// playing the effect, not for owning it.
ParticleEffect& MakeEffect(engine::SceneObject& parent, const char* name, void (*preset)(ParticleEffect&)) {
    engine::SceneObject& o = engine::SceneObject::Create(name, &parent);
    (void)o.SetParent(&parent, false);  // a new child: never refused
    ParticleEffect& fx = o.AddComponent<ParticleEffect>();
    // Runs before the effect is handed back, so whatever the caller sets afterwards, such as the
    // start colour, wins over the preset.
    preset(fx);
    return fx;
}

engine::Color PortalColorOf(int portalColor) {
    static const engine::Color kPortal[] = {{1, 0.8f, 0.2f, 1}, {0.7f, 0.3f, 1, 1}, {0.2f, 0.5f, 1, 1},
                                            {0.2f, 0.9f, 0.4f, 1}, {1, 0.25f, 0.25f, 1}};
    // The double remainder wraps any number into 0 to 4, negatives included, where a single `%`
    // would give a negative index: 7 gives 2 (blue), and -1 gives (-1 + 5) % 5 = 4 (red).
    return kPortal[(portalColor % 5 + 5) % 5];
}

void InstallEffectTemplates() {
    // Stores a builder, not a finished effect: each call makes a new child under the parent it is
    // given. Installing again just assigns the same builders, with no objects made.
    EffectTemplates::Spark = [](engine::SceneObject& parent) -> engine::SceneObject* {
        return &MakeEffect(parent, "Sparks", &Spark).Owner();
    };
    EffectTemplates::LightOrigin = [](engine::SceneObject& parent) -> engine::SceneObject* {
        return &MakeEffect(parent, "LightOrigin", &LightOrigin).Owner();
    };
}

} // namespace Solvane::EffectPresets

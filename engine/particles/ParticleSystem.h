// ParticleSystem.h: a particle emitter on a scene object: emission over time and in bursts,
// lifetimes, start speed and size ranges, a shape, gravity and drag, colour and size over
// life. Particles live in world space (they stay where they were emitted when the object
// moves), are simulated in the object's update with the frame's scaled time, and are drawn by
// the renderer as additive soft sprites (ParticleMesh in engine/render).
//
//   auto& fx = obj.AddComponent<engine::ParticleSystem>();
//   fx.rateOverTime = 0;
//   fx.bursts = {{0, 30}};          // 30 at once when played
//   fx.startColor = Color::Red();
//   fx.Play();
//
// A cycle lasts `duration`; a looping system starts the next cycle at once (bursts again),
// a one-shot stops emitting after one. `Stop` ends emission and lets live particles fade;
// `Clear` removes them. `prewarm` starts a looping system as if a whole cycle had run. Each
// Play draws a fresh seed unless `randomSeed` is set, so two plays never look the same.
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <cstdint>
#include <random>
#include <vector>

namespace engine {

// Where new particles start and which way they fly.
enum class ParticleShape {
    Point,   // at the origin, in a random direction of the local x-y plane
    Circle,  // inside a disc of `shapeRadius` in the local x-y plane, flying outward
    Ring,    // on the disc's rim, flying outward (or along it: `tangentialSpeed`)
    Cone,    // from the origin along local +z, spread by `coneAngle` either side
};

// A number of particles emitted at a time into the cycle.
struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 10;
};

// One key of a colour-over-life gradient (t from 0 at birth to 1 at death).
struct ColorKey {
    float t = 0;
    Color color = Color::White();
};

// One live particle.
struct Particle {
    Vec3 position;      // world
    Vec3 velocity;      // world units per second
    float age = 0;      // seconds
    float lifetime = 1; // seconds
    float size = 0.1f;  // diameter at birth, world units
    float spin = 0;     // a random angle (degrees), for sprites that turn
};

class ParticleSystem : public Component {
public:
    // ---- main
    Color startColor = Color::White();  // colour of new particles (times the gradient)
    float brightness = 1;               // colour scale; above 1 the sprites bloom
    float duration = 1;                 // one cycle, seconds
    bool looping = true;                // cycles again at its end
    bool prewarm = false;               // a looping system starts as if a cycle had run
    bool playOnAwake = false;           // plays as soon as it is created
    float lifetimeMin = 0.6f, lifetimeMax = 1.0f;  // seconds
    float speedMin = 0.5f, speedMax = 1.0f;        // world units per second
    float sizeMin = 0.08f, sizeMax = 0.14f;        // world units
    int maxParticles = 200;             // emission stops at this count
    uint32_t randomSeed = 0;            // 0: a fresh seed at every Play

    // ---- emission
    float rateOverTime = 10;            // particles per second while emitting
    std::vector<ParticleBurst> bursts;  // extra particles at times into each cycle

    // ---- shape
    ParticleShape shape = ParticleShape::Point;
    float shapeRadius = 0.2f;       // Circle and Ring
    float coneAngle = 25;           // Cone: degrees either side of local +z
    float tangentialSpeed = 0;      // Ring and Circle: speed along the rim (counter-clockwise)

    // ---- over life
    Vec3 gravity;                   // world units per second squared
    float drag = 0;                 // share of the speed lost per second
    std::vector<ColorKey> colorOverLife{{0, Color::White()}, {1, {1, 1, 1, 0}}};  // times startColor
    float sizeStart = 1, sizeEnd = 0.3f;  // size multipliers at birth and at death

    // ---- control
    // Starts emitting from the start of a cycle (again when playing); counts the play. With
    // children, the systems on the objects below start too (an effect of several parts).
    void Play(bool withChildren = true);
    // Stops emitting; live particles run out their lives.
    void Stop(bool withChildren = true);
    // Removes every live particle.
    void Clear(bool withChildren = true);
    // Emits `count` particles now, whether or not it plays.
    void Emit(int count);
    // Advances the particles and the emission by `dt` seconds (what the update does).
    void Simulate(float dt);

    // ---- reads
    bool IsPlaying() const { return emitting_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return emitting_ || !particles_.empty(); }
    const std::vector<Particle>& Particles() const { return particles_; }
    size_t ParticleCount() const { return particles_.size(); }
    // Colour of a particle now (start colour x gradient x brightness).
    Color ColorOf(const Particle& p) const;
    // Diameter of a particle now.
    float SizeOf(const Particle& p) const;
    // Times Play and Clear were called.
    int PlayCount() const { return plays_; }
    int ClearCount() const { return clears_; }

protected:
    void Awake() override;
    void Update() override;

private:
    // The systems on the objects below this one (not this one).
    std::vector<ParticleSystem*> Children() const;
    float Random01();
    void EmitOne();
    void RunEmission(float from, float to);

    std::vector<Particle> particles_;
    bool emitting_ = false;
    float cycleTime_ = 0;   // seconds into the current cycle
    float rateCarry_ = 0;   // fraction of a particle owed by the rate
    std::mt19937 rng_{1};
    int plays_ = 0;
    int clears_ = 0;
};

} // namespace engine

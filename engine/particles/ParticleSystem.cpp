// ParticleSystem.cpp: emission and a plain Euler simulation.
#include "engine/particles/ParticleSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kTau = 6.28318530717958647f;

// Seeds for plays without a fixed seed: different every time, in every run.
uint32_t FreshSeed() {
    // Seeded from the random device once, on the first call; later calls only draw the next number
    // from it.
    static std::mt19937 source{std::random_device{}()};
    return source();
}

} // namespace

// ---------------------------------------------------------------- control

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

std::vector<ParticleSystem*> ParticleSystem::Children() const {
    std::vector<ParticleSystem*> out;
    // The search can return this system as well, so it is filtered out; otherwise Play, Stop and
    // Clear would act on it twice.
    for (ParticleSystem* p : Owner().GetComponentsInChildren<ParticleSystem>(true))
        if (p != this) out.push_back(p);
    return out;
}

void ParticleSystem::Stop(bool withChildren) {
    emitting_ = false;
    // Passing false keeps each child from gathering a list of its own and passing the call on
    // again.
    if (withChildren)
        for (ParticleSystem* c : Children()) c->Stop(false);
}

void ParticleSystem::Play(bool withChildren) {
    if (withChildren)
        for (ParticleSystem* c : Children()) c->Play(false);
    ++plays_;
    // A randomSeed of 0 stands for "none set". Live particles are left alone by Play; only Clear
    // removes them at once.
    rng_.seed(randomSeed ? randomSeed : FreshSeed());
    emitting_ = true;
    cycleTime_ = 0;
    rateCarry_ = 0;
    if (prewarm && looping && duration > 0) {
        // As if a whole cycle had run: simulated in small steps, then the cycle starts over.
        constexpr int kSteps = 30;
        // Needs emitting_ and the zeroed cycle time set above, or the steps would emit nothing.
        // With a duration of 1.5 each step is 0.05 s.
        for (int i = 0; i < kSteps; ++i) Simulate(duration / kSteps);
        cycleTime_ = 0;
    }
}

void ParticleSystem::Clear(bool withChildren) {
    ++clears_;
    particles_.clear();
    if (withChildren)
        for (ParticleSystem* c : Children()) c->Clear(false);
}

void ParticleSystem::Emit(int count) {
    // Particles beyond maxParticles are dropped, not queued for later, and a count of zero or less
    // does nothing.
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) EmitOne();
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

// ---------------------------------------------------------------- simulation

float ParticleSystem::Random01() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_); }

void ParticleSystem::EmitOne() {
    const Transform& t = Owner().GetTransform();
    const Quat rot = t.Rotation();
    auto lerp = [this](float a, float b) { return a + (b - a) * Random01(); };
    Vec3 offset, dir;
    // Drawn for every shape, even the cone that does not use it. With a fixed seed the order of
    // the draws decides the whole effect, so moving or adding one changes how it looks.
    const float angle = Random01() * kTau;
    const Vec3 radial{std::cos(angle), std::sin(angle), 0};
    switch (shape) {
    case ParticleShape::Point: dir = radial; break;
    case ParticleShape::Circle:
        // The square root spreads the particles evenly over the area: a draw of 0.25 lands at half
        // the radius, and the inner half holds a quarter of the disc. Without it they would crowd
        // the centre.
        offset = radial * (shapeRadius * std::sqrt(Random01()));
        dir = radial;
        break;
    case ParticleShape::Ring:
        offset = radial * shapeRadius;
        dir = radial;
        break;
    case ParticleShape::Cone: {
        // Maps a draw from 0..1 to -coneAngle..+coneAngle and then to radians; with 25 degrees,
        // 0.5 flies straight along +z.
        const float a = (Random01() * 2 - 1) * coneAngle * kTau / 360.0f;
        dir = {std::sin(a), 0, std::cos(a)};
        break;
    }
    }
    Particle p;
    // Offset and velocity are turned into world space once, here, so later moves of the object do
    // not affect the particle.
    p.position = t.Position() + rot * offset;
    p.velocity = rot * (dir * lerp(speedMin, speedMax));
    if (tangentialSpeed != 0 && shape != ParticleShape::Cone)
        p.velocity = p.velocity + rot * (Vec3{-radial.y, radial.x, 0} * tangentialSpeed);
    // The lower bound keeps ColorOf and SizeOf from dividing by a zero lifetime.
    p.lifetime = std::max(lerp(lifetimeMin, lifetimeMax), 1e-3f);
    p.size = lerp(sizeMin, sizeMax);
    p.spin = Random01() * 360;
    particles_.push_back(p);
}

void ParticleSystem::RunEmission(float from, float to) {
    // The range includes its start but not its end, so a burst on the border of two steps fires
    // once, and one at exactly the cycle's end does not fire.
    for (const ParticleBurst& b : bursts)
        if (b.time >= from && b.time < to) Emit(b.count);
    rateCarry_ += std::max(rateOverTime, 0.0f) * (to - from);
    // Only whole particles are emitted and the rest is carried over: at 10 per second and 0.016 s
    // steps, the seventh step reaches 1.12, emits one and keeps 0.12.
    const int n = int(rateCarry_);
    rateCarry_ -= float(n);
    Emit(n);
}

void ParticleSystem::Simulate(float dt) {
    // Written as !(dt > 0) so that NaN is turned away too. An infinite step would never use up the
    // loop below.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    // Held at zero so that strong drag stops a particle rather than reversing it: drag 2 keeps 0.8
    // of the speed over 0.1 s and none over 1 s.
    const float keep = std::max(0.0f, 1 - drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position = p.position + p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (!emitting_) return;
    // A zero duration would make steps of no length, and the loop would not end.
    const float cycle = std::max(duration, 1e-3f);
    float left = dt;
    // A step may cross the end of a cycle: the rest of it belongs to the next one.
    while (left > 0 && emitting_) {
        // With a cycle of 1 s, 0.9 s already gone and dt 0.3, this runs 0.1 s to the end and then
        // 0.2 s of the next cycle.
        const float step = std::min(left, cycle - cycleTime_);
        RunEmission(cycleTime_, cycleTime_ + step);
        cycleTime_ += step;
        left -= step;
        if (cycleTime_ >= cycle) {
            if (looping) cycleTime_ = 0;
            else emitting_ = false;
        }
    }
}

// ---------------------------------------------------------------- reads

Color ParticleSystem::ColorOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    Color g = Color::White();
    if (!colorOverLife.empty()) {
        // Expects keys in rising order of t. Before the first key its colour holds, and after the
        // last one that key's colour stays.
        g = colorOverLife.front().color;
        for (size_t i = 0; i + 1 < colorOverLife.size(); ++i) {
            const ColorKey& a = colorOverLife[i];
            const ColorKey& b = colorOverLife[i + 1];
            if (t >= a.t && t <= b.t) {
                // Two keys at the same t make a hard change of colour; the test avoids dividing by
                // zero there.
                g = b.t > a.t ? Lerp(a.color, b.color, (t - a.t) / (b.t - a.t)) : b.color;
                break;
            }
            if (t > b.t) g = b.color;
        }
    }
    const Color c = startColor * g;
    // Brightness leaves alpha alone, and only alpha is clamped, so the colour channels may go
    // above 1.
    return {c.r * brightness, c.g * brightness, c.b * brightness, std::clamp(c.a, 0.0f, 1.0f)};
}

float ParticleSystem::SizeOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // A size of 0.1 with multipliers 1 and 0.3 is 0.065 halfway through life.
    return p.size * (sizeStart + (sizeEnd - sizeStart) * t);
}

} // namespace engine

// ParticleSystem: emission by rate and bursts, cycles, lifetimes and removal, colour and size
// over life, prewarm, stop and clear, children, seeds, the count cap, shapes and placement.
#include "engine/particles/ParticleSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace engine;

namespace {

// GoogleTest constructs a new fixture for each test, so each one runs with its own Engine. Most
// tests step a system by calling Simulate directly, which keeps the elapsed time exact; the last
// one goes through the engine's frames.
class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        EngineConfig cfg;
        cfg.clock = std::make_shared<ManualClock>();
        cfg.fixedDelta = 1.0 / 60.0;
        engine_ = std::make_unique<Engine>(cfg);
    }
    ParticleSystem& Make(const char* name = "fx") {
        ParticleSystem& ps = SceneObject::Create(name).AddComponent<ParticleSystem>();
        // A nonzero seed repeats the same pattern on every Play, while the seed test below sets 0
        // to get fresh ones.
        ps.randomSeed = 7;
        return ps;
    }
    std::unique_ptr<Engine> engine_;
};

TEST_F(Particles, RateEmitsThatManyPerSecondWhilePlaying) {
    ParticleSystem& ps = Make();
    ps.rateOverTime = 30;
    // Equal bounds take the randomness out of the lifetime, and 10 s outlasts the test, so the
    // count equals the number emitted.
    ps.lifetimeMin = ps.lifetimeMax = 10;
    EXPECT_EQ(ps.ParticleCount(), 0u);
    ps.Simulate(0.5f);
    EXPECT_EQ(ps.ParticleCount(), 0u);  // not playing: nothing
    ps.Play();
    // Each step is worth half a particle (30 / 60), so the fraction has to carry over between
    // steps or nothing would ever be emitted.
    for (int i = 0; i < 60; ++i) ps.Simulate(1.0f / 60);
    EXPECT_NEAR(double(ps.ParticleCount()), 30.0, 1.0);
    ps.Stop();
    ps.Simulate(1);
    EXPECT_NEAR(double(ps.ParticleCount()), 30.0, 1.0);  // stopped: no new ones, the live ones stay
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsAlive());
}

TEST_F(Particles, BurstsEveryCycleOfALoopAndOnceForAOneShot) {
    ParticleSystem& loop = Make();
    loop.rateOverTime = 0;
    loop.bursts = {{0, 5}, {0.5f, 3}};
    loop.lifetimeMin = loop.lifetimeMax = 10;
    loop.Play();
    loop.Simulate(0.25f);
    EXPECT_EQ(loop.ParticleCount(), 5u);
    loop.Simulate(0.5f);
    EXPECT_EQ(loop.ParticleCount(), 8u);
    // Now at 1.25 s: the burst at 0 has fired again (8 + 5 = 13), but the second cycle's burst at
    // 0.5 is not due yet.
    loop.Simulate(0.5f);  // into the second cycle
    EXPECT_EQ(loop.ParticleCount(), 13u);

    ParticleSystem& once = Make("once");
    once.looping = false;
    once.rateOverTime = 0;
    once.bursts = {{0, 6}};
    once.lifetimeMin = once.lifetimeMax = 10;
    once.Play();
    // Five steps of 0.4 s reach 2 s, past the end of the cycle, and the burst must not repeat
    // there.
    for (int i = 0; i < 5; ++i) once.Simulate(0.4f);
    EXPECT_EQ(once.ParticleCount(), 6u);
    EXPECT_FALSE(once.IsPlaying());  // one cycle, then done
}

TEST_F(Particles, ParticlesDieAtTheEndOfTheirLife) {
    ParticleSystem& ps = Make();
    ps.rateOverTime = 0;
    ps.lifetimeMin = ps.lifetimeMax = 0.5f;
    // Emit works without Play, and Simulate still ages the particles of a system that is not
    // playing.
    ps.Emit(4);
    ps.Simulate(0.4f);
    EXPECT_EQ(ps.ParticleCount(), 4u);
    ps.Simulate(0.2f);
    EXPECT_EQ(ps.ParticleCount(), 0u);
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(Particles, ColourAndSizeFollowTheirLife) {
    ParticleSystem& ps = Make();
    ps.startColor = {1, 0.5f, 0, 1};
    ps.brightness = 2;
    // Keys are blended linearly over the fraction of life lived. At 0.75 the colour is midway
    // between the last two keys: alpha 0.25, and red 0.5 x start 1 x brightness 2 = 1. Brightness
    // scales the colour but not alpha, which is 0.5 at half life.
    ps.colorOverLife = {{0, {1, 1, 1, 1}}, {0.5f, {1, 1, 1, 0.5f}}, {1, {0, 0, 0, 0}}};
    ps.sizeMin = ps.sizeMax = 0.2f;
    ps.sizeStart = 1;
    ps.sizeEnd = 0;
    ps.lifetimeMin = ps.lifetimeMax = 1;
    ps.Emit(1);
    const Particle& p = ps.Particles().front();
    EXPECT_FLOAT_EQ(ps.ColorOf(p).r, 2);  // start colour x brightness
    EXPECT_FLOAT_EQ(ps.ColorOf(p).g, 1);
    EXPECT_FLOAT_EQ(ps.SizeOf(p), 0.2f);
    ps.Simulate(0.5f);
    // Fetched again after the step, so the check does not depend on the earlier reference
    // surviving Simulate.
    const Particle& q = ps.Particles().front();
    EXPECT_NEAR(ps.ColorOf(q).a, 0.5f, 1e-5f);
    EXPECT_NEAR(ps.SizeOf(q), 0.1f, 1e-5f);
    ps.Simulate(0.25f);
    EXPECT_NEAR(ps.ColorOf(ps.Particles().front()).a, 0.25f, 1e-5f);
    EXPECT_NEAR(ps.ColorOf(ps.Particles().front()).r, 1.0f, 1e-5f);  // halfway to black, x 2
}

TEST_F(Particles, PrewarmStartsAsIfACycleHadRun) {
    ParticleSystem& cold = Make("cold");
    ParticleSystem& warm = Make("warm");
    for (ParticleSystem* ps : {&cold, &warm}) {
        ps->rateOverTime = 20;
        ps->lifetimeMin = ps->lifetimeMax = 5;
    }
    warm.prewarm = true;
    cold.Play();
    warm.Play();
    EXPECT_EQ(cold.ParticleCount(), 0u);
    // One cycle's worth at 20 per second; the 5 s lifetime keeps the earliest of them alive.
    EXPECT_NEAR(double(warm.ParticleCount()), 20.0, 1.0);
}

TEST_F(Particles, ClearRemovesAndChildrenFollowTheParent) {
    ParticleSystem& root = Make("root");
    SceneObject& child = SceneObject::Create("child", &root.Owner());
    ParticleSystem& part = child.AddComponent<ParticleSystem>();
    root.Play();
    EXPECT_TRUE(part.IsPlaying());
    EXPECT_EQ(part.PlayCount(), 1);
    part.Emit(3);
    root.Clear();
    EXPECT_EQ(part.ParticleCount(), 0u);
    EXPECT_EQ(part.ClearCount(), 1);
    root.Stop();
    EXPECT_FALSE(part.IsPlaying());
    // The child was stopped just above, so a Play that still reached it would show.
    root.Play(false);  // only itself
    EXPECT_FALSE(part.IsPlaying());
}

TEST_F(Particles, EveryPlayDrawsAFreshPatternUnlessTheSeedIsFixed) {
    // Called twice on one system with no Stop between, so a fixed seed must restart the random
    // sequence even when the system is already playing. The newest particle is read from the back,
    // as earlier ones may still be alive.
    auto first = [](ParticleSystem& ps) {
        ps.Play();
        ps.Emit(1);
        return ps.Particles().back().velocity;
    };
    ParticleSystem& fresh = Make();
    fresh.randomSeed = 0;
    const Vec3 a = first(fresh), b = first(fresh);
    EXPECT_FALSE(a == b);
    ParticleSystem& fixed = Make("fixed");
    const Vec3 c = first(fixed), d = first(fixed);
    EXPECT_TRUE(c == d);
}

TEST_F(Particles, CountIsCapped) {
    ParticleSystem& ps = Make();
    ps.maxParticles = 10;
    ps.lifetimeMin = ps.lifetimeMax = 100;
    ps.Emit(50);
    EXPECT_EQ(ps.ParticleCount(), 10u);
}

TEST_F(Particles, ShapesAndPlacementInTheWorld) {
    ParticleSystem& ring = Make();
    ring.Owner().GetTransform().SetPosition({2, 3, 0});
    ring.shape = ParticleShape::Ring;
    ring.shapeRadius = 0.5f;
    ring.speedMin = ring.speedMax = 1;
    ring.Emit(20);
    for (const Particle& p : ring.Particles()) {
        const Vec3 off = p.position - Vec3{2, 3, 0};
        EXPECT_NEAR(std::hypot(off.x, off.y), 0.5f, 1e-4f);
        // off is 0.5 long, so off * 2 is the unit outward direction. At speed 1 the dot reaches 1
        // only when the velocity points straight along it.
        EXPECT_NEAR(Dot(p.velocity, off * 2.0f), 1, 1e-4f);  // outward at unit speed
    }
    // A cone looks along the object's local +z: turned to face +x on the plane, sparks fly
    // within the cone's angle of +x and stay on the plane.
    ParticleSystem& cone = Make("cone");
    cone.shape = ParticleShape::Cone;
    cone.coneAngle = 30;
    cone.speedMin = cone.speedMax = 2;
    cone.Owner().GetTransform().SetRotation(Quat::LookRotation({1, 0, 0}, {0, 0, -1}));
    cone.Emit(40);
    for (const Particle& p : cone.Particles()) {
        EXPECT_NEAR(p.velocity.z, 0, 1e-4f);
        // Dividing by the speed of 2 gives the cosine of the angle to +x, which must be at least
        // cos 30, about 0.866. coneAngle therefore bounds the deviation to either side of the
        // axis, not the full width.
        EXPECT_GE(p.velocity.x / 2, std::cos(30 * 3.14159265f / 180) - 1e-4f);
    }
    // Particles stay where they were emitted when the object moves.
    const Vec3 before = ring.Particles().front().position;
    ring.Owner().GetTransform().SetPosition({-5, 0, 0});
    ring.speedMin = ring.speedMax = 0;
    ring.Simulate(0.001f);
    // At speed 1 a step of 0.001 s drifts a particle by at most 0.001, within the tolerance,
    // whereas following the object would shift it by 7.
    EXPECT_NEAR(ring.Particles().front().position.x, before.x, 0.01f);
}

TEST_F(Particles, GravityAndDragMoveThemAndABadStepIsIgnored) {
    ParticleSystem& ps = Make();
    ps.speedMin = ps.speedMax = 0;
    ps.gravity = {0, -2, 0};
    ps.lifetimeMin = ps.lifetimeMax = 10;
    ps.Emit(1);
    ps.Simulate(0.5f);
    EXPECT_NEAR(ps.Particles().front().velocity.y, -1, 1e-5f);
    // NaN fails every ordered comparison, so a test for negative steps alone would let it through
    // and spoil velocity and age.
    ps.Simulate(std::numeric_limits<float>::quiet_NaN());
    ps.Simulate(-1);
    EXPECT_NEAR(ps.Particles().front().velocity.y, -1, 1e-5f);
    EXPECT_NEAR(ps.Particles().front().age, 0.5f, 1e-5f);
    ps.drag = 1;
    ps.gravity = {};
    ps.Simulate(0.5f);
    // Drag takes off a linear share per step: -1 x (1 - 1 x 0.5) = -0.5. Exponential decay would
    // give about -0.607 and fail. Gravity is zeroed first so that drag acts alone.
    EXPECT_NEAR(ps.Particles().front().velocity.y, -0.5f, 1e-5f);
}

TEST_F(Particles, TheUpdateSimulatesWithTheFrameTime) {
    ParticleSystem& ps = Make();
    ps.rateOverTime = 60;
    ps.lifetimeMin = ps.lifetimeMax = 10;
    ps.Play();
    engine_->RunFrames(30);
    // 30 particles at 60 per second correspond to half a second, which is 30 frames of 1/60 s.
    EXPECT_NEAR(double(ps.ParticleCount()), 30.0, 2.0);
}

} // namespace

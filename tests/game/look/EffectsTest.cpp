// The pieces' particle effects and feedback: a lit star and a completing orb emit particles
// (and they show in the frame), portals get their colour effect, sparks come from the look's
// template, the contact haptic, and a screen shake that starts afresh each time.
#include "game/look/LevelView.h"

#include "game/board/Config.h"
#include "game/board/GameView.h"
#include "game/board/LightAffectors.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"
#include "game/look/EffectPresets.h"
#include "game/look/Orb.h"
#include "game/look/SolvaneShakeEffects.h"
#include "game/look/Star.h"
#include "tests/game/look/LookTestSupport.h"

#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Solvane::test {
namespace {

// ---------------------------------------------------------------------------------------------
// In the frame
// ---------------------------------------------------------------------------------------------

class EffectFrame : public ::testing::Test {
protected:
    // If no offscreen renderer can be made, the fatal assertion leaves this function early, so
    // `view_` stays null and the test body is skipped. TearDown still runs and copes with that,
    // because resetting an empty pointer does nothing.
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::RenderPipeline::Reset();
        ResetGameConf();
        auto made = engine::Renderer::CreateOffscreen(360, 640, {engine::RenderBackendKind::OpenGL});
        ASSERT_TRUE(made.renderer) << made.error;
        renderer_ = std::move(made.renderer);
        view_ = std::make_unique<LevelView>(DefaultTemplatesFolder());
        cam_ = LevelCamera(renderer_->TargetSize());
    }
    void TearDown() override {
        view_.reset();
        ResetGameConf();
        engine::Log::SetEchoToStderr(true);
    }
    engine::World& World() { return view_->GetEngine().GetWorld(); }
    // Draws without stepping the board, so two pictures with only a `Clear()` between them differ
    // by the cleared particles alone.
    engine::Image Draw() {
        view_->Render(*renderer_);
        return renderer_->ReadPixels();
    }
    // Pixels that differ between two frames in the ring r0..r1 (world units) around `centre`,
    // leaving out a band of half-width `band` around the horizontal line through it (the beam).
    int RingDifference(const engine::Image& a, const engine::Image& b, engine::Vec3 centre, float r0, float r1,
                       float band) {
        // The projection is dereferenced unchecked, so `centre` must be a point the camera can
        // project.
        const engine::Vec2 c = cam_.WorldToScreen(centre, renderer_->TargetSize())->pixel;
        const float ppu = LevelPixelsPerUnit(renderer_->TargetSize());
        int n = 0;
        // Walks the square around the ring in pixel offsets from the centre. Nothing here clips to
        // the image, so the whole ring has to lie inside the frame.
        for (int y = int(-r1 * ppu); y <= int(r1 * ppu); ++y)
            for (int x = int(-r1 * ppu); x <= int(r1 * ppu); ++x) {
                const float r = std::hypot(float(x), float(y)) / ppu;
                // With 40 pixels per unit, a ring of 0.35 to 1.3 and a band of 0.2, the offset (0,
                // 30) lies at 0.75 and counts, while (30, 0) is on the beam's line and is dropped.
                // A band of 0 drops no row, since no distance is below zero.
                if (r < r0 || r > r1 || std::fabs(float(y)) / ppu < band) continue;
                n += a.At(int(c.x) + x, int(c.y) + y) == b.At(int(c.x) + x, int(c.y) + y) ? 0 : 1;
            }
        return n;
    }

    std::unique_ptr<engine::Renderer> renderer_;
    std::unique_ptr<LevelView> view_;
    engine::Camera cam_;
};

TEST_F(EffectFrame, ALitStarBurstsIntoParticles) {
    // An angle of 270 aims the source to the right, so from x = -3 its beam runs along y = 0 into
    // the star. That is the line the band later leaves out.
    view_->Load(LevelJson({{"light_source", -3, 0, 270, 0, 0, 1}, {"star", 0, 0}}));
    view_->Step(6);
    Star& star = *World().FindObjectsOfType<Star>().front();
    ASSERT_TRUE(star.State());
    ParticleEffect& fx = *star.StarOnEffect;
    // One play after six frames: the burst starts on lighting up and is not restarted while the
    // star stays lit.
    EXPECT_EQ(fx.PlayCount(), 1);
    EXPECT_GT(fx.ParticleCount(), 10u);
    const engine::Image sparkling = Draw();
    // Only the particles go; the star is still lit in the second picture, so its own glow cancels
    // out of the comparison.
    fx.Clear();
    const engine::Image plain = Draw();
    // Around the star, off the beam: the burst's sprites.
    EXPECT_GT(RingDifference(sparkling, plain, {0, 0, 0}, 0.35f, 1.3f, 0.2f), 30);
}

TEST_F(EffectFrame, ACompletingOrbBurstsIntoParticles) {
    view_->Load(LevelJson({{"light_source", -3, 0, 270, 0, 0, 5}, {"orb", 0, 0, 0, 0, 0, 5}}));
    Orb& orb = *World().FindObjectsOfType<Orb>().front();
    int frames = 0;
    // The limit turns an orb that never fills into a failed assertion below instead of an endless
    // loop.
    while (!orb.Collector()->IsComplete() && frames < 600) {
        view_->Step(1);
        ++frames;
    }
    ASSERT_TRUE(orb.Collector()->IsComplete());
    ParticleEffect& burst = *orb.OrbCompleteEffect;
    EXPECT_EQ(burst.PlayCount(), 1);
    // The burst is counted in the frame of completion, then given eight frames to spread into the
    // ring measured below, which starts 0.6 from the centre.
    view_->Step(8);
    EXPECT_GT(burst.ParticleCount(), 20u);
    const engine::Image bursting = Draw();
    burst.Clear();
    const engine::Image plain = Draw();
    EXPECT_GT(RingDifference(bursting, plain, {0, 0, 0}, 0.6f, 1.6f, 0.2f), 40);
    // The full orb's own sparkles go on.
    EXPECT_TRUE(orb.Effects->Done->IsPlaying());
}

TEST_F(EffectFrame, SparksShowWhereABeamStrikesAWall) {
    view_->Load(LevelJson({{"light_source", -3, 0, 270, 0, 0, 0}, {"wall", 1, 0, 0, 0.4f, 3}}));
    view_->Step(6);
    LightSource& ls = *World().FindObjectsOfType<LightSource>().front();
    // One beam striking one wall keeps one spark effect.
    ASSERT_EQ(ls.goPeMap.size(), 1u);
    engine::SceneObject* fx = ls.goPeMap.begin()->second.Get();
    ASSERT_NE(fx, nullptr);
    auto* sparks = fx->GetComponent<ParticleEffect>();
    ASSERT_NE(sparks, nullptr);
    // Checked before the loop, which would pass without testing anything if there were no
    // particles.
    EXPECT_GT(sparks->ParticleCount(), 0u);
    for (const engine::Particle& p : sparks->Particles()) EXPECT_LT(p.velocity.x, 0);  // thrown back off the face
    const engine::Image with = Draw();
    sparks->Clear();
    sparks->Stop();
    const engine::Image without = Draw();
    // The wall is 0.4 wide and centred at x = 1, so its lit face is at 1 - 0.2 = 0.8, the centre
    // used here. The band is 0 because the sparks sit on the beam's own line.
    EXPECT_GT(RingDifference(with, without, {0.8f, 0, 0}, 0.05f, 0.6f, 0.0f), 5);
}

// ---------------------------------------------------------------------------------------------
// Pieces
// ---------------------------------------------------------------------------------------------

using EffectPieces = LookFixture;

TEST_F(EffectPieces, PortalsGetFiveColourEffectsAndShowTheirOwn) {
    auto pieces = Build({{"portal_a", -1, 0}, {"portal_b", 1, 0}});
    Portal& p = *pieces[0]->GetComponentInChildren<Portal>(true);
    // Blue is third in the array below, hence the check for index 2.
    p.Color = PortalColor::Blue;
    DressBoard(*root_);
    Step(3);
    engine::SceneObject* fx[] = {p.GoldVFX.Get(), p.PurpleVFX.Get(), p.BlueVFX.Get(), p.GreenVFX.Get(), p.RedVFX.Get()};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(fx[i], nullptr) << i;
        EXPECT_EQ(fx[i]->ActiveInHierarchy(), i == 2) << i;
    }
    EXPECT_GT(fx[2]->GetComponent<ParticleEffect>()->ParticleCount(), 0u);
    EXPECT_EQ(fx[1]->GetComponent<ParticleEffect>()->ParticleCount(), 0u);  // inactive: not simulated
    DressBoard(*root_);  // idempotent: no second set
    // A second set would have put a new object in this field, so the same pointer proves the first
    // was kept.
    EXPECT_EQ(p.BlueVFX.Get(), fx[2]);
}

TEST_F(EffectPieces, TheLookInstallsTheSparkTemplate) {
    auto pieces = Build({{"light_source", 0, 0, 270}, {"pin", 2, 0}});
    DressBoard(*root_);
    Step(3);
    LightSource& ls = *pieces[0]->GetComponentInChildren<LightSource>(true);
    ASSERT_EQ(ls.goPeMap.size(), 1u);
    EXPECT_TRUE(ls.goPeMap.begin()->second->GetComponent<ParticleEffect>()->IsPlaying());
}

TEST_F(EffectPieces, ContactHapticNeedsContactAndIsHeavyForOrbsWhenTheTypeNamesThem) {
    struct Case { const char* type; const char* target; std::vector<engine::HapticKind> kinds; };
    // The type must contain "contact" for anything to be felt; "orb" in it only raises the
    // strength, and only on an orb. An empty list means no haptic at all.
    const Case cases[] = {
        {"contact", "wall", {engine::HapticKind::Light}},
        {"contact_orb", "orb", {engine::HapticKind::Heavy}},
        {"contact", "orb", {engine::HapticKind::Light}},
        {"orb", "wall", {}},
        {"", "orb", {}},
    };
    for (const Case& c : cases) {
        for (engine::SceneObject* child : root_->Children()) engine::Destroy(child);
        // The old board gets its last frame before the recorded calls are reset, so nothing it
        // triggers counts for the next case.
        Step();
        engine::Haptics::Reset();
        hapticNow_ += 10;  // past the rate limit
        GameConf().haptic_type = std::string(c.type);
        Build({{"light_source", 0, 0, 270, 0, 0, 0}, {c.target, 3, 0, 0, 0, 0, 0}});
        DressBoard(*root_);
        Step(4);
        std::vector<engine::HapticKind> got;
        for (const engine::HapticCall& h : engine::Haptics::Calls())
            if (h.kind != engine::HapticKind::Success) got.push_back(h.kind);  // an orb's own completion
        // The whole list is compared, so a single expected kind also means that contact lasting
        // several frames gives one haptic, not one per frame.
        EXPECT_EQ(got, c.kinds) << c.type << " on " << c.target;
    }
}

TEST_F(EffectPieces, EachShakeIsFreshAndStopsTheOneBefore) {
    ShakeFeedback shake;
    shake.duration = 0.5f;
    shake.Play();
    const uint32_t first = shake.lastSeed;
    Step(5);
    ASSERT_TRUE(shake.IsShaking());
    // Compared with itself later rather than with 1, so other running tweens do not matter.
    const int running = engine::TweenManager::Instance().ActiveCount();
    shake.Play();
    EXPECT_NE(shake.lastSeed, first);
    EXPECT_EQ(engine::TweenManager::Instance().ActiveCount(), running);  // replaced, not added
    Step(10);
    EXPECT_FALSE(SolvaneShakeEffects::CameraOffset() == engine::Vec3{});  // the camera moves
    // With the ten before, this makes 50 frames since the second play, about 0.83 seconds, well
    // past the duration of 0.5.
    Step(40);
    EXPECT_FALSE(shake.IsShaking());
    EXPECT_TRUE(SolvaneShakeEffects::CameraOffset() == engine::Vec3{});  // and comes to rest
    // A seed set by hand is used as it is, which makes a shake repeatable; the plays above left it
    // unset and got differing ones.
    shake.seed = 42;
    shake.Play();
    EXPECT_EQ(shake.lastSeed, 42u);
}

} // namespace
} // namespace Solvane::test

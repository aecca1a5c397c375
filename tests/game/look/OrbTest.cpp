// Orb: the frame counters the win test reads, the hum's volume and pitch, and completion with
// its effect, sound, haptic and event; the end screen silences the sound and haptic only.
#include "game/board/Config.h"
#include "game/board/GameView.h"
#include "game/board/LightCollector.h"
#include "game/look/LookComponents.h"
#include "game/look/Orb.h"
#include "game/look/ParticleEffect.h"
#include "game/look/SolvaneShakeEffects.h"
#include "tests/game/look/LookTestSupport.h"

#include "engine/platform/Haptics.h"

#include <gtest/gtest.h>

namespace Solvane::test {
namespace {

// Drives orbs through whole frames and checks what they leave behind against the energy their
// collector holds. MakeOrb fills in the collector before it adds the Orb, then a test changes
// energy, settings or the game view and calls Step, because the checks read the outcome of a
// frame. OrbFull, the game view and the haptic log are static, so the base fixture clears them
// before and after a test.
class OrbFixture : public LookFixture {
protected:
    // An orb whose collector keeps its energy (no decay) and grows at `rate` per second.
    Orb& MakeOrb(float energy, float rate = 0) {
        engine::SceneObject& o = engine::SceneObject::Create("Orb", root_);
        auto& lc = o.AddComponent<LightCollector>();
        lc.ColorIDField = 0;
        lc.EnergyDecayRatePerSecond = 0;
        lc.CumulativeEnergy = energy;
        lc.EnergyGrowthRatePerSecond = rate;
        return o.AddComponent<Orb>();
    }
};

TEST_F(OrbFixture, CountersAndWinCondition) {
    Orb& a = MakeOrb(2);
    Orb& b = MakeOrb(1);
    Step();
    EXPECT_EQ(Orb::TotalOrbs, 2);
    EXPECT_EQ(Orb::OrbsComplete, 1);
    // The energy is written straight into the collector, so b passes from unfinished to complete
    // between two frames without needing any growth.
    b.Collector()->CumulativeEnergy = 2;
    Step();
    EXPECT_EQ(Orb::TotalOrbs, 2);  // counted afresh each frame, not summed over frames
    EXPECT_EQ(Orb::OrbsComplete, 2);
    (void)a;
}

TEST_F(OrbFixture, NotInteractiveCountsNothingAndSilencesTheHum) {
    // At 60 frames per second the five frames add 0.6 * 5 / 60 = 0.05, so the orb is still rising
    // at about 0.25 and far from full when the view stops being interactive.
    Orb& a = MakeOrb(0.2f, 0.6f);  // filling
    Step(5);
    ASSERT_NE(a.Hum(), nullptr);
    EXPECT_GT(a.Hum()->Volume(), 0);
    GameView::IsInteractive = false;
    Step();
    EXPECT_EQ(Orb::TotalOrbs, 0);
    EXPECT_EQ(Orb::OrbsComplete, 0);
    EXPECT_EQ(a.Hum()->Volume(), 0);
}

TEST_F(OrbFixture, HumFollowsTheRatio) {
    struct Case { float ratio; LightCollectorState state; float volume, pitch; };
    // The expected pitch is 1 + 2 * ratio: 0.1 gives 1.2 and 0.6 gives 2.2. The volume is 2.5 *
    // ratio up to a ceiling of 0.5, so 0.2 already reaches it and 0.6 stays there. A pitch of -1
    // marks the silent rows, where the pitch is not checked.
    for (Case c : {Case{0.1f, LightCollectorState::Increasing, 0.25f, 1.2f}, Case{0.2f, LightCollectorState::Increasing, 0.5f, 1.4f},
                   Case{0.6f, LightCollectorState::Decreasing, 0.5f, 2.2f}, Case{1.0f, LightCollectorState::Complete, 0, -1},
                   Case{0, LightCollectorState::Empty, 0, -1}}) {
        Orb& o = MakeOrb(0);
        Step();
        // Hold the collector where the case puts it: its own step is switched off.
        LightCollector& lc = *o.Collector();
        lc.SetEnabled(false);
        lc.CumulativeEnergy = c.ratio * lc.GoalEnergy;
        lc.State = c.state;
        Step();
        EXPECT_NEAR(o.Hum()->Volume(), c.volume, 1e-5f) << "ratio " << c.ratio;
        if (c.pitch > 0) {
            EXPECT_NEAR(o.Hum()->Pitch(), c.pitch, 1e-5f) << "ratio " << c.ratio;
        }
        engine::Destroy(&o.Owner());
        Step();
    }
}

TEST_F(OrbFixture, CompletionPlaysEffectSoundHapticAndEvent) {
    std::vector<Orb*> full;
    // The lambda holds a reference to a local, which is gone once the test body ends; TearDown
    // clears OrbFull so that no later orb calls it.
    Orb::OrbFull.Subscribe([&](Orb* o) { full.push_back(o); });
    // One frame of growth adds 1/60, about 0.017, which takes 1.99 past 2. Completion therefore
    // happens while the orb is running, and the counts of one below show that the second frame
    // does not repeat it.
    Orb& o = MakeOrb(1.99f, 1);
    Step(2);
    ASSERT_EQ(o.Collector()->State, LightCollectorState::Complete);
    EXPECT_EQ(o.OrbCompleteEffect->PlayCount(), 1);
    EXPECT_TRUE(Playing("orb_complete"));
    ASSERT_EQ(engine::Haptics::Calls().size(), 1u);
    EXPECT_EQ(engine::Haptics::Calls()[0].kind, engine::HapticKind::Success);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0], &o);
}

TEST_F(OrbFixture, EndScreenKeepsEffectAndEventButNotSoundOrHaptic) {
    int full = 0;
    Orb::OrbFull.Subscribe([&](Orb*) { ++full; });
    GameView::WinLoseScreenVisible = true;
    Orb& o = MakeOrb(1.99f, 1);
    Step(2);
    EXPECT_EQ(o.OrbCompleteEffect->PlayCount(), 1);
    EXPECT_EQ(full, 1);
    EXPECT_FALSE(Playing("orb_complete"));
    EXPECT_TRUE(engine::Haptics::Calls().empty());
}

TEST_F(OrbFixture, HapticOnlyWhenTheSettingNamesOrbs) {
    struct Case { const char* type; size_t haptics; };
    for (Case c : {Case{"contact_orb", 1}, Case{"orbital", 1}, Case{"contact", 0}, Case{"", 0}}) {
        engine::Haptics::Reset();
        hapticNow_ += 10;  // past the rate limit
        GameConf().haptic_type = std::string(c.type);
        // Orbs of earlier rows stay on the board already full, so a new one is needed to complete
        // under this row's setting.
        MakeOrb(1.99f, 1);
        Step(2);
        EXPECT_EQ(engine::Haptics::Calls().size(), c.haptics) << c.type;
    }
}

TEST_F(OrbFixture, ShakePlaysOnEveryOrbWhenSwitchedOn) {
    auto& shake = engine::SceneObject::Create("Shake", root_).AddComponent<SolvaneShakeEffects>();
    // The shake component gets a frame of its own before an orb exists, so it is running when the
    // first one fills.
    Step();
    MakeOrb(1.99f, 1);
    Step(2);
    EXPECT_EQ(shake.AnyOrbFull.plays, 1);
    GameConf().vis_screen_shake = false;
    MakeOrb(1.99f, 1);
    Step(2);
    EXPECT_EQ(shake.AnyOrbFull.plays, 1);
}

TEST_F(OrbFixture, EffectsFollowTheFill) {
    Orb& o = MakeOrb(0.5f, 0.5f);
    Step(2);
    OrbEffects& fx = *o.Effects;
    EXPECT_TRUE(fx.Growing);
    EXPECT_TRUE(fx.InProgress->IsPlaying());
    EXPECT_TRUE(fx.InProgress->prewarm);
    EXPECT_FALSE(fx.Done->IsPlaying());
    EXPECT_GT(fx.Core->rateOverTime, 10);  // between the rates at 0 and 1
    EXPECT_LT(fx.Core->rateOverTime, 50);
    o.Collector()->CumulativeEnergy = 1.99f;
    o.Collector()->EnergyGrowthRatePerSecond = 1;
    Step(3);
    EXPECT_TRUE(fx.Done->IsPlaying());
    EXPECT_FALSE(fx.InProgress->IsPlaying());
    // Three frames of growth would carry 1.99 to 2.04, yet the rate is exactly its value for a
    // full orb, without overshoot.
    EXPECT_FLOAT_EQ(fx.Core->rateOverTime, 50);
}

} // namespace
} // namespace Solvane::test

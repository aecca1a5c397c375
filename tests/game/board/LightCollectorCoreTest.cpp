/*
 * Checks how a light collector turns beams into energy, states and events. A frame runs in a fixed
 * order: Clear drops the last frame's hits, HitByLight builds up a growth rate from the beams'
 * shares, and Update applies that rate or the decay to the energy and moves the state.
 * CollectorRig repeats this cycle for the tests that follow energy and events over time. The
 * colour rule tests call HitByLight on a bare core and read the rate directly.
 */
#include "game/board/LightCollectorCore.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Solvane;
using S = LightCollectorState;

namespace {

// 1/64 s frames keep the energy sums exact in binary.
constexpr float kDt = 1.0f / 64;

struct Beam { ColorID color; float share; };

// Steps a collector the way the tracer and the frame loop do, and records its events.
class CollectorRig {
public:
    // The handlers capture this and write to this rig's events, so a rig has to stay where it was
    // built.
    explicit CollectorRig(ColorID rule = ColorID::Red) : c(rule) {
        Record(c.OnIncreasing, "Increasing");
        Record(c.OnComplete, "Complete");
        Record(c.OnDecreasing, "Decreasing");
        Record(c.OnEmpty, "Empty");
        Record(c.OnColorsHitChanged, "ColorsHitChanged");
    }

    // One frame: reset, the beams, the update.
    void Frame(const std::vector<Beam>& beams, float dt = kDt) {
        // The number must be new each frame: Clear ignores a repeated one, and the old shares
        // would then add to the new.
        c.Clear(++frame);
        for (const Beam& b : beams) c.HitByLight(b.color, b.share);
        c.Update(dt);
    }
    void Frames(int count, const std::vector<Beam>& beams) {
        for (int i = 0; i < count; ++i) Frame(beams);
    }
    // Events since the last call, each with the state seen by its handler.
    std::vector<std::pair<std::string, S>> TakeEvents() { return std::exchange(events, {}); }

    LightCollectorCore c;
    int frame = 0;

private:
    void Record(engine::Event<>& e, std::string name) {
        // The name is captured by value because the parameter is gone when the event fires.
        // Reading State inside the handler shows whether an event came before or after the state
        // changed.
        e.Subscribe([this, name] { events.emplace_back(name, c.State); });
    }
    std::vector<std::pair<std::string, S>> events;
};

using Events = std::vector<std::pair<std::string, S>>;

} // namespace

// ---------------------------------------------------------------------------------------------
// Energy over frames
// ---------------------------------------------------------------------------------------------

TEST(LightCollectorCore, FillsInOneSecondAndEmptiesTwoSecondsAfterTheBeamIsGone) {
    CollectorRig rig;
    const std::vector<Beam> red{{ColorID::Red, 1}};

    // A full share grows by 1 * 2 (IntensityToEnergyRate) * 1/64 = 1/32 in one frame.
    rig.Frame(red);
    EXPECT_FLOAT_EQ(rig.c.CumulativeEnergy, 2 * kDt);
    EXPECT_EQ(rig.c.State, S::Increasing);
    EXPECT_EQ(rig.TakeEvents(), (Events{{"Increasing", S::Increasing}}));

    rig.Frames(31, red);  // half a second
    EXPECT_FLOAT_EQ(rig.c.CumulativeEnergy, 1.0f);
    EXPECT_FLOAT_EQ(rig.c.CompleteRatio(), 0.5f);
    // 63 lit frames give 63/32 = 1.96875, one frame short of the goal of 2.
    rig.Frames(31, red);
    EXPECT_FALSE(rig.c.IsComplete());
    EXPECT_TRUE(rig.TakeEvents().empty());
    rig.Frame(red);  // frame 64: one second
    EXPECT_FLOAT_EQ(rig.c.CumulativeEnergy, 2.0f);
    EXPECT_TRUE(rig.c.IsComplete());
    EXPECT_EQ(rig.TakeEvents(), (Events{{"Complete", S::Complete}}));

    // Lit and complete: exactly the goal, nothing raised.
    rig.Frames(10, red);
    // Compared exactly, since the energy is clamped to the goal and must not drift while lit.
    EXPECT_EQ(rig.c.CumulativeEnergy, 2.0f);
    EXPECT_TRUE(rig.TakeEvents().empty());

    // Decay takes 1 per second, or 1/64 a frame, so emptying from 2 needs 128 dark frames, twice
    // as long as the 64 that filled it.
    rig.Frame({});
    EXPECT_FLOAT_EQ(rig.c.CumulativeEnergy, 2 - kDt);
    EXPECT_EQ(rig.TakeEvents(), (Events{{"Decreasing", S::Decreasing}}));
    rig.Frames(63, {});
    EXPECT_FLOAT_EQ(rig.c.CumulativeEnergy, 1.0f);
    // After 127 dark frames 1/64 is left, so the collector is still Decreasing.
    rig.Frames(63, {});
    EXPECT_EQ(rig.c.State, S::Decreasing);
    EXPECT_TRUE(rig.TakeEvents().empty());
    rig.Frame({});  // two seconds after the beam left
    EXPECT_EQ(rig.c.CumulativeEnergy, 0.0f);
    EXPECT_EQ(rig.TakeEvents(), (Events{{"Empty", S::Empty}}));

    rig.Frames(5, {});
    EXPECT_EQ(rig.c.State, S::Empty);
    EXPECT_EQ(rig.c.CumulativeEnergy, 0.0f);
    EXPECT_TRUE(rig.TakeEvents().empty());
}

TEST(LightCollectorCore, DecreasingCollectorRelitIncreasesAgain) {
    CollectorRig rig;
    rig.Frames(32, {{ColorID::Red, 1}});
    // 32 lit frames reach 1.0 and 16 dark ones take off 16/64, leaving 0.75.
    rig.Frames(16, {});
    EXPECT_FLOAT_EQ(rig.c.CumulativeEnergy, 0.75f);
    rig.TakeEvents();
    // Half a share adds 0.5 * 2 / 64 = 1/64. No decay is taken off in a lit frame, or the sum
    // would not move.
    rig.Frame({{ColorID::Red, 0.5f}});
    EXPECT_FLOAT_EQ(rig.c.CumulativeEnergy, 0.75f + kDt);
    EXPECT_EQ(rig.TakeEvents(), (Events{{"Increasing", S::Increasing}}));
}

TEST(LightCollectorCore, JumpsAnnounceTheSkippedStateFirst) {
    // Empty straight to Complete: Increasing is raised while the state is still Empty.
    CollectorRig rig;
    // One long step would add 1 * 2 * 2 s = 4, which the clamp cuts to the goal of 2.
    rig.Frame({{ColorID::Red, 1}}, 2.0f);
    EXPECT_EQ(rig.c.CumulativeEnergy, 2.0f);
    EXPECT_EQ(rig.TakeEvents(), (Events{{"Increasing", S::Empty}, {"Complete", S::Complete}}));

    // Complete straight to Empty: Decreasing first, with Complete still in place.
    rig.Frame({}, 5.0f);
    EXPECT_EQ(rig.c.CumulativeEnergy, 0.0f);
    EXPECT_EQ(rig.TakeEvents(), (Events{{"Decreasing", S::Complete}, {"Empty", S::Empty}}));

    // Decreasing to Complete raises Increasing from Decreasing.
    rig.Frame({{ColorID::Red, 1}}, 0.5f);
    rig.Frame({}, 0.25f);
    EXPECT_EQ(rig.c.State, S::Decreasing);
    rig.TakeEvents();
    // 0.75 + 2 passes the goal in a single step, so Increasing is announced while the state is
    // still Decreasing.
    rig.Frame({{ColorID::Red, 1}}, 1.0f);
    EXPECT_EQ(rig.TakeEvents(), (Events{{"Increasing", S::Decreasing}, {"Complete", S::Complete}}));
}

TEST(LightCollectorCore, GrowthIsCappedAndScaledAndEnergyClamped) {
    CollectorRig rig;
    // A goal far out of reach keeps the energy clamp from hiding the cap on the rate.
    rig.c.GoalEnergy = 1e6f;
    rig.Frame({{ColorID::Red, 20000}});
    // The share of 20000 is capped at 10000 before the energy rate of 2 is applied: 10000 * 2 / 64
    // = 312.5.
    EXPECT_FLOAT_EQ(rig.c.CumulativeEnergy, 10000 * 2 * kDt);

    CollectorRig tuned;
    tuned.c.IntensityToEnergyRate = 4;
    tuned.c.EnergyDecayRatePerSecond = 8;
    tuned.Frame({{ColorID::Red, 0.5f}});
    EXPECT_FLOAT_EQ(tuned.c.CumulativeEnergy, 0.5f * 4 * kDt);
    tuned.Frame({});
    EXPECT_EQ(tuned.c.CumulativeEnergy, 0.0f);  // 8/64 would go below zero
    EXPECT_EQ(tuned.c.State, S::Empty);
}

// ---------------------------------------------------------------------------------------------
// Colour rules
// ---------------------------------------------------------------------------------------------

TEST(LightCollectorCore, BlackBeamsNeverFill) {
    for (ColorID rule : {ColorID::Red, ColorID::Magenta, ColorID::White, ColorID::Black}) {
        for (bool allBut : {false, true}) {
            LightCollectorCore c(rule);
            c.AllButSpecificColor = allBut;
            EXPECT_FALSE(c.HitByLight(ColorID::Black, 1));
            EXPECT_EQ(c.EnergyGrowthRatePerSecond, 0.0f);
            // The white and black rules record the colours that hit them, so an empty list shows
            // that a black beam is dropped there too.
            EXPECT_TRUE(c.ColorsHit().empty());
        }
    }
}

TEST(LightCollectorCore, SingleColourRules) {
    // took is what HitByLight returns, which is not the same as gaining energy: an inverted
    // collector takes its own colour, yet its rate stays 0. specific tells whether the rule's own
    // colour was among the hits, inverted or not.
    struct Case { const char* name; bool allBut; ColorID beam; bool took; float rate; bool specific; };
    const Case cases[] = {
        {"own colour", false, ColorID::Red, true, 0.5f, true},
        {"other colour", false, ColorID::Blue, false, 0, false},
        {"white beam", false, ColorID::White, false, 0, false},
        {"inverted, own colour", true, ColorID::Red, true, 0, true},
        {"inverted, other colour", true, ColorID::Blue, true, 0.5f, false},
        {"inverted, white beam", true, ColorID::White, true, 0.5f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LightCollectorCore c(ColorID::Red);
        c.AllButSpecificColor = k.allBut;
        EXPECT_EQ(c.HitByLight(k.beam, 0.5f), k.took);
        EXPECT_FLOAT_EQ(c.EnergyGrowthRatePerSecond, k.rate);
        EXPECT_EQ(c.IsHitBySpecificColor(), k.specific);
        // Single-colour rules keep no list of the colours hit.
        EXPECT_TRUE(c.ColorsHit().empty());
    }
}

TEST(LightCollectorCore, WhiteRuleNeedsEightDistinctColours) {
    LightCollectorCore c(ColorID::White);
    for (int id = 0; id < 7; ++id) {
        // Each beam is taken, but the rate stays 0 until eight different colours are present.
        EXPECT_TRUE(c.HitByLight(static_cast<ColorID>(id), 0.5f + id * 0.1f));
        EXPECT_EQ(c.EnergyGrowthRatePerSecond, 0.0f);
    }
    c.HitByLight(ColorID::Red, 0.5f);  // a second red beam sums into red's entry: 1.0
    EXPECT_EQ(c.EnergyGrowthRatePerSecond, 0.0f);
    // Red's second beam matters here: with only its first 0.5, red would be the weakest entry
    // instead of magenta's 0.55.
    c.HitByLight(ColorID::Magenta, 0.55f);  // the eighth colour: the weakest entry rules
    EXPECT_FLOAT_EQ(c.EnergyGrowthRatePerSecond, 0.55f);
    EXPECT_EQ(c.ColorsHit().size(), 8u);
    // A ninth entry (white) no longer updates the rate.
    c.HitByLight(ColorID::White, 0.1f);
    // A rate still following the weakest entry would have dropped to 0.1.
    EXPECT_FLOAT_EQ(c.EnergyGrowthRatePerSecond, 0.55f);
}

TEST(LightCollectorCore, WhiteRuleCountsAWhiteBeamAsOneColour) {
    LightCollectorCore sevenAndWhite(ColorID::White);
    for (int id = 0; id < 7; ++id) sevenAndWhite.HitByLight(static_cast<ColorID>(id), 1);
    // White fills the place of the missing magenta as the eighth entry, and its 0.25 is the
    // weakest share.
    sevenAndWhite.HitByLight(ColorID::White, 0.25f);
    EXPECT_FLOAT_EQ(sevenAndWhite.EnergyGrowthRatePerSecond, 0.25f);

    LightCollectorCore onlyWhite(ColorID::White);
    // The beam is taken, but it is one entry of the eight needed, so no energy follows.
    EXPECT_TRUE(onlyWhite.HitByLight(ColorID::White, 1));
    EXPECT_EQ(onlyWhite.EnergyGrowthRatePerSecond, 0.0f);
}

TEST(LightCollectorCore, AnyColourRuleTakesTheStrongestColour) {
    LightCollectorCore mixed(ColorID::Black);
    mixed.HitByLight(ColorID::Red, 1.0f);
    mixed.HitByLight(ColorID::Blue, 0.5f);
    // The strongest colour counts, not the sum of 1.5.
    EXPECT_FLOAT_EQ(mixed.EnergyGrowthRatePerSecond, 1.0f);

    LightCollectorCore twoReds(ColorID::Black);
    twoReds.HitByLight(ColorID::Red, 0.6f);
    twoReds.HitByLight(ColorID::Red, 0.6f);
    // Beams of one colour are summed before the strongest is picked: 0.6 + 0.6 = 1.2.
    EXPECT_FLOAT_EQ(twoReds.EnergyGrowthRatePerSecond, 1.2f);
    auto mix = twoReds.GetHittingColorMix();
    ASSERT_TRUE(mix.has_value());
    EXPECT_EQ(*mix, (engine::Color{1, 0, 0, 1}));

    LightCollectorCore unlit(ColorID::Black);
    // With nothing hitting, there is no mix at all, unlike Colors::Mix, which returns black for
    // empty shares.
    EXPECT_FALSE(unlit.GetHittingColorMix().has_value());
}

TEST(LightCollectorCore, FixedRateGivesEveryBeamAShareOfOne) {
    // Under "fixed" the beam's intensity is ignored; the other settings tried here, the empty one
    // included, pass it through.
    EXPECT_EQ(LightCollectorCore::BeamShare(0.2f, "fixed"), 1.0f);
    EXPECT_EQ(LightCollectorCore::BeamShare(0.2f, "intensity"), 0.2f);
    EXPECT_EQ(LightCollectorCore::BeamShare(0.2f, ""), 0.2f);
    LightCollectorCore c(ColorID::Green);
    for (int i = 0; i < 2; ++i) c.HitByLight(ColorID::Green, LightCollectorCore::BeamShare(0.2f, "fixed"));
    // Two beams count 1 each, where their intensities would have summed to 0.4.
    EXPECT_EQ(c.EnergyGrowthRatePerSecond, 2.0f);
}

// ---------------------------------------------------------------------------------------------
// Resets and colour changes
// ---------------------------------------------------------------------------------------------

TEST(LightCollectorCore, OnlyTheFirstResetOfAFrameTakesEffect) {
    LightCollectorCore c(ColorID::Black);
    c.Clear(7);  // source A
    c.HitByLight(ColorID::Red, 0.5f);
    c.Clear(7);  // source B, same frame: skipped
    c.HitByLight(ColorID::Red, 0.25f);
    // 0.5 + 0.25 shows that the second Clear(7) left the first source's share alone. Had it taken
    // effect, only 0.25 would remain.
    EXPECT_FLOAT_EQ(c.EnergyGrowthRatePerSecond, 0.75f);
    c.Clear(8);
    EXPECT_EQ(c.EnergyGrowthRatePerSecond, 0.0f);
    EXPECT_TRUE(c.ColorsHit().empty());

    LightCollectorCore single(ColorID::Red);
    single.HitByLight(ColorID::Red, 1);
    // Frame 0 must not look like a frame already cleared on a new collector.
    single.Clear(0);  // the very first frame's reset takes effect too
    EXPECT_EQ(single.EnergyGrowthRatePerSecond, 0.0f);
    EXPECT_FALSE(single.IsHitBySpecificColor());
}

TEST(LightCollectorCore, RateStaysWhileNoTraceRuns) {
    LightCollectorCore c(ColorID::Red);
    c.Clear(1);
    c.HitByLight(ColorID::Red, 1);
    for (int i = 0; i < 4; ++i) c.Update(kDt);  // no trace: no reset, no new shares
    // Update leaves the rate as it is, so each of the four calls adds 2/64.
    EXPECT_FLOAT_EQ(c.CumulativeEnergy, 4 * 2 * kDt);
}

TEST(LightCollectorCore, ColoursHitChangesAreAnnouncedOnCountChange) {
    CollectorRig rig(ColorID::Black);
    rig.Frame({{ColorID::Red, 1}});
    // The colour change is announced before the new energy moves the state, so its handler still
    // sees Empty.
    EXPECT_EQ(rig.TakeEvents(), (Events{{"ColorsHitChanged", S::Empty}, {"Increasing", S::Increasing}}));
    rig.Frame({{ColorID::Red, 0.5f}});
    // Clear empties the list every frame, but the count is compared only in Update. It is 1 again
    // here, so a changed share alone raises nothing.
    EXPECT_TRUE(rig.TakeEvents().empty());
    rig.Frame({{ColorID::Red, 1}, {ColorID::Blue, 1}});
    // Two beams arrive, but the step from one colour to two is announced once.
    EXPECT_EQ(rig.TakeEvents(), (Events{{"ColorsHitChanged", S::Increasing}}));
    rig.Frame({});
    EXPECT_EQ(rig.TakeEvents(), (Events{{"ColorsHitChanged", S::Increasing}, {"Decreasing", S::Decreasing}}));
}

TEST(LightCollectorCore, ColourRuleAndLayer) {
    // Only a palette colour that lets wrong colours pass gets a layer of its own, "Orb" plus its
    // id; white, black and collectors without pass-through share "OrbWhite".
    struct Case { ColorID rule; bool passThrough; const char* layer; };
    const Case cases[] = {
        {ColorID::Red, true, "Orb0"},       {ColorID::Magenta, true, "Orb7"},
        {ColorID::Red, false, "OrbWhite"},  {ColorID::White, true, "OrbWhite"},
        {ColorID::Black, true, "OrbWhite"},
    };
    for (const Case& k : cases) {
        LightCollectorCore c;
        c.WrongColorPassThrough = k.passThrough;
        c.ApplyColorId(k.rule);
        EXPECT_EQ(c.ColorId(), k.rule);
        EXPECT_EQ(c.Color(), Colors::GetByID(k.rule));
        EXPECT_EQ(c.LayerName(), k.layer);
    }
}

TEST(LightCollectorCore, InvalidColourRuleIsRejectedAndChangesNothing) {
    LightCollectorCore c(ColorID::Cyan);
    for (int bad : {-3, 8, 99}) {
        // The id has to be checked before anything is stored, so that the rule and its colour stay
        // a matching pair after the throw.
        EXPECT_THROW(c.ApplyColorId(static_cast<ColorID>(bad)), std::out_of_range);
        EXPECT_EQ(c.ColorId(), ColorID::Cyan);
        EXPECT_EQ(c.Color(), Colors::GetByID(ColorID::Cyan));
    }
    EXPECT_THROW(LightCollectorCore{static_cast<ColorID>(12)}, std::out_of_range);
}

TEST(LightCollectorCore, CreationDefaultsAndRatioWithoutAGoal) {
    LightCollectorCore c;
    EXPECT_EQ(c.ColorId(), ColorID::White);
    EXPECT_EQ(c.State, S::Empty);
    EXPECT_EQ(c.GoalEnergy, 2.0f);
    EXPECT_EQ(c.IntensityToEnergyRate, 2.0f);
    EXPECT_EQ(c.EnergyDecayRatePerSecond, 1.0f);
    EXPECT_EQ(c.MaxEnergyGrowthRatePerSecond, 10000.0f);
    EXPECT_FALSE(c.WrongColorPassThrough || c.AllButSpecificColor || c.HitAtCenter || c.Manual);

    c.GoalEnergy = 0;
    EXPECT_EQ(c.CompleteRatio(), 1.0f);  // no division by zero
    // No beam is needed: with a goal of 0, an energy of 0 already meets it, so one update
    // completes the collector.
    c.Update(kDt);
    EXPECT_EQ(c.State, S::Complete);
}

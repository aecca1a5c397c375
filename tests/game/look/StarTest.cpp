// Star: the summed intensity of the beams that cross it, the threshold, the reports to the star
// system in the late pass, the pulse only after the first touch, and the frozen always-on star.
#include "game/board/GameView.h"
#include "game/board/LightSource.h"
#include "game/look/LookComponents.h"
#include "game/look/MeshRenderer.h"
#include "game/look/ParticleEffect.h"
#include "game/look/Star.h"
#include "tests/game/level/TraceFixture.h"

#include <gtest/gtest.h>

namespace Solvane::test {
namespace {

class StarFixture : public TraceFixture {
protected:
    void SetUp() override {
        TraceFixture::SetUp();
        RegisterLookComponents();
        GameView::Reset();
        GameView::IsInteractive = true;
        GameView::StarCollected = [this] { reports_ += "C"; };
        GameView::StarLost = [this] { reports_ += "L"; };
    }
    void TearDown() override {
        GameView::Reset();
        TraceFixture::TearDown();
    }
    // A star on its own object, fed by hand.
    Star& LoneStar() {
        engine::SceneObject& o = engine::SceneObject::Create("Star", root_);
        return o.AddComponent<Star>();
    }
    std::string reports_;
};

TEST_F(StarFixture, TwoCrossingSegmentsAddUpToTheThreshold) {
    struct Case { std::vector<float> shares; bool lit; };
    for (const Case& c : {Case{{0.06f, 0.06f}, true}, Case{{0.1f}, true}, Case{{0.05f, 0.04f}, false}, Case{{}, false}}) {
        Star& s = LoneStar();
        Step();
        LightSource::SetDirty();
        Step();
        for (float x : c.shares) s.AddLight(x);
        EXPECT_EQ(s.State(), c.lit) << c.shares.size() << " shares";
    }
}

TEST_F(StarFixture, ReportsEveryChangeOnceAndChangesMaterial) {
    Star& s = LoneStar();
    Step();
    engine::Color off = s.Renderer()->material.color;
    // Light added between frames survives while the light is not dirty; a dirty frame starts
    // the sum from zero.
    LightSource::ResetDirty();
    s.AddLight(0.2f);
    Step();
    EXPECT_EQ(reports_, "C");
    EXPECT_FALSE(s.Renderer()->material.color == off);
    Step(3);  // no change, no report
    EXPECT_EQ(reports_, "C");
    LightSource::SetDirty();  // a retrace that brings nothing: the star goes dark
    Step();
    EXPECT_EQ(reports_, "CL");
    EXPECT_TRUE(s.Renderer()->material.color == off);
    Step(3);
    LightSource::ResetDirty();
    s.AddLight(0.5f);
    Step();
    EXPECT_EQ(reports_, "CLC");
}

TEST_F(StarFixture, BeforeTheFirstTouchNoSoundPulseOrEffect) {
    Star& s = LoneStar();
    Step();
    LightSource::ResetDirty();
    GameView::LevelStarted = false;
    s.AddLight(1);
    Step();
    EXPECT_EQ(reports_, "C");
    EXPECT_EQ(s.Pulses(), 0);
    EXPECT_EQ(s.StarOnEffect->PlayCount(), 0);

    Star& t = LoneStar();
    Step();
    GameView::LevelStarted = true;
    t.AddLight(1);
    Step();
    EXPECT_EQ(reports_, "CC");
    EXPECT_EQ(t.Pulses(), 1);
    EXPECT_EQ(t.StarOnEffect->PlayCount(), 1);
    Step(60);  // the yoyo pulse returns to 1
    EXPECT_NEAR(t.GFX->GetTransform().LocalScale().x, 1.0f, 1e-4f);
}

TEST_F(StarFixture, AlwaysOnNeverReportsAndKeepsItsLook) {
    Star& s = LoneStar();
    Step();
    s.SetAlwaysOn();
    engine::Color on = s.Renderer()->material.color;
    LightSource::ResetDirty();
    s.AddLight(1);
    Step();
    LightSource::SetDirty();
    Step();
    EXPECT_EQ(reports_, "");
    EXPECT_TRUE(s.Renderer()->material.color == on);
}

TEST_F(StarFixture, TracedBeamLightsOnlyTheStarItCrosses) {
    // A red source at the origin shooting along +x, one star on the beam and one beside it.
    auto pieces = Build({{"light_source", 0, 0, 270, 0, 0, 0}, {"star", 2, 0}, {"star", 2, 3}});
    DressBoard(*root_);
    Step(3);
    Star* on = pieces[1]->GetComponent<Star>();
    Star* off = pieces[2]->GetComponent<Star>();
    ASSERT_TRUE(on && off);
    EXPECT_TRUE(on->State());
    EXPECT_NEAR(on->AccLight(), 1.0f, 1e-4f);
    EXPECT_FALSE(off->State());
    EXPECT_FLOAT_EQ(off->AccLight(), 0);
    EXPECT_EQ(reports_, "C");
}

} // namespace
} // namespace Solvane::test

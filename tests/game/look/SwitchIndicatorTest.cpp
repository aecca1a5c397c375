// Switch indicators and the recolouring of switches and doors, with the shipped templates and
// real beams on a manual clock at 60 frames per second: the light shows the fill between its
// off and on colours, an any-colour switch shows the colour that reaches it, and a new colour
// rule reaches the collector and the tinted ring.
#include "game/board/BoardComponents.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"
#include "game/board/SwitchIndicator.h"
#include "game/board/Switches.h"
#include "game/look/LookComponents.h"
#include "game/look/MeshRenderer.h"
#include "tests/game/look/LookTestSupport.h"

#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

namespace Solvane::test {
namespace {



void ExpectColorNear(engine::Color got, engine::Color want, float tol = 1e-4f) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
}

class IndicatorFixture : public LookFixture {
protected:
    // A source of `beam` colour under a piece of `code` with colour rule `rule` (-99: the
    // template's own), dressed with its looks.
    void Make(const std::string& code, int rule, int beam) {
        std::vector<engine::SceneObject*> pieces = Build({{"light_source", 0, -3, 0, 0, 0, beam}, {code, 0, 2, 0, 0, 0, rule}});
        source_ = pieces[0]->GetComponent<LightSource>();
        piece_ = pieces[1];
        DressBoard(*root_);
        indicator_ = piece_->GetComponent<SwitchIndicator>();
        lc_ = piece_->GetComponent<LightCollector>();
        ASSERT_NE(indicator_, nullptr);
        ASSERT_NE(lc_, nullptr);
    }
    void SetBeam(bool on) {
        source_->Active = on;
        LightSource::SetDirty();
    }
    engine::Color Painted(const char* child) {
        for (engine::SceneObject* c : piece_->Children())
            if (c->Name() == child)
                if (auto* mr = c->GetComponent<MeshRenderer>()) return mr->material.GetColor("_BaseColor", {9, 9, 9, 9});
        ADD_FAILURE() << "no painted " << child;
        return {};
    }

    LightSource* source_ = nullptr;
    engine::SceneObject* piece_ = nullptr;
    SwitchIndicator* indicator_ = nullptr;
    LightCollector* lc_ = nullptr;
};

TEST_F(IndicatorFixture, LightFollowsTheFillBetweenItsOffAndOnColours) {
    // Rule, beam, and the colour of a full indicator.
    struct Row { const char* code; int rule; int beam; engine::Color on; };
    const Row rows[] = {
        {"switch", 0, 0, Colors::GetByID(0)},     // single colour: the rule's colour
        {"switch", -2, 5, Colors::GetByID(5)},    // any colour: the colour that reaches it
        {"switch", -2, 1, Colors::GetByID(1)},
        {"door_lit", 3, 3, Colors::GetByID(3)},   // a lit door's indicator alike
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.code) + " rule " + std::to_string(r.rule) + " beam " + std::to_string(r.beam));
        Make(r.code, r.rule, r.beam);
        const engine::Color off = indicator_->OffColor;
        SetBeam(false);
        Step(2);
        ExpectColorNear(indicator_->Shown(), off);
        ExpectColorNear(Painted("Light"), off);
        SetBeam(true);
        int filling = 0;
        for (int i = 0; i < 120 && lc_->State != LightCollectorState::Complete; ++i) {
            Step();
            if (lc_->State != LightCollectorState::Increasing) continue;
            ++filling;
            ExpectColorNear(indicator_->Shown(), engine::Lerp(off, r.on, lc_->CompleteRatio()));
        }
        EXPECT_GT(filling, 30) << "about a second of filling";
        ASSERT_EQ(lc_->State, LightCollectorState::Complete);
        ExpectColorNear(indicator_->Shown(), r.on);
        ExpectColorNear(Painted("Light"), r.on);
        // The beam goes: the light fades back with the energy and is off once empty.
        SetBeam(false);
        Step(10);
        ASSERT_EQ(lc_->State, LightCollectorState::Decreasing);
        ExpectColorNear(indicator_->Shown(), engine::Lerp(off, r.on, lc_->CompleteRatio()));
        for (int i = 0; i < 120 && lc_->State != LightCollectorState::Empty; ++i) Step();
        ExpectColorNear(indicator_->Shown(), off);
        for (engine::SceneObject* o : {&source_->Owner(), piece_}) engine::Destroy(o);
        Step();
    }
}

TEST_F(IndicatorFixture, AnyColourIndicatorRemembersTheLastMixOnceTheBeamIsGone) {
    Make("switch", -2, 4);
    Step(90);
    ASSERT_EQ(lc_->State, LightCollectorState::Complete);
    SetBeam(false);
    Step(3);
    // No colour reaches it now: the remembered mix stands.
    EXPECT_FALSE(lc_->GetHittingColorMix().has_value());
    ExpectColorNear(indicator_->OnColor(), Colors::GetByID(4));
    ExpectColorNear(indicator_->lastHittingColorMix, Colors::GetByID(4));
}

TEST_F(IndicatorFixture, ApplyColorIdRecoloursTheCollectorAndTheRing) {
    struct Row { const char* code; int rule; };
    const Row rows[] = {{"switch", 5}, {"switch", 0}, {"door_lit", 3}, {"door_lit", 7}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.code) + " " + std::to_string(r.rule));
        // Built with the colour in the level file: the piece's colour change path.
        Make(r.code, r.rule, r.rule);
        Step();
        EXPECT_EQ(lc_->ColorId(), static_cast<ColorID>(r.rule));
        ExpectColorNear(Painted("Ring"), Colors::GetByID(r.rule));
        EXPECT_EQ(GetColorID(*piece_), static_cast<ColorID>(r.rule));
        // Recoloured while in play, through the piece's own call.
        const ColorID other = static_cast<ColorID>((r.rule + 2) % 8);
        if (auto* sw = piece_->GetComponent<Switch>()) sw->ApplyColorId(other);
        else piece_->GetComponent<Door>()->ApplyColorId(other);
        EXPECT_EQ(lc_->ColorId(), other);
        ExpectColorNear(Painted("Ring"), Colors::GetByID(other));
        // The beam of the old colour no longer fills it.
        Step(120);
        EXPECT_EQ(lc_->State, LightCollectorState::Empty);
        for (engine::SceneObject* o : {&source_->Owner(), piece_}) engine::Destroy(o);
        Step();
    }
}

TEST_F(IndicatorFixture, SwitchesAndDoorsAreNoGoalOrbs) {
    Make("switch", -2, 0);
    EXPECT_EQ(piece_->GetComponent<Orb>(), nullptr);
    std::vector<engine::SceneObject*> more = Build({{"door_lit", 2, -4}, {"orb", -2, 4}});
    DressBoard(*root_);
    EXPECT_EQ(more[0]->GetComponent<Orb>(), nullptr);
    EXPECT_NE(more[1]->GetComponent<Orb>(), nullptr);
}

} // namespace
} // namespace Solvane::test

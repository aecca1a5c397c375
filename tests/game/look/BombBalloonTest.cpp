// Bombs and balloons under real beams on a manual clock at 60 frames per second: a bomb heats
// while lit and explodes when full (a partly lit one cools and stays), its colour material by
// rule; a balloon trembles while it fills and pops when full, with or without sound, and a white
// balloon stays grey.
#include "game/board/Baloon.h"
#include "game/board/Bomb.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"
#include "game/look/MeshRenderer.h"
#include "game/look/PartyLooks.h"
#include "game/look/SceneEffects.h"
#include "tests/game/look/LookTestSupport.h"

#include "framework/base/ColorUtils.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace Solvane::test {
namespace {

class BombBalloonFixture : public LookFixture {
protected:
    void SetUp() override {
        LookFixture::SetUp();
        Baloon::OnPop.Clear();
        Baloon::Random().seed(3);
    }
    void TearDown() override {
        Baloon::OnPop.Clear();
        LookFixture::TearDown();
    }
    // A red beam from below at (0, -4) toward a piece at the origin, dressed as the game dresses it.
    engine::SceneObject& Board(const std::string& code, int color) {
        std::vector<engine::SceneObject*> built = Build({{"light_source", 0, -4, 0, 0, 0, 0}, {code, 0, 0, 0, 0, 0, color}});
        DressBoard(*root_);
        source_ = built[0]->GetComponent<LightSource>();
        return *built[1];
    }
    void Beam(bool on) {
        source_->Active = on;
        LightSource::SetDirty();
    }
    // Frames until `done`, at most `limit`; the frames taken, or -1.
    int StepUntil(const std::function<bool()>& done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (done()) return i;
        }
        return -1;
    }
    static int Count(const char* name) {
        int n = 0;
        engine::World::Current().ForEachObject([&](engine::SceneObject& o) { n += o.Name() == name && !o.IsDestroying(); });
        return n;
    }
    static bool IsBlack(engine::Color c) { return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 1; }

    LightSource* source_ = nullptr;
};

// ---- Bombs ----

TEST_F(BombBalloonFixture, BombHeatsWhileLitAndExplodesWhenFull) {
    engine::SceneObject& piece = Board("bomb", -2);
    engine::Ref<engine::SceneObject> obj(&piece);
    Bomb& bomb = *piece.GetComponent<Bomb>();
    ASSERT_NE(piece.GetComponent<BombLook>(), nullptr);
    LightCollector& lc = *bomb.Collector();
    ASSERT_GT(StepUntil([&] { return lc.CompleteRatio() > 0.4f; }, 60), 0);
    EXPECT_EQ(lc.State, LightCollectorState::Increasing);
    EXPECT_TRUE(bomb.FuseEffect1->IsPlaying());
    EXPECT_FALSE(bomb.SmokeEffect->IsPlaying());
    EXPECT_TRUE(Playing("bomb_hot"));
    // The glow is the fill ratio's share of the way from black to the bomb's colour.
    EXPECT_NEAR(bomb.HeatColor().r, bomb.MaxColor().r * lc.CompleteRatio(), 0.05f);
    EXPECT_GT(bomb.HeatColor().r, 0);

    ASSERT_GT(StepUntil([&] { return !obj; }, 90), 0) << "the bomb never exploded";
    EXPECT_FALSE(Playing("bomb_hot"));
    EXPECT_EQ(Count("Explosion"), 1);
    // The beam now runs on past where the bomb stood.
    Step(3);
    ASSERT_FALSE(Lines().empty());
    EXPECT_GT(Lines().back().to.y, 5);
    // The blast removes itself once its particles are gone.
    EXPECT_GT(StepUntil([&] { return Count("Explosion") == 0; }, 180), 0);
}

TEST_F(BombBalloonFixture, BombTableOfLightings) {
    // Frames of light, then dark for three seconds: whether it explodes, and how it ends.
    struct Row { const char* what; int litFrames; bool explodes; };
    const Row rows[] = {
        {"never lit", 0, false},
        {"lit for a third of a second", 20, false},
        {"lit for two seconds", 120, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        engine::SceneObject& piece = Board("bomb", -2);
        engine::Ref<engine::SceneObject> obj(&piece);
        Bomb& bomb = *piece.GetComponent<Bomb>();
        Beam(false);
        Step();
        Beam(r.litFrames > 0);
        Step(r.litFrames);
        if (!r.explodes && r.litFrames > 0) {
            ASSERT_TRUE(obj);
            Beam(false);
            Step(2);
            // Cooling: the fuse goes out and it smokes.
            EXPECT_FALSE(bomb.FuseEffect1->IsPlaying());
            EXPECT_TRUE(bomb.SmokeEffect->IsPlaying());
            EXPECT_FALSE(IsBlack(bomb.HeatColor()));
        }
        Beam(false);
        Step(180);
        EXPECT_EQ(!obj, r.explodes);
        if (obj) {
            EXPECT_EQ(bomb.Collector()->State, LightCollectorState::Empty);
            EXPECT_TRUE(IsBlack(bomb.HeatColor()));
            EXPECT_FALSE(bomb.FuseEffect1->IsPlaying());
            EXPECT_FALSE(bomb.SmokeEffect->IsPlaying());
            engine::DestroyImmediate(obj.Get());
        }
        engine::DestroyImmediate(&source_->Owner());
        Step();
    }
}

TEST_F(BombBalloonFixture, BombColourMaterialByRule) {
    // The any-colour rule shows the collector's own colour (black); a single colour shows the
    // colour at brightness 0.75.
    struct Row { int rule; engine::Color expected; };
    const Row rows[] = {
        {-2, {0, 0, 0, 1}},
        {5, Zantic::Zanlib::SetLuminance(Colors::GetByID(5), 0.75f)},
        {0, {0.75f, 0, 0, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rule);
        engine::SceneObject& piece = Board("bomb", r.rule);
        Step();
        Bomb& bomb = *piece.GetComponent<Bomb>();
        const engine::Color c = bomb.ColorMaterialColor();
        EXPECT_NEAR(c.r, r.expected.r, 1e-4f);
        EXPECT_NEAR(c.g, r.expected.g, 1e-4f);
        EXPECT_NEAR(c.b, r.expected.b, 1e-4f);
        engine::DestroyImmediate(&piece);
        engine::DestroyImmediate(&source_->Owner());
        Step();
    }
}

// ---- Balloons ----

TEST_F(BombBalloonFixture, BalloonTremblesWhileFillingAndPopsWhenFull) {
    engine::SceneObject& piece = Board("balloon", 0);
    engine::Ref<engine::SceneObject> obj(&piece);
    Baloon& balloon = *piece.GetComponent<Baloon>();
    BaloonLook& look = *piece.GetComponent<BaloonLook>();
    const engine::Vec3 home = balloon.GFX->GetTransform().LocalPosition();
    int pops = 0;
    Baloon* popped = nullptr;
    Baloon::OnPop.Subscribe([&](Baloon& b) {
        ++pops;
        popped = &b;
    });
    StopSounds();
    ASSERT_GT(StepUntil([&] { return balloon.Collector()->State == LightCollectorState::Increasing; }, 10), 0);
    Step(2);
    // Filling: lit look (full saturation and brightness), no drift, GFX within the tremble range.
    EXPECT_TRUE(balloon.Vibrating());
    EXPECT_FALSE(balloon.AutoMoving());
    EXPECT_FALSE(look.Drift()->Enabled());
    const engine::Vec3 at = balloon.GFX->GetTransform().LocalPosition();
    EXPECT_LE(std::abs(at.x - home.x), balloon.VibrateRange);
    EXPECT_LE(std::abs(at.y - home.y), balloon.VibrateRange);
    EXPECT_NEAR(balloon.ShownColor().r, 1, 1e-4f);
    EXPECT_NEAR(balloon.ShownColor().g, 0, 1e-4f);
    EXPECT_NEAR(look.ColorMR()->material.color.r, 1, 1e-4f);

    ASSERT_GT(StepUntil([&] { return !obj; }, 60), 0) << "the balloon never popped";
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(popped, &balloon);
    EXPECT_TRUE(Playing("baloon_pop"));
    EXPECT_EQ(Count("PopEffect"), 1);
}

TEST_F(BombBalloonFixture, BalloonThatLosesItsLightDriftsAgainInItsUnlitLook) {
    engine::SceneObject& piece = Board("balloon", 0);
    Baloon& balloon = *piece.GetComponent<Baloon>();
    BaloonLook& look = *piece.GetComponent<BaloonLook>();
    const engine::Vec3 home = balloon.GFX->GetTransform().LocalPosition();
    Step(8);
    ASSERT_EQ(balloon.Collector()->State, LightCollectorState::Increasing);
    Beam(false);
    Step(3);
    EXPECT_EQ(balloon.Collector()->State, LightCollectorState::Decreasing);
    EXPECT_TRUE(balloon.AutoMoving());
    EXPECT_TRUE(look.Drift()->Enabled());
    EXPECT_FALSE(balloon.Vibrating());
    // Unlit look: red at saturation 0.75 and brightness 0.75.
    const engine::Color off = Zantic::Zanlib::SetLuminance(Zantic::Zanlib::SetSaturation({1, 0, 0, 1}, 0.75f), 0.75f);
    EXPECT_NEAR(balloon.ShownColor().r, off.r, 1e-4f);
    EXPECT_NEAR(balloon.ShownColor().g, off.g, 1e-4f);
    // The drift moves GFX about its place, never far.
    float farthest = 0;
    for (int i = 0; i < 120; ++i) {
        Step();
        farthest = std::max(farthest, std::abs(balloon.GFX->GetTransform().LocalPosition().y - home.y));
    }
    EXPECT_GT(farthest, 0.01f);
    EXPECT_LE(farthest, 0.09f);
}

TEST_F(BombBalloonFixture, BalloonPoppedWhileTheBoardIsNotInteractiveIsSilentButStillReports) {
    engine::SceneObject& piece = Board("balloon", 0);
    engine::Ref<engine::SceneObject> obj(&piece);
    int pops = 0;
    Baloon::OnPop.Subscribe([&](Baloon&) { ++pops; });
    GameView::IsInteractive = false;
    StopSounds();
    ASSERT_GT(StepUntil([&] { return !obj; }, 90), 0);
    EXPECT_EQ(pops, 1);
    EXPECT_FALSE(Playing("baloon_pop"));
}

TEST_F(BombBalloonFixture, WhiteBalloonStaysGreyInBothLooks) {
    engine::SceneObject& piece = Board("balloon", -1);
    Baloon& balloon = *piece.GetComponent<Baloon>();
    Step();
    for (auto [s, l] : {std::pair{balloon.offColorS, balloon.offColorL}, std::pair{balloon.onColorS, balloon.onColorL}}) {
        balloon.UpdateColor(s, l);
        const engine::Color c = balloon.ShownColor();
        EXPECT_NEAR(c.r, l, 1e-4f);
        EXPECT_NEAR(c.g, l, 1e-4f);
        EXPECT_NEAR(c.b, l, 1e-4f);
    }
}

TEST_F(BombBalloonFixture, RandomColourBalloonsTakePaletteColoursFromTheSeed) {
    auto colours = [&](uint32_t seed) {
        Baloon::Random().seed(seed);
        std::vector<int> out;
        for (int i = 0; i < 12; ++i) {
            engine::SceneObject& o = engine::SceneLoader::InstantiateTemplate(DefaultTemplatesFolder() / "balloon.json", root_);
            o.GetComponent<Baloon>()->RandomColor = true;
            Step();
            const int id = static_cast<int>(o.GetComponent<LightCollector>()->ColorId());
            EXPECT_GE(id, 0);
            EXPECT_LT(id, 8);
            out.push_back(id);
            engine::DestroyImmediate(&o);
        }
        return out;
    };
    const std::vector<int> a = colours(9);
    EXPECT_EQ(a, colours(9));
    EXPECT_GT(std::set<int>(a.begin(), a.end()).size(), 2u);
}

} // namespace
} // namespace Solvane::test

// The lit pieces' reaction table: the sound each plays when its collector completes and
// empties, the powered source's target, and the rocket and firework removing themselves.
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"
#include "game/board/LitPieces.h"
#include "tests/game/look/LookTestSupport.h"

#include <gtest/gtest.h>

namespace Solvane::test {
namespace {

class LitPiecesFixture : public LookFixture {
protected:
    template <typename P> P& MakePiece() {
        engine::SceneObject& o = engine::SceneObject::Create("Piece", root_);
        auto& lc = o.AddComponent<LightCollector>();
        lc.ColorIDField = 0;
        lc.EnergyDecayRatePerSecond = 1000;  // empties in one frame once unlit
        return o.AddComponent<P>();
    }
    // Fills the collector (Complete) and returns the sounds that started.
    std::vector<std::string> Fill(LightCollector& lc) {
        StopSounds();
        lc.CumulativeEnergy = lc.GoalEnergy - 0.01f;
        lc.EnergyGrowthRatePerSecond = 10;
        Step();
        return PlayingSounds();
    }
    // Takes the light away (Empty) and returns the sounds that started.
    std::vector<std::string> Empty(LightCollector& lc) {
        StopSounds();
        lc.EnergyGrowthRatePerSecond = 0;
        Step();
        return PlayingSounds();
    }
    using Names = std::vector<std::string>;
};

TEST_F(LitPiecesFixture, SoundTable) {
    struct Row { const char* piece; Names onComplete; Names onEmpty; };
    const Row rows[] = {
        {"PoweredLightSource", {"powered_ls_on"}, {"powered_ls_off"}},
        {"LightBulb", {"lightbulb_on"}, {"lightbulb_off"}},
        {"Candle", {"candle_lit"}, {"candle_off"}},
        {"Rocket", {"rocket_start"}, {}},
        {"Fireworks", {"firework_start"}, {}},
    };
    for (const Row& r : rows) {
        std::string p = r.piece;
        CollectorPiece* piece = p == "PoweredLightSource" ? static_cast<CollectorPiece*>(&MakePiece<PoweredLightSource>())
                                : p == "LightBulb"        ? static_cast<CollectorPiece*>(&MakePiece<LightBulb>())
                                : p == "Candle"           ? static_cast<CollectorPiece*>(&MakePiece<Candle>())
                                : p == "Rocket"           ? static_cast<CollectorPiece*>(&MakePiece<Rocket>())
                                                          : static_cast<CollectorPiece*>(&MakePiece<Fireworks>());
        Step();
        LightCollector& lc = *piece->Collector();
        engine::Ref<engine::SceneObject> obj(&piece->Owner());
        EXPECT_EQ(Fill(lc), r.onComplete) << p;
        if (!obj) continue;  // removed itself
        EXPECT_EQ(Empty(lc), r.onEmpty) << p;
    }
}

TEST_F(LitPiecesFixture, SoundsPlayBeforeTheLevelStarts) {
    GameView::LevelStarted = false;
    auto& bulb = MakePiece<LightBulb>();
    Step();
    EXPECT_EQ(Fill(*bulb.Collector()), Names{"lightbulb_on"});
}

TEST_F(LitPiecesFixture, RocketAndFireworkRemoveTheirObject) {
    engine::Ref<engine::SceneObject> rocket(&MakePiece<Rocket>().Owner());
    engine::Ref<engine::SceneObject> firework(&MakePiece<Fireworks>().Owner());
    Step();
    Fill(*rocket->GetComponent<LightCollector>());
    EXPECT_FALSE(rocket);
    EXPECT_TRUE(firework);
    Fill(*firework->GetComponent<LightCollector>());
    EXPECT_FALSE(firework);
}

TEST_F(LitPiecesFixture, PoweredSourceSwitchesItsTarget) {
    engine::SceneObject& src = engine::SceneObject::Create("Source", root_);
    auto& ls = src.AddComponent<LightSource>();
    ASSERT_TRUE(ls.Active);
    auto& powered = MakePiece<PoweredLightSource>();
    powered.Target = engine::Ref<LightSource>(&ls);
    Step(3);
    EXPECT_FALSE(ls.Active);  // dark from the start until the first completion
    // The collector is driven directly: a dark source keeps light dirty, and every dirty
    // frame resets the collectors before they integrate.
    LightCollectorCore& core = *powered.Collector();
    LightSource::ResetDirty();
    core.CumulativeEnergy = core.GoalEnergy;
    core.Update(0);
    EXPECT_TRUE(ls.Active);
    EXPECT_TRUE(LightSource::IsDirty());
    core.CumulativeEnergy = 0;
    core.Update(0);
    EXPECT_FALSE(ls.Active);
}

} // namespace
} // namespace Solvane::test

// The looks of switches, doors, platforms and rails, drawn offscreen on the GL backend from the
// shipped level scenes and checked in pixels: the indicator light dark until its switch fills and
// then in the colour that reached it, the brass leaf gone from the beam's way once the door has
// opened, the wire between a switch and its door, the plate riding with the platform along the
// rail's bed.
#include "tests/game/look/OffscreenViewFixture.h"

#include "game/board/Config.h"
#include "game/board/LightSource.h"
#include "game/board/Platform.h"
#include "game/board/Switches.h"
#include "game/level/LevelTrace.h"
#include "game/look/Background.h"
#include "game/look/SwitchLooks.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/AssetsFolder.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace Solvane::test {
namespace {

class SwitchLooksFixture : public OffscreenViewFixture {
protected:
    void LoadShipped(const std::string& name) {
        const auto file = engine::AssetsFolder::Path("scenes") / (name + ".json");
        view_->LoadScene(engine::SceneLoader::ReadJsonFile(file), file.string());
    }
    engine::SceneObject& Obj(const std::string& path) {
        engine::SceneObject* o = engine::World::Current().FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
};

TEST_F(SwitchLooksFixture, IndicatorLightsUpAndTheLeafLeavesTheBeamsWay) {
    LoadShipped("pieces_01");
    view_->Step(130);
    // Unsolved: the blue beam passes under the switch, which stays dark; the leaf stands across
    // the red beam's line.
    const engine::Vec2 light{1, 2.5f}, leaf{-1.4f, 1}, wireMid{-0.5f, 1.75f}, empty{-0.5f, -3.5f};
    engine::Image before = Draw();
    const engine::Rgba8 dark = At(before, light), brass = At(before, leaf), board = At(before, empty);
    EXPECT_LT(Sum(dark), 80) << "an empty switch shows its off colour";
    EXPECT_GT(int(brass.r), int(brass.b) + 60) << "the leaf is brass";
    EXPECT_GT(Sum(At(before, wireMid, SwitchWire::kZ)), Sum(board) + 40) << "a wire runs from the switch to its door";

    // The stored solution's mirror turns the blue beam into the switch.
    Obj("/Mirror").GetTransform().SetPositionAndRotation({1, -5.5f, 0}, engine::Quat::Euler(0, 0, 45));
    LightSource::SetDirty();
    view_->Step(180);
    ASSERT_TRUE(Obj("/Gate").GetComponent<Door>()->Active());
    engine::Image after = Draw();
    const engine::Rgba8 lit = At(after, light);
    EXPECT_GT(int(lit.b), int(lit.r) + 80) << "the light shows the blue that filled it";
    EXPECT_GT(Sum(lit), Sum(dark) + 150);
    const engine::Rgba8 opened = At(after, leaf);
    EXPECT_LT(int(opened.r), int(brass.r) - 60) << "the leaf folded to its hinge";
}

TEST_F(SwitchLooksFixture, PlateRidesAlongTheRailsBed) {
    LoadShipped("pieces_05");
    view_->Step(10);
    Platform& lift = *Obj("/Lift").GetComponent<Platform>();
    // Still: the switch keeps it off. The plate shows beside the wall it carries, over the bed.
    const engine::Vec2 plateEdge{-2.25f, 1.45f}, bedFar{2.5f, 1.35f}, offRail{2.5f, 2.2f};
    engine::Image still = Draw();
    const engine::Rgba8 bed = At(still, bedFar), outside = At(still, offRail), plate = At(still, plateEdge);
    EXPECT_GT(Sum(plate), Sum(bed) + 30) << "the plate is lighter than the bed";
    EXPECT_GT(int(plate.b), int(plate.r)) << "the plate is blue-grey";
    EXPECT_GT(Sum(bed), Sum(outside) + 10) << "the bed marks the rail's box";

    // Turned on, the platform travels right; the plate goes with it.
    lift.Active = true;
    view_->Step(120);  // one way: at the upper end
    EXPECT_NEAR(lift.GetTransform().Position().x, 2.75f, 0.05f);
    engine::Image moved = Draw();
    EXPECT_LT(Sum(At(moved, plateEdge)), Sum(plate) - 30) << "the plate left its first place";
    const engine::Rgba8 arrived = At(moved, {2.75f, 1.45f});
    EXPECT_GT(Sum(arrived), Sum(At(still, {2.75f, 1.45f})) + 30) << "the plate is at the rail's far end";
    EXPECT_GT(int(arrived.b), int(arrived.r));
}

} // namespace
} // namespace Solvane::test

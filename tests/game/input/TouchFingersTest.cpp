// The finger display: hands fade in where fingers act while the state's ShowFingers is on (the
// moving hand on the selected piece, the second under the second finger, none for a third),
// fade out when they lift, and nothing at all while it is off; a playback's rotate record shows
// a hand on the piece and one towards the origin.
#include "game/board/Config.h"
#include "game/board/DragableWithRuler.h"
#include "game/board/GameState.h"
#include "game/input/BoardInput.h"
#include "game/input/PlaneScript.h"
#include "game/input/TouchFingers.h"
#include "game/look/LevelView.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/Touch.h"
#include "engine/platform/AssetsFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace inputtest {
namespace {

using engine::input::ScriptPoint;
using Solvane::TouchFingers;

class TouchFingersTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        Solvane::ResetGameConf();
        Solvane::GameConf().aim = std::string("");
        state_ = std::make_unique<Solvane::State>();
        view_ = std::make_unique<Solvane::LevelView>(engine::AssetsFolder::Path("templates"));
        Solvane::InstallBoardInput(view_->GetEngine());
        Solvane::PlaneScript::Create();
        view_->Load(R"({"content": {"system_name": "solvane", "level_data": {"screen_width": 540, "screen_height": 960, "items": [
            {"id": "mirror", "uid": "1-a", "world_x": 1, "world_y": 2, "z_rotation": 0, "scale_x": null, "scale_y": null, "color_id": 0}],
            "record": null}}})");
        fingers_ = &engine::SceneObject::Create("TouchFingers").AddComponent<TouchFingers>();
        view_->Step(2);
    }
    void TearDown() override {
        view_.reset();
        state_.reset();
        engine::input::Touch::Reset();
        Solvane::DragableWithRuler::RulerTemplate = nullptr;
        Solvane::DragableWithRuler::Clear();
        Solvane::ResetGameConf();
        engine::Log::SetEchoToStderr(true);
    }
    void Frames(int n) { view_->Step(n); }
    engine::Vec3 Hand(int i) const { return (i == 1 ? fingers_->handGO1 : fingers_->handGO2).Get()->GetTransform().Position(); }
    float Alpha(int i) const { return TouchFingers::HandAlpha((i == 1 ? fingers_->handGO1 : fingers_->handGO2).Get()); }

    std::unique_ptr<Solvane::State> state_;
    std::unique_ptr<Solvane::LevelView> view_;
    TouchFingers* fingers_ = nullptr;
};

TEST_F(TouchFingersTest, HandsShowWhereFingersActOnlyWhileTheDisplayIsOn) {
    using engine::input::Touch;
    auto pixel = [](engine::Vec2 world) { return *engine::input::ScriptedInput::ToPixel(ScriptPoint::World(world)); };
    // Off: a touch shows nothing.
    Touch::Down(0, pixel({1, 2}));
    Frames(20);
    EXPECT_EQ(Alpha(1), 0);
    Touch::Up(0, pixel({1, 2}));
    Frames(2);
    state_->ShowFingers = true;
    Touch::Down(0, pixel({1, 2}));  // selects the mirror: hand 1 on it
    Frames(15);
    EXPECT_NEAR(Alpha(1), 1, 1e-3);
    EXPECT_NEAR(Hand(1).x, 1, 1e-3);
    EXPECT_NEAR(Hand(1).y, 2, 1e-3);
    Touch::Down(1, pixel({-1, -3}));  // hand 2 under the second finger
    Touch::Down(2, pixel({2, -3}));   // a third finger: no hand
    Frames(15);
    EXPECT_NEAR(Alpha(2), 1, 1e-3);
    EXPECT_NEAR(Hand(2).x, -1, 1e-2);
    EXPECT_NEAR(Hand(2).y, -3, 1e-2);
    EXPECT_EQ(fingers_->f2, Touch::FindFinger(1));
    Touch::Up(0, pixel({1, 2}));
    Frames(15);
    EXPECT_NEAR(Alpha(1), 0, 1e-3);
    EXPECT_EQ(fingers_->f1, nullptr);
    EXPECT_NEAR(Alpha(2), 1, 1e-3);
}

TEST_F(TouchFingersTest, APlaybacksRotateRecordShowsAHandOnThePieceAndOneTowardsTheOrigin) {
    state_->ShowFingers = true;
    engine::SceneObject& piece = *view_->Pieces().front();
    fingers_->SimStartAction(piece, false, 2.0f);
    Frames(15);
    EXPECT_NEAR(Alpha(1), 1, 1e-3);
    EXPECT_NEAR(Alpha(2), 1, 1e-3);
    EXPECT_NEAR(Hand(1).x, 1, 1e-3);  // on the piece
    piece.GetTransform().SetRotation(engine::Quat::Euler(0, 0, 30));
    Frames(1);
    EXPECT_NEAR(fingers_->handGO2.Get()->GetTransform().EulerAngles().z, 30, 1e-2);  // turning with it
    fingers_->SimEndAction(piece, false, 2.0f);
    Frames(15);
    EXPECT_NEAR(Alpha(1), 0, 1e-3);  // the tied move hand ends with it
    EXPECT_NEAR(Alpha(2), 0, 1e-3);
    EXPECT_FALSE(fingers_->simGoRotate.Get());
    EXPECT_FALSE(fingers_->simGoMove.Get());
}

} // namespace
} // namespace inputtest

// The rulers: what shows in which state (the hint table), and a ruler on a loaded level made
// from the game's template, shown with its selected piece only, its aim arrow during a dial.
#include "game/board/Config.h"
#include "game/board/DragableWithRuler.h"
#include "game/input/BoardInput.h"
#include "game/input/PlaneScript.h"
#include "game/input/Ruler.h"
#include "game/input/RulerHints.h"
#include "game/input/SpriteWrapper.h"
#include "game/look/MeshRenderer.h"
#include "game/look/LevelView.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/Touch.h"
#include "engine/platform/AssetsFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace inputtest {
namespace {

using Solvane::ComputeRulerHints;
using Solvane::RulerHintInputs;
using Solvane::RulerHints;

// Covers ruler visibility from two sides. The table test feeds hand-built inputs to
// ComputeRulerHints and needs no scene. The fixture tests load a real level with two mirrors, feed
// it scripted touches one frame at a time and read the rulers' state between frames. Settings and
// the ruler template are static, so the fixture sets them up before each test and clears them once
// the view is gone. The last test leaves the pieces alone and drives one SpriteWrapper fade
// directly.
RulerHintInputs Plain() {
    RulerHintInputs in;
    in.shown = in.hasOwner = in.allowMoves = in.allowRotates = in.rotationDiscovered = in.canRotateInLevel = true;
    return in;
}

TEST(RulerHintsTest, WhatShowsInEachState) {
    struct Case {
        const char* name;
        RulerHintInputs in;
        RulerHints want;  // aimDir, oldArrows, oldCircle, moveGizmo, aimGizmo, moveHints, aimHints
    };
    // Each row names just what differs from Plain(). The changed copy is returned by value, so no
    // row sees another's change.
    auto with = [](auto change) {
        RulerHintInputs in = Plain();
        change(in);
        return in;
    };
    // The expected flags are positional, in the order noted at `want`. Setting moveDone with
    // hideHintsAfterSuccess, for example, clears moveHints alone: both gizmos and aimHints stay
    // on.
    const Case cases[] = {
        {"shown, idle", Plain(), {false, false, false, true, true, true, true}},
        {"hidden", with([](auto& i) { i.shown = false; }), {false, false, false, false, false, false, false}},
        {"moving hides the aim gizmo", with([](auto& i) { i.moveInProgress = true; }), {false, false, false, true, false, true, false}},
        {"a twist (aim without an arrow) hides the move gizmo",
         with([](auto& i) { i.aimInProgress = true; }), {false, false, false, false, true, false, true}},
        {"a dial shows the arrow", with([](auto& i) { i.aimInProgress = i.arrowHasAngle = true; }),
         {true, false, false, false, true, false, true}},
        {"legacy in a level shows nothing", with([](auto& i) { i.legacy = true; }), {false, false, false, false, false, false, false}},
        {"legacy in the sandbox: the old arrows and circle", with([](auto& i) { i.legacy = i.playground = true; }),
         {false, true, true, false, false, false, false}},
        {"hints go after success", with([](auto& i) { i.hideHintsAfterSuccess = i.moveDone = true; }),
         {false, false, false, true, true, false, true}},
        {"a level without rotation has no aim gizmo", with([](auto& i) { i.canRotateInLevel = false; }),
         {false, false, false, true, false, true, false}},
        {"rotation not yet discovered: no move gizmo", with([](auto& i) { i.rotationDiscovered = false; }),
         {false, false, false, false, true, false, true}},
        {"a piece that may not move", with([](auto& i) { i.allowMoves = false; }), {false, false, false, false, true, false, true}},
        {"no owner", with([](auto& i) { i.hasOwner = false; }), {false, false, false, false, false, false, false}},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's name
    // tells which state failed.
    for (const Case& c : cases) EXPECT_EQ(ComputeRulerHints(c.in), c.want) << c.name;
}

class RulerTest : public ::testing::Test {
protected:
    // The settings are reset first and then changed, so a test starts from the same configuration
    // whatever ran before it. The view must exist before InstallBoardInput, which takes its
    // engine.
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        Solvane::ResetGameConf();
        Solvane::GameConf().aim = std::string("glass");
        Solvane::GameConf().unlock_aim_only_when_required = false;
        view_ = std::make_unique<Solvane::LevelView>(engine::AssetsFolder::Path("templates"));
        Solvane::InstallBoardInput(view_->GetEngine());
        Solvane::PlaneScript::Create();
        // The tests rely on this order: Pieces()[0] is the mirror at x = -2 and Pieces()[1] the
        // one at x = 2.
        view_->Load(R"({"content": {"system_name": "solvane", "level_data": {"screen_width": 540, "screen_height": 960, "items": [
            {"id": "mirror", "uid": "1-a", "world_x": -2, "world_y": 0, "z_rotation": 0, "scale_x": null, "scale_y": null, "color_id": 0},
            {"id": "mirror", "uid": "2-b", "world_x": 2, "world_y": 0, "z_rotation": 0, "scale_x": null, "scale_y": null, "color_id": 0}],
            "record": null}}})");
        view_->Step(3);
    }
    // The view goes first, while the statics its pieces use are still in place. The template
    // pointer, selection and settings outlive the fixture and would otherwise leak into the next
    // test.
    void TearDown() override {
        view_.reset();
        engine::input::Touch::Reset();
        Solvane::DragableWithRuler::RulerTemplate = nullptr;
        Solvane::DragableWithRuler::Clear();
        Solvane::ResetGameConf();
        engine::Log::SetEchoToStderr(true);
    }
    Solvane::DragableWithRuler& Piece(size_t i) { return *view_->Pieces()[i]->GetComponent<Solvane::DragableWithRuler>(); }
    // GetRuler() gives a base type, hence the cast. The piece must have a ruler, which the test
    // asserts before its first use of this.
    Solvane::Ruler& RulerOf(size_t i) { return *dynamic_cast<Solvane::Ruler*>(Piece(i).GetRuler()); }
    // Each tick feeds input and the following frame lets the game act on it. A script already
    // partly played goes on from where it stands.
    void Play(engine::input::ScriptedInput& s) {
        while (!s.Done()) {
            s.Tick();
            view_->Step(1);
        }
        // One more frame after the last event, so its effects are visible to the checks.
        view_->Step(1);
    }
    std::unique_ptr<Solvane::LevelView> view_;
};

TEST_F(RulerTest, EachPieceHasARulerShownOnlyWhileItIsTheSelectedOneWithItsArrowDuringADial) {
    ASSERT_NE(Piece(0).GetRuler(), nullptr);
    ASSERT_NE(Piece(1).GetRuler(), nullptr);
    EXPECT_TRUE(Piece(0).IsInteractiveNow());
    using engine::input::ScriptPoint;
    engine::input::ScriptedInput s;
    s.Down(1, 0, ScriptPoint::World({-2, 0}));
    s.Up(2, 0, ScriptPoint::World({-2, 0}));
    Play(s);
    EXPECT_EQ(Solvane::DragableWithRuler::lastSelected.Get(), &Piece(0));
    EXPECT_TRUE(RulerOf(0).isShown);
    EXPECT_FALSE(RulerOf(1).isShown);
    // A dial from the background: the arrow shows while it lasts.
    engine::input::ScriptedInput dial;
    dial.Orbit(0, {-2, 0}, 2.5f, 0, -30, 1, 10);
    // Stepped by hand rather than with Play, which would run to the end of the gesture: the arrow
    // has to be seen in the middle of it.
    for (int i = 0; i < 5; ++i) {
        dial.Tick();
        view_->Step(1);
    }
    EXPECT_TRUE(RulerOf(0).aimInProgress);
    EXPECT_TRUE(RulerOf(0).AimDir.Get()->ActiveSelf());
    Play(dial);
    EXPECT_FALSE(RulerOf(0).AimDir.Get()->ActiveSelf());
    // Touching near the other piece (on its ruler, off the piece) selects that one.
    engine::input::ScriptedInput other;
    other.Down(1, 0, ScriptPoint::World({2, 1.1f}));
    other.Up(2, 0, ScriptPoint::World({2, 1.1f}));
    Play(other);
    EXPECT_EQ(Solvane::DragableWithRuler::lastSelected.Get(), &Piece(1));
    EXPECT_FALSE(RulerOf(0).isShown);
    EXPECT_TRUE(RulerOf(1).isShown);
    // A fixed piece's ruler goes inactive: the piece is no longer interactive.
    Solvane::FixPiece(Piece(1));
    // No frame runs after FixPiece, so both the piece and its ruler must change within the call
    // itself.
    EXPECT_FALSE(Piece(1).IsInteractiveNow());
    EXPECT_FALSE(RulerOf(1).Owner().ActiveSelf());
}

// A gizmo hidden and shown again mid-fade goes back from where it stands; one already invisible
// that is hidden again drops to 0 at once.
TEST_F(RulerTest, AGizmoFadesFromWhereItStands) {
    engine::SceneObject& o = engine::SceneObject::Create("gizmo");
    auto& mr = o.AddComponent<Solvane::MeshRenderer>();
    // Cleared before the wrapper is made, so the first fade starts from invisible.
    mr.material.color.a = 0;
    Solvane::SpriteWrapper w(&mr);
    // At 60 frames a second, seven frames are about 0.117 s, or 58% of a 0.2 s fade. The wide band
    // below leaves room for easing.
    w.SetVisibility(true, 1.0f, 0.2f);
    view_->Step(7);  // a little over half of the fade
    const float mid = w.Alpha();
    EXPECT_GT(mid, 0.3f);
    EXPECT_LT(mid, 0.95f);
    w.SetVisibility(false, 1.0f, 0.2f);
    // One frame is a twelfth of the fade. A fade restarted from 1 would still be above mid, and a
    // jump to 0 would fail the second check.
    view_->Step(1);
    EXPECT_LT(w.Alpha(), mid);
    EXPECT_GT(w.Alpha(), 0.2f);  // from where it stood, not from 1
    // Twenty frames are about 0.33 s, longer than the fade, so alpha must have landed on exactly
    // 0.
    view_->Step(20);
    EXPECT_EQ(w.Alpha(), 0);
    // Tiny but not zero, so the exact 0 below proves that the call wrote it; no frame runs in
    // between.
    mr.material.color.a = 0.000001f;  // invisible
    w.SetVisibility(false, 1.0f, 0.2f);
    EXPECT_EQ(w.Alpha(), 0);  // at once, no fade
}

} // namespace
} // namespace inputtest

// The gesture demonstrations: the decision table, and the move and rotate demonstrations on the
// level view's manual 60 Hz clock (timings, the hand's fades, touches that end them, the piece
// put back where it began).
#include "game/board/Config.h"
#include "game/board/DragableWithRuler.h"
#include "game/board/GameView.h"
#include "game/input/BoardInput.h"
#include "game/input/IntroLevel.h"
#include "game/input/IntroLevelGeneric.h"
#include "game/input/PlaneScript.h"
#include "game/look/LevelView.h"

#include "framework/state/ZanticPrefs.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Touch.h"
#include "engine/platform/AssetsFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace inputtest {
namespace {

using Solvane::ChooseTutorial;
using Solvane::GameConf;
using Solvane::IntroLevelGeneric;
using Solvane::TutorialChoice;

// Tests which demonstration is chosen, then how each one plays. The choice is a pure function
// checked by table; the rest runs on a level with one mirror, where the fixture counts frames so
// that a test can name moments in seconds. At those moments the tests read the piece's pose, the
// hand's alpha and makeDirty, which is true while a demonstration is running. A demonstration may
// finish by itself, be cut short by a touch, or give way when something else poses the piece. The
// fixed demonstrations at the end reuse the same level and clock.
TEST(TutorialChoiceTest, TheDecisionTable) {
    constexpr TutorialChoice None = TutorialChoice::None, Move = TutorialChoice::Move, Rotate = TutorialChoice::Rotate;
    struct Case {
        const char* name;
        bool withRotate;
        int moveTutLevel, rotateTutLevel, level;
        TutorialChoice want;
    };
    // A level of -1 or 0 means that demonstration has not been shown. With rotation and the rotate
    // one shown on 3, level 3 repeats it, level 1 repeats the move shown there, and level 5 gets
    // nothing. Without rotation, a finished rotate demonstration also rules out the move one,
    // except on the move's own level.
    const Case cases[] = {
        {"fresh player, level without rotation", false, -1, -1, 1, Move},
        {"move shown on 1, level 1 again", false, 1, -1, 1, Move},
        {"move shown on 1, level 2 without rotation", false, 1, -1, 2, None},
        {"move shown at 0 counts as not shown", false, 0, -1, 2, Move},
        {"rotate done, level without rotation never shown the move", false, -1, 3, 4, None},
        {"rotate done, the move's own level again", false, 2, 3, 2, Move},
        {"fresh player, level with rotation", true, -1, -1, 1, Rotate},
        {"move shown, first level with rotation", true, 1, -1, 2, Rotate},
        {"rotate shown on 3, level 3 again", true, 1, 3, 3, Rotate},
        {"rotate shown on 3, the move's level 1 (with rotation now)", true, 1, 3, 1, Move},
        {"rotate shown on 3, another level with rotation", true, 1, 3, 5, None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseTutorial(c.withRotate, c.moveTutLevel, c.rotateTutLevel, c.level), c.want) << c.name;
}

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        Solvane::ResetGameConf();
        GameConf().aim = std::string("");
        GameConf().tutorial_skipable3 = false;
        view_ = std::make_unique<Solvane::LevelView>(engine::AssetsFolder::Path("templates"));
        Solvane::InstallBoardInput(view_->GetEngine());
        Solvane::PlaneScript::Create();
        // The mirror starts at (1, -2) turned by 30, all different from zero, so a pose put back
        // can be told from one merely reset.
        view_->Load(R"({"content": {"system_name": "solvane", "level_data": {"screen_width": 540, "screen_height": 960, "items": [
            {"id": "mirror", "uid": "1-mirror", "world_x": 1, "world_y": -2, "z_rotation": 30, "scale_x": null, "scale_y": null, "color_id": 0}],
            "record": null}}})");
        // The component lives in the view's scene, so this pointer and piece_ are valid only until
        // TearDown resets view_.
        tutorials_ = &engine::SceneObject::Create("Tutorials").AddComponent<IntroLevelGeneric>();
        // These frames are not counted in frames_, so a test's clock still starts at 0.
        view_->Step(2);
        piece_ = &view_->Pieces().front()->GetTransform();
    }
    void TearDown() override {
        view_.reset();
        engine::input::Touch::Reset();
        Solvane::ResetGameConf();
        Solvane::DragableWithRuler::Clear();
        engine::Log::SetEchoToStderr(true);
    }
    // Runs frames until `seconds` have passed since the demonstration began.
    void RunTo(float seconds) {
        // The time is absolute, not a further wait: RunTo(0.1f) runs 6 frames, and RunTo(0.7f)
        // after it runs 36 more, to 42. The small term keeps float rounding from adding a frame. A
        // time already passed runs nothing.
        while (float(frames_) / 60.0f + 1e-4f < seconds) {
            view_->Step(1);
            ++frames_;
        }
    }
    float HandAlpha() const {
        engine::SceneObject* h = tutorials_->moveHand.Get();
        // -1 means the hand is gone, as distinct from 0, a hand that exists but is invisible.
        return h ? IntroLevelGeneric::HandAlpha(*h) : -1;
    }
    std::unique_ptr<Solvane::LevelView> view_;
    IntroLevelGeneric* tutorials_ = nullptr;
    engine::Transform* piece_ = nullptr;
    int frames_ = 0;
};

TEST_F(TutorialTest, TheMoveDemonstrationSlidesThePieceOutAndBackWhileTheHandFollows) {
    // The checks follow this timeline: 0.2 s delay, 0.5 s fade-in, one second out from x = 1 to
    // 11, one second back, then the fade-out. Half-way out is therefore 1.2 s, near x = 6.
    tutorials_->DoMoveTut(piece_->Owner());
    EXPECT_TRUE(tutorials_->makeDirty);
    RunTo(0.1f);
    EXPECT_NEAR(piece_->Position().x, 1, 1e-4);
    EXPECT_NEAR(HandAlpha(), 0, 1e-4);  // faint at first: fades in from 0.2 s
    RunTo(0.7f);
    EXPECT_NEAR(HandAlpha(), 1, 0.05);
    RunTo(1.2f);
    EXPECT_NEAR(piece_->Position().x, 6, 0.6);  // half-way out
    RunTo(1.7f);
    EXPECT_NEAR(piece_->Position().x, 11, 0.05);  // out by 10
    const engine::Vec3 hand = tutorials_->moveHand.Get()->GetTransform().Position();
    EXPECT_NEAR(hand.x, piece_->Position().x + IntroLevelGeneric::kHandOffset.x, 0.2);  // on the piece
    // The slide is along x only, so y is held to a far tighter tolerance.
    EXPECT_NEAR(hand.y, -2 + IntroLevelGeneric::kHandOffset.y, 1e-3);
    RunTo(2.75f);
    EXPECT_NEAR(piece_->Position().x, 1, 0.05);  // and back
    RunTo(3.0f);
    EXPECT_LT(HandAlpha(), 0.7f);  // fading out
    RunTo(3.3f);
    EXPECT_FALSE(tutorials_->makeDirty);
    EXPECT_FALSE(tutorials_->moveHand.Get());
    // Tighter than the 0.05 allowed at 2.75 s: once finished, the piece must stand where it began,
    // not just near it.
    EXPECT_NEAR(piece_->Position().x, 1, 1e-4);
    EXPECT_NEAR(piece_->Position().y, -2, 1e-4);
}

TEST_F(TutorialTest, ATouchEndsTheMoveDemonstrationAndPutsThePieceBack) {
    tutorials_->DoMoveTut(piece_->Owner());
    RunTo(1.3f);
    // Makes sure the piece is well away from its start; otherwise the return to 1 would prove
    // nothing.
    ASSERT_GT(piece_->Position().x, 3);
    engine::input::Touch::Down(0, {30, 30});
    // Two frames are enough for the touch to be noticed and the piece put back.
    RunTo(1.32f);
    EXPECT_FALSE(tutorials_->makeDirty);
    EXPECT_TRUE(tutorials_->tweens.empty());
    EXPECT_NEAR(piece_->Position().x, 1, 1e-4);
    RunTo(2.0f);
    EXPECT_NEAR(piece_->Position().x, 1, 1e-4);  // the killed slide never moves it again
}

TEST_F(TutorialTest, TheRotateDemonstrationHoldsTheBoardAndIgnoresTouchesUnlessSkippable) {
    // The turn runs from 1.2 s to 2.2 s, taking z from 30 to 10, and the way back ends at about
    // 3.2 s. The board is held from this call until the end.
    tutorials_->DoRotateTut(piece_->Owner());
    EXPECT_FALSE(Solvane::GameView::IsInteractive);
    RunTo(1.2f);  // 0.2 delay, two 0.5 fades: the turn has just begun
    RunTo(2.2f);
    EXPECT_NEAR(piece_->EulerAngles().z, 10, 0.5);  // turned by -20
    engine::input::Touch::Down(0, {30, 30});
    RunTo(2.3f);
    EXPECT_TRUE(tutorials_->makeDirty);  // the touch is ignored
    engine::input::Touch::Up(0, {30, 30});
    RunTo(3.25f);
    EXPECT_NEAR(piece_->EulerAngles().z, 30, 0.5);  // and back
    RunTo(4.0f);
    EXPECT_FALSE(tutorials_->makeDirty);
    EXPECT_TRUE(Solvane::GameView::IsInteractive);
    EXPECT_FALSE(tutorials_->rotateGO.Get());

    // Skippable: the board stays interactive and a touch ends it, the piece turned back.
    GameConf().tutorial_skipable3 = true;
    // The second demonstration needs its own zero. With the old count, already at 4 s, RunTo(1.8f)
    // would return without running a frame.
    frames_ = 0;
    tutorials_->DoRotateTut(piece_->Owner());
    EXPECT_TRUE(Solvane::GameView::IsInteractive);
    RunTo(1.8f);
    // Shows that the turn is well under way, so the 30 checked after the touch is a real return.
    EXPECT_LT(piece_->EulerAngles().z, 25);
    engine::input::Touch::Down(0, {30, 30});
    RunTo(1.85f);
    EXPECT_FALSE(tutorials_->makeDirty);
    EXPECT_NEAR(piece_->EulerAngles().z, 30, 1e-3);
}

TEST_F(TutorialTest, APoseSetByAnythingElseEndsTheDemonstrationAndStays) {
    GameConf().tutorial_skipable3 = true;
    tutorials_->DoRotateTut(piece_->Owner());
    RunTo(1.5f);  // turning
    // Written in mid-turn by something other than the demonstration. It must then stop without
    // finishing its turn and without restoring the (1, -2) and 30 it began with.
    piece_->SetPosition({-2, 3, 0});  // a stored solution applied
    piece_->SetRotation(engine::Quat::Euler(0, 0, 315));
    RunTo(1.6f);
    EXPECT_FALSE(tutorials_->makeDirty);
    EXPECT_FALSE(tutorials_->rotateGO.Get());
    // The turn back would still be running at this time, so a tween left alive would show up in
    // the pose.
    RunTo(3.0f);
    EXPECT_NEAR(piece_->Position().x, -2, 1e-4);
    EXPECT_NEAR(piece_->EulerAngles().z, 315, 1e-2);
}

TEST_F(TutorialTest, InAimModeGlassOnlyTheSecondHandShows) {
    // Set before DoRotateTut, so the demonstration starts in this mode.
    GameConf().aim = std::string("glass");
    tutorials_->DoRotateTut(piece_->Owner());
    engine::SceneObject* pivot = tutorials_->rotateGO.Get();
    ASSERT_NE(pivot, nullptr);
    // An ASSERT, because the lines below index both children.
    ASSERT_EQ(pivot->Children().size(), 2u);
    // The second hand stands 14 units above the first.
    EXPECT_NEAR(pivot->Children()[1]->GetTransform().Position().y - pivot->Children()[0]->GetTransform().Position().y, 14, 1e-3);
    RunTo(0.7f);  // the one fade before the turn
    EXPECT_NEAR(IntroLevelGeneric::HandAlpha(*pivot->Children()[0]), 0, 1e-4);
    EXPECT_GT(IntroLevelGeneric::HandAlpha(*pivot->Children()[1]), 0.9f);
}

TEST_F(TutorialTest, AReadyLevelArmsTheChoiceWhichWaitsForATouchablePiece) {
    // Leaves the level with no touchable piece before the choice is armed. tutReady stays at 0 or
    // above while armed and drops below 0 once the choice is made.
    Solvane::FixPiece(*piece_->Owner().GetComponent<Solvane::DragableWithRuler>());
    tutorials_->LevelReadyForLTutorial();
    RunTo(0.5f);
    EXPECT_GE(tutorials_->tutReady, 0);  // still armed: nothing to show it on
    EXPECT_FALSE(tutorials_->makeDirty);
    auto* d = piece_->Owner().GetComponent<Solvane::DragableWithRuler>();
    // Undoes FixPiece. The board is switched off before the next frame, so a touchable piece alone
    // is shown not to be enough.
    d->IsInteractive = true;
    d->SetInteractiveNow(true);
    Solvane::GameView::IsInteractive = false;  // a screen over the board: still armed
    RunTo(0.55f);
    EXPECT_GE(tutorials_->tutReady, 0);
    Solvane::GameView::IsInteractive = true;
    RunTo(0.6f);
    EXPECT_LT(tutorials_->tutReady, 0);
    // A level with rotation (no level map here) and no rotate demonstration yet: the rotate one.
    EXPECT_TRUE(tutorials_->makeDirty);
    // makeDirty only says that something is playing; this tells that it is not the move
    // demonstration.
    EXPECT_FALSE(tutorials_->moveTut);
}

} // namespace
} // namespace inputtest

namespace inputtest {
namespace {

// A fixed demonstration of a hand-made scene: a hand picture and the level's mirror.
class FixedTutorialTest : public TutorialTest {
protected:
    // Nothing here starts the demonstration: the component does so itself in a later frame. The
    // number and references are set after AddComponent, so they must be in place before the next
    // Step.
    Solvane::IntroLevel& Make(int num) {
        engine::SceneObject& hand = Solvane::IntroLevelGeneric::GetHandObject();
        auto& intro = engine::SceneObject::Create("Intro").AddComponent<Solvane::IntroLevel>();
        intro.moveHand = engine::Ref<engine::SceneObject>(&hand);
        intro.moveObject = engine::Ref<engine::SceneObject>(&piece_->Owner());
        intro.TutorialNum = num;
        return intro;
    }
};

TEST_F(FixedTutorialTest, DemonstrationOneSlidesThePieceAndMarksItPlayedAndATouchStopsIt) {
    Solvane::GameView::IsInteractive = false;
    Solvane::IntroLevel& intro = Make(1);
    RunTo(0.5f);
    EXPECT_FALSE(intro.started);  // waits for an interactive board
    Solvane::GameView::IsInteractive = true;
    // The wait above used half a second, and the times below count from when the board became
    // interactive.
    frames_ = 0;
    RunTo(0.05f);
    EXPECT_TRUE(intro.started);
    // Already stored at 0.05 s, so it is written at the start and a demonstration cut short still
    // counts as played. The default is false, so true must come from the store.
    EXPECT_TRUE(Zantic::Zanlib::ZanticPrefs::GetBool("tutorial_1_played", false));
    RunTo(2.55f);  // 0.5 delay, a 1 s fade, then 1 s out
    // The slide is fully out here, from 1 to -10, so the touch that follows has the whole way to
    // undo.
    EXPECT_NEAR(piece_->Position().x, -10, 0.05);
    engine::input::Touch::Down(0, {30, 30});
    RunTo(2.6f);
    EXPECT_TRUE(intro.tweens.empty());
    EXPECT_FALSE(intro.moveHand.Get());
    EXPECT_NEAR(piece_->Position().x, 1, 1e-4);
}

TEST_F(FixedTutorialTest, AnUnknownNumberShowsNothing) {
    Solvane::IntroLevel& intro = Make(7);
    RunTo(3.0f);
    // The component still counts as started, so an unknown number is used up rather than retried
    // each frame.
    EXPECT_TRUE(intro.started);
    EXPECT_FALSE(intro.makeDirty);
    EXPECT_NEAR(piece_->Position().x, 1, 1e-4);
    // By 3 s demonstration one would have faded its hand in; here the hand still exists but stays
    // invisible.
    EXPECT_NEAR(Solvane::IntroLevelGeneric::HandAlpha(*intro.moveHand.Get()), 0, 1e-4);
}

} // namespace
} // namespace inputtest

// Scripted fingers on the real components of a loaded level (the catalogue's templates, the
// background plane, the touch package as the frame's input step, the level camera as its view):
// each case plays a script and checks the pose the piece ends in.
#include "game/board/Config.h"
#include "game/board/DragableWithRuler.h"
#include "game/board/GameView.h"
#include "game/board/Rail.h"
#include "game/input/BoardInput.h"
#include "game/input/PlaneScript.h"
#include "game/look/LevelView.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/Selectable.h"
#include "engine/input/Touch.h"
#include "engine/platform/AssetsFolder.h"
#include "engine/platform/SaveGameStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace inputtest {
namespace {

using engine::Vec2;
using engine::Vec3;
using engine::input::ScriptedInput;
using engine::input::ScriptPoint;
using engine::input::ScriptStep;
using Solvane::DragableWithRuler;
using Solvane::GameConf;

constexpr float kPi = 3.14159265358979f;

// A rail that keeps its piece inside a box of the level plane.
class BoxRail final : public Solvane::IRail {
public:
    // The limits apply to the piece's position, not to its outline.
    Vec2 min{-1, -0.5f}, max{1, 0.5f};
    void ApplyMove(engine::Transform& target, Vec3 newPos) override {
        // Writes the clamped position straight to the target, each axis by itself, and passes z
        // through: a move to (3, 3) ends at (1, 0.5).
        target.SetPosition({std::clamp(newPos.x, min.x, max.x), std::clamp(newPos.y, min.y, max.y), newPos.z});
    }
};

// One piece of the catalogue on an empty board.
std::string OnePieceLevel(const std::string& code, Vec2 at, float zRotation) {
    // The code goes into the JSON unescaped, so it must not contain quotes or backslashes.
    // std::to_string keeps six decimals, finer than the tolerances in ExpectPose.
    return R"({"content": {"system_name": "solvane", "level_data": {"screen_width": 540, "screen_height": 960, "items": [
        {"id": ")" + code + R"(", "uid": "1-piece", "world_x": )" + std::to_string(at.x) + R"(, "world_y": )" +
           std::to_string(at.y) + R"(, "z_rotation": )" + std::to_string(zRotation) +
           R"(, "scale_x": null, "scale_y": null, "color_id": 0}], "record": null}}})";
}

// Unit vector at an angle counted counter-clockwise from +y: 0 gives (0, 1), 90 gives (-1, 0). It
// is also the up axis of a piece with that z rotation.
Vec2 Dir(float deg) { return {-std::sin(deg * kPi / 180), std::cos(deg * kPi / 180)}; }

// Each test sets its configuration, loads one piece, then plays a script frame by frame. The
// configuration and the selection are global, so they are put into a known state before each load;
// settings a test needs from the start must be made before Load.
class PieceTouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        Solvane::ResetGameConf();
        GameConf().aim = std::string("");  // precision moves and twists (cases set other modes)
        GameConf().snap_grid_default = false;
        GameConf().snap_rotate_default = true;
        GameConf().ctrl_move_while_rotate = false;
        GameConf().ctrl_precision_touch = std::string("on");
        GameConf().unlock_aim_only_when_required = false;
        DragableWithRuler::Clear();
    }
    // The view goes first, so the pieces close while the configuration of the case still holds.
    // Running this twice in a row does no harm, which the table tests rely on.
    void TearDown() override {
        view_.reset();
        engine::input::Touch::Reset();
        Solvane::ResetGameConf();
        engine::Log::SetEchoToStderr(true);
    }
    // The returned reference points into view_ and ends with it, at the next Load or at TearDown.
    DragableWithRuler& Load(const std::string& code, Vec2 at, float zRotation) {
        view_ = std::make_unique<Solvane::LevelView>(engine::AssetsFolder::Path("templates"));
        // Input and plane script are set up before the level is loaded, so they are in place when
        // its piece first runs.
        Solvane::InstallBoardInput(view_->GetEngine());
        Solvane::PlaneScript::Create();
        view_->Load(OnePieceLevel(code, at, zRotation));
        view_->Step(2);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this function has to
        // return a reference.
        EXPECT_EQ(view_->Pieces().size(), 1u);
        DragableWithRuler* piece = view_->Pieces().front()->GetComponent<DragableWithRuler>();
        EXPECT_NE(piece, nullptr);
        return *piece;
    }
    void Play(ScriptedInput& script) {
        while (!script.Done()) {
            // The touches of a frame are fed in before that frame is stepped, so the board sees
            // them in the same frame.
            script.Tick();
            view_->Step(1);
        }
        // Two more frames without events, so that work following the last release is done before
        // the pose is checked.
        view_->Step(2);
    }
    // A tap on the piece selects it.
    void Tap(ScriptedInput& s, int frame, Vec2 at) {
        s.Down(frame, 0, ScriptPoint::World(at));
        // Released one frame later at the same point, so that no movement turns the tap into a
        // drag.
        s.Up(frame + 1, 0, ScriptPoint::World(at));
    }
    // Owns the level and its pieces; empty before Load and after TearDown.
    std::unique_ptr<Solvane::LevelView> view_;
};

struct Pose {
    float x, y, zDeg;
};

void ExpectPose(const DragableWithRuler& piece, Pose want) {
    const Vec3 p = piece.GetTransform().Position();
    EXPECT_NEAR(p.x, want.x, 1e-3);
    EXPECT_NEAR(p.y, want.y, 1e-3);
    EXPECT_NEAR(p.z, 0, 1e-4);
    float z = piece.CurrentZ();
    // The same angle may be read a full turn lower: with 270 wanted, a reading of -90 differs by
    // 360 and is lifted to 270.
    if (want.zDeg - z > 180) z += 360;
    EXPECT_NEAR(z, want.zDeg, 1e-2);
}

// ---- The table ----

struct Case {
    const char* name;
    const char* code;     // catalogue piece
    Pose start;           // where the level puts it
    // Runs after SetUp and before Load, so the level starts under it; null keeps the fixture's
    // settings.
    std::function<void()> settings;               // configuration of the case
    // Runs on the loaded piece, one frame before the script begins; null leaves the piece as
    // loaded.
    std::function<void(DragableWithRuler&)> prepare;  // piece flags of the case
    std::function<void(ScriptedInput&)> script;   // the fingers
    Pose want;            // where it ends
};

TEST_F(PieceTouchTest, ScriptedFingersLeaveEachPieceInItsExpectedPose) {
    auto drag = [](Vec2 from, Vec2 to) {
        // Captured by value, because from and to are gone by the time the script is built.
        return [=](ScriptedInput& s) { s.Drag(0, ScriptPoint::World(from), ScriptPoint::World(to), 1, 12); };
    };
    // Some expected poses are worked out by hand. The grab 0.3 to the right of the piece keeps
    // that distance, so a finger ending at (2.8, -2) leaves the piece at (2.5, -2). On a single
    // axis the drag is projected onto the up axis: at 90 degrees that axis is (-1, 0), so (1, 1)
    // becomes (1, 0); at 48 degrees the drag (-1, 1) has length sin + cos = 1.412 along it, which
    // gives about (-1.050, 0.945). At 20 degrees the constraint does not apply.
    const std::vector<Case> cases = {
        {"drag with grid snap: (2.5, -1.55) snaps to (2, -2)", "mirror", {1.5f, -3, 0},
         [] { GameConf().snap_grid_default = true; }, nullptr, drag({1.5f, -3}, {2.5f, -1.55f}), {2, -2, 0}},
        {"drag with grid snap: (3.5, 0.49) snaps to (4, 0)", "mirror", {1.5f, -3, 0},
         [] { GameConf().snap_grid_default = true; }, nullptr, drag({1.5f, -3}, {3.5f, 0.49f}), {4, 0, 0}},
        {"a drag keeps the grab offset", "mirror", {1.5f, -3, 0}, nullptr, nullptr,
         drag({1.8f, -3}, {2.8f, -2}), {2.5f, -2, 0}},
        {"a piece that may not move stays", "mirror", {1.5f, -3, 0}, nullptr,
         [](DragableWithRuler& p) { p.AllowMoves = false; }, drag({1.5f, -3}, {2.5f, -2}), {1.5f, -3, 0}},
        {"precision move from the plane: a tenth, never grid-snapped", "mirror", {0, 0, 0},
         [] { GameConf().snap_grid_default = true; }, nullptr,
         [](ScriptedInput& s) {
             s.Down(1, 0, ScriptPoint::World({0, 0}));  // select the piece
             s.Up(2, 0, ScriptPoint::World({0, 0}));
             // The drag starts away from the piece and covers (1, 0.5), of which a tenth is (0.1,
             // 0.05). Snapping to the grid would pull that back to the origin.
             s.Drag(1, ScriptPoint::World({-2, 4}), ScriptPoint::World({-1, 4.5f}), 5, 10);
         },
         {0.1f, 0.05f, 0}},
        {"precision touch off: the plane does nothing", "mirror", {0, 0, 0},
         [] { GameConf().ctrl_precision_touch = std::string("off"); }, nullptr,
         [](ScriptedInput& s) {
             s.Down(1, 0, ScriptPoint::World({0, 0}));
             s.Up(2, 0, ScriptPoint::World({0, 0}));
             // The same touches as in the precision case above, so only the setting can account
             // for the piece staying put.
             s.Drag(1, ScriptPoint::World({-2, 4}), ScriptPoint::World({-1, 4.5f}), 5, 10);
         },
         {0, 0, 0}},
        {"single-axis piece at 90 degrees slides along its up axis only", "mirror", {0, 0, 90}, nullptr,
         [](DragableWithRuler& p) { p.SingleAxisMove = true; }, drag({0, 0}, {1, 1}), {1, 0, 90}},
        {"single-axis piece at 45 degrees + 3 follows its up axis", "mirror", {0, 0, 48}, nullptr,
         [](DragableWithRuler& p) { p.SingleAxisMove = true; }, drag({0, 0}, {-1, 1}),
         {-std::sin(48 * kPi / 180) * (std::sin(48 * kPi / 180) + std::cos(48 * kPi / 180)),
          std::cos(48 * kPi / 180) * (std::sin(48 * kPi / 180) + std::cos(48 * kPi / 180)), 48}},
        {"single-axis piece at 20 degrees moves freely", "mirror", {0, 0, 20}, nullptr,
         [](DragableWithRuler& p) { p.SingleAxisMove = true; }, drag({0, 0}, {1, 1}), {1, 1, 20}},
        {"a piece on a rail is clamped to it", "mirror", {0, 0, 0}, nullptr,
         [](DragableWithRuler& p) { p.Track = engine::Ref<Solvane::IRail>(&p.Owner().AddComponent<BoxRail>()); },
         drag({0, 0}, {3, 3}), {1, 0.5f, 0}},
        {"a light source aimed by dial turns with the finger and snaps", "light_source", {0, 0, 0},
         [] { GameConf().aim = std::string("glass"); },
         [](DragableWithRuler& p) {
             // Unlike the mirrors, the light source is made interactive and given a Selectable by
             // the case itself, before the tap that selects it.
             p.IsInteractive = true;
             p.SetInteractiveNow(true);
             p.Owner().AddComponent<engine::input::Selectable>();
         },
         [](ScriptedInput& s) {
             s.Down(1, 0, ScriptPoint::World({0, 0}));  // select the source
             s.Up(2, 0, ScriptPoint::World({0, 0}));
             // A turn of -88 from 0 leaves 272, which the snap takes to 270.
             s.Orbit(1, {0, 0}, 3, 0, -88, 5, 20);      // a quarter turn clockwise, to 2 degrees short
         },
         {0, 0, 270}},
        {"aiming by dial without snapping follows the finger exactly", "light_source", {0, 0, 30},
         [] {
             GameConf().aim = std::string("legacy_glass");
             GameConf().snap_rotate_default = false;
         },
         [](DragableWithRuler& p) {
             p.IsInteractive = true;
             p.SetInteractiveNow(true);
             p.Owner().AddComponent<engine::input::Selectable>();
         },
         [](ScriptedInput& s) {
             s.Down(1, 0, ScriptPoint::World({0, 0}));
             s.Up(2, 0, ScriptPoint::World({0, 0}));
             // Only the change since the grab counts, not where the finger stands: 30 + 60 = 90,
             // although the finger ends at 160.
             s.Orbit(1, {0, 0}, 2, 100, 160, 5, 20);  // grabbed at 100, turned by +60
         },
         {0, 0, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework calls SetUp and TearDown once for the whole table, so each case calls
        // them again to start from a fresh configuration, selection and level.
        SetUp();
        if (c.settings) c.settings();
        DragableWithRuler& piece = Load(c.code, {c.start.x, c.start.y}, c.start.zDeg);
        if (c.prepare) c.prepare(piece);
        view_->Step(1);  // the piece takes what the case added
        ScriptedInput script;
        c.script(script);
        Play(script);
        // Has to come before TearDown, which destroys the piece.
        ExpectPose(piece, c.want);
        TearDown();
    }
}

// Two fingers on the piece twisting it: the sticky 45-degree snap, step by step.
TEST_F(PieceTouchTest, ATwistFollowsFreelyUntilItsFreeAngleNearsAMultipleOf45ThenHoldsIt) {
    DragableWithRuler& piece = Load("mirror", {0, 0}, 10);
    ScriptedInput s;
    float angle = 0;
    int frame = 1;
    // The two fingers stay opposite each other, 0.5 from the origin, and act in the same frame.
    // Their midpoint never moves, so the script is a pure twist.
    auto place = [&](ScriptStep::Kind kind) {
        s.Add({frame, kind, 0, ScriptPoint::World(Dir(angle) * 0.5f)});
        s.Add({frame, kind, 1, ScriptPoint::World(Dir(angle + 180) * 0.5f)});
    };
    place(ScriptStep::Kind::Down);
    struct Step {
        float twist;   // degrees this frame
        float want;    // the piece's angle after it
    };
    // The free angle runs 38, 42, 44, 46, 50, 45, 35 from the start at 10. The piece is held at 45
    // while that angle is within the band: 42 is caught, 38 and 50 are not. The free angle keeps
    // counting during the hold, so the fifth step gives 50; adding 4 to the held 45 would give 49.
    const Step steps[] = {{28, 38}, {4, 45}, {2, 45}, {2, 45}, {4, 50}, {-5, 45}, {-10, 35}};
    std::vector<int> frames;
    for (const Step& st : steps) {
        // Leaves a frame without events between two moves.
        frame += 2;
        angle += st.twist;
        place(ScriptStep::Kind::Move);
        frames.push_back(frame);
    }
    frame += 2;
    place(ScriptStep::Kind::Up);
    size_t next = 0;
    while (!s.Done()) {
        s.Tick();
        view_->Step(1);
        // Checked right after the frame of the move, before the next twist changes the angle.
        if (next < frames.size() && s.Frame() == frames[next]) {
            SCOPED_TRACE("after twist " + std::to_string(next + 1));
            ExpectPose(piece, {0, 0, steps[next].want});
            ++next;
        }
    }
    // Without this, a frame number that never matched would skip the checks and still pass.
    EXPECT_EQ(next, frames.size());
}

TEST_F(PieceTouchTest, InAimModeGlassTwoFingersNeitherMoveNorTurnAndWithTheLevelSnapOffTheTwistIsFree) {
    GameConf().aim = std::string("glass");
    GameConf().ctrl_move_while_rotate = true;
    DragableWithRuler& piece = Load("mirror", {0, 0}, 10);
    ScriptedInput s;
    s.Down(1, 0, ScriptPoint::World({0.5f, 0}));
    s.Down(1, 1, ScriptPoint::World({-0.5f, 0}));
    // Moves the midpoint to (1.5, 1) and turns the pair by 30 degrees, from -90 to -60. In this
    // mode neither may reach the piece, even with moving while rotating switched on.
    s.Move(3, 0, ScriptPoint::World(Vec2{1.5f, 1} + Dir(-60) * 0.5f));
    s.Move(3, 1, ScriptPoint::World(Vec2{1.5f, 1} - Dir(-60) * 0.5f));
    s.Up(5, 0, ScriptPoint::World({0.5f, 0}));
    s.Up(5, 1, ScriptPoint::World({-0.5f, 0}));
    Play(s);
    ExpectPose(piece, {0, 0, 10});
    // Without the snap setting, the same twist in another mode turns by exactly the twist.
    GameConf().aim = std::string("");
    GameConf().snap_rotate_default = false;
    GameConf().ctrl_move_while_rotate = false;
    // A new script counts its frames from the start again; the piece still stands at 10.
    ScriptedInput t;
    t.Down(1, 0, ScriptPoint::World(Dir(-90) * 0.5f));
    t.Down(1, 1, ScriptPoint::World(Dir(90) * 0.5f));
    // A twist of 32 makes 10 + 32 = 42, an angle the snap would have drawn to 45, as in the test
    // before.
    t.Move(3, 0, ScriptPoint::World(Dir(-90 + 32) * 0.5f));
    t.Move(3, 1, ScriptPoint::World(Dir(90 + 32) * 0.5f));
    t.Up(5, 0, ScriptPoint::World(Dir(-90 + 32) * 0.5f));
    t.Up(5, 1, ScriptPoint::World(Dir(90 + 32) * 0.5f));
    Play(t);
    ExpectPose(piece, {0, 0, 42});
}

TEST_F(PieceTouchTest, SelectionNeedsAnInteractiveBoardAndTheWheelTurnsTheSelectedPiece) {
    DragableWithRuler& piece = Load("mirror", {0, 0}, 0);
    DragableWithRuler::Clear();  // the ruler's start selected its piece on the interactive board
    Solvane::GameView::IsInteractive = false;
    ScriptedInput s;
    Tap(s, 1, {0, 0});
    Play(s);
    EXPECT_EQ(DragableWithRuler::lastSelected.Get(), nullptr);
    // Set back for the second half and for later tests, since the fixture does not restore it.
    Solvane::GameView::IsInteractive = true;
    ScriptedInput t;
    Tap(t, 1, {0, 0});
    // One wheel step is worth 15 degrees. The last step goes back from 45 to 30, so the snap must
    // not hold the piece against the wheel.
    t.Wheel(4, ScriptPoint::World({0, 0}), 2);   // 30 degrees counter-clockwise
    t.Wheel(5, ScriptPoint::World({0, 0}), 1);   // 45: snapped
    t.Wheel(6, ScriptPoint::World({0, 0}), -1);  // free angle 30: leaves the band
    Play(t);
    EXPECT_EQ(DragableWithRuler::lastSelected.Get(), &piece);
    ExpectPose(piece, {0, 0, 30});
    DragableWithRuler::Clear();
    EXPECT_EQ(DragableWithRuler::lastSelected.Get(), nullptr);
    DragableWithRuler::Clear();  // nothing selected: nothing happens
}

} // namespace
} // namespace inputtest

namespace inputtest {
namespace {

// With the level map "PLAY" a piece keeps its pose across a reload of its level; with any other
// map it starts where the level puts it.
TEST_F(PieceTouchTest, PosesAreKeptAcrossAReloadOnlyWithThePlayMap) {
    for (const char* map : {"PLAY", "flat_cool"}) {
        SCOPED_TRACE(map);
        SetUp();
        engine::SaveGameStore::Main().Open(std::nullopt);  // memory only
        // Set before Load, and left unchanged until the level has closed and opened again.
        GameConf().level_map = std::string(map);
        Load("mirror", {1.5f, -3}, 0);
        ScriptedInput s;
        s.Drag(0, ScriptPoint::World({1.5f, -3}), ScriptPoint::World({1, 2}), 1, 10);
        Play(s);
        DragableWithRuler& moved = *view_->Pieces().front()->GetComponent<DragableWithRuler>();
        // Turned directly rather than by fingers, so the angle does not depend on the aim or snap
        // settings.
        moved.GetTransform().SetRotation(engine::Quat::Euler(0, 0, 45));
        // From here on the reference moved is dangling.
        view_.reset();  // the level closes: its pieces store their poses
        // The level text is the same as before and still asks for (1.5, -3) at 0, so a pose of (1,
        // 2) at 45 can only come from the store.
        DragableWithRuler& again = Load("mirror", {1.5f, -3}, 0);
        if (std::string(map) == "PLAY") ExpectPose(again, {1, 2, 45});
        else ExpectPose(again, {1.5f, -3, 0});
        TearDown();
    }
    // The store is shared by the whole process, so the poses kept here are cleared before other
    // tests run.
    engine::SaveGameStore::Main().Reset();
}

} // namespace
} // namespace inputtest

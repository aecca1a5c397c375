// The touch package: fingers, taps, the frame order of fed events, selectables, gestures and
// scripted fingers, each through a real engine on a fixed 60 Hz clock.
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Gestures.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/Selectable.h"
#include "engine/input/Touch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace inputtest {

using namespace engine;
using namespace engine::input;

// Feeds pointer events to Touch, steps a real engine and checks fingers, the log of down, tap and
// up, or which Selectable was picked or selected. Fed events wait until the next step plays them,
// so a check that depends on them has to follow Frames. Touch keeps its state in statics, which is
// why it is reset before and after each test and attached to the engine that test has made. The
// gesture and parser tests need no engine: they work on values alone.
class TouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Touch::Reset();
        EngineConfig config;
        // Time advances by 1/60 s per step and not by the wall clock, so 30 frames are half a
        // second however fast the test runs.
        config.fixedDelta = 1.0 / 60.0;
        engine_ = std::make_unique<Engine>(config);
        Touch::AttachTo(*engine_);
        Touch::OnFingerDown.Subscribe([this](Finger& f) { log_.push_back("down " + std::to_string(f.index)); });
        Touch::OnFingerUp.Subscribe([this](Finger& f) { log_.push_back("up " + std::to_string(f.index)); });
        Touch::OnFingerTap.Subscribe([this](Finger& f) {
            log_.push_back("tap " + std::to_string(f.index) + " x" + std::to_string(f.tapCount));
        });
    }
    void TearDown() override {
        engine_.reset();
        Touch::Reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Step();
    }
    // Callers that ask for a Box pass a radius of 0 and set Size themselves. Tests use the same
    // numbers for pixels and world positions.
    Selectable& MakeSelectable(const std::string& name, Vec2 at, Selectable::PickShape shape, float radius, int priority = 0) {
        SceneObject& o = SceneObject::Create(name);
        o.GetTransform().SetPosition({at.x, at.y, 0});
        auto& s = o.AddComponent<Selectable>();
        s.Shape = shape;
        s.Radius = radius;
        s.Priority = priority;
        return s;
    }

    std::unique_ptr<Engine> engine_;
    std::vector<std::string> log_;
};

// ---- Fingers and taps ----

TEST_F(TouchTest, AClickWithinOneFrameIsDownThisFrameAndUpTheNextAsATap) {
    Touch::Down(0, {100, 100});
    Touch::Up(0, {101, 100});
    Frames(1);
    ASSERT_EQ(Touch::Fingers().size(), 1u);
    EXPECT_TRUE(Touch::Fingers()[0]->down);
    EXPECT_EQ(log_, (std::vector<std::string>{"down 0"}));
    Frames(1);
    // The release was fed before the first step but held back for this one, so code that runs once
    // per frame gets to see the finger down.
    EXPECT_TRUE(Touch::Fingers().empty());
    EXPECT_EQ(log_, (std::vector<std::string>{"down 0", "tap 0 x1", "up 0"}));
    EXPECT_EQ(Touch::Pending(), 0u);
}

TEST_F(TouchTest, TapsInARowCountUpAndAWanderingOrLongPressIsNoTap) {
    struct Case {
        const char* name;
        int holdFrames;   // frames between down and up
        Vec2 upAt;        // where it lifts (down at 100, 100)
        bool tap;
    };
    const Case cases[] = {
        {"quick", 2, {105, 100}, true},
        {"long press", 30, {100, 100}, false},  // half a second
        {"wandered", 2, {130, 100}, false},     // 30 pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        Frames(60);  // far from any earlier tap
        Touch::Down(0, {100, 100});
        Frames(c.holdFrames);
        Touch::Up(0, c.upAt);
        Frames(1);
        // A tap is logged between down and up, so it is the second entry; for a press that is no
        // tap, that entry is the up. rfind with position 0 tests the start of the string.
        const bool tapped = !log_.empty() && log_[1].rfind("tap", 0) == 0;
        EXPECT_EQ(tapped, c.tap);
    }
    // Two quick taps close together: the second counts 2; a third far away starts at 1 again.
    log_.clear();
    Frames(60);
    // The second point is about 11 pixels from the first, sqrt(100 + 25), and continues the row;
    // the third is over 400 pixels from the second and starts a new one.
    for (Vec2 at : {Vec2{200, 200}, Vec2{210, 205}, Vec2{400, 600}}) {
        Touch::Down(0, at);
        Frames(1);
        Touch::Up(0, at);
        Frames(2);
    }
    EXPECT_EQ(log_, (std::vector<std::string>{"down 0", "tap 0 x1", "up 0", "down 0", "tap 0 x2", "up 0", "down 0",
                                              "tap 0 x1", "up 0"}));
}

TEST_F(TouchTest, MovesAreSeenAsDeltasAndAFingerHasNoMovementInItsFirstFrame) {
    Touch::Down(3, {10, 10});
    // Press and move fall in the same frame. The finger ends it at (20, 10), yet reports no
    // movement, while its start position stays at (10, 10).
    Touch::Move(3, {20, 10});
    Frames(1);
    Finger* f = Touch::FindFinger(3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ScreenDelta(), (Vec2{0, 0}));
    Touch::Move(3, {25, 14});
    Frames(1);
    // (25, 14) less (20, 10): the delta counts from the position at the end of the frame before,
    // not from the press.
    EXPECT_EQ(f->ScreenDelta(), (Vec2{5, 4}));
    EXPECT_EQ(f->startScreenPosition, (Vec2{10, 10}));
    Frames(1);
    EXPECT_EQ(f->ScreenDelta(), (Vec2{0, 0}));  // no event: it stood still
    // Events of unknown pointers and a second press of a held one change nothing.
    Touch::Move(9, {1, 1});
    Touch::Up(9, {1, 1});
    Touch::Down(3, {30, 30});
    Frames(1);
    EXPECT_EQ(Touch::Fingers().size(), 1u);
    EXPECT_EQ(log_, (std::vector<std::string>{"down 3"}));
}

TEST_F(TouchTest, ACancelledFingerLeavesWithoutATapAndBadWheelTurnsAreDropped) {
    Touch::Down(0, {1, 1});
    Frames(1);
    // With Up, a short press on the same spot would count as a tap; Cancel logs the up alone.
    Touch::Cancel(0);
    Frames(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"down 0", "up 0"}));
    std::vector<float> turns;
    Touch::OnWheel.Subscribe([&](const WheelTurn& w) { turns.push_back(w.notches); });
    Touch::Wheel({0, 0}, 0);
    Touch::Wheel({0, 0}, NAN);
    Touch::Wheel({0, 0}, INFINITY);
    Touch::Wheel({0, 0}, -2);
    Frames(1);
    EXPECT_EQ(turns, (std::vector<float>{-2}));
}

// ---- Selectables ----

TEST_F(TouchTest, PickingPrefersPriorityThenTheNearestCentreAndABackgroundTakesTheRest) {
    Selectable& plane = MakeSelectable("plane", {0, 0}, Selectable::PickShape::Everywhere, 0, -100);
    Selectable& a = MakeSelectable("a", {0, 0}, Selectable::PickShape::Circle, 50);
    Selectable& b = MakeSelectable("b", {60, 0}, Selectable::PickShape::Circle, 50);
    Selectable& top = MakeSelectable("top", {200, 200}, Selectable::PickShape::Circle, 30, 5);
    Selectable& under = MakeSelectable("under", {200, 200}, Selectable::PickShape::Circle, 30);
    Selectable& off = MakeSelectable("off", {400, 400}, Selectable::PickShape::None, 30);
    Frames(1);
    struct Case {
        Vec2 at;
        Selectable* picked;
    };
    // At (10, 0) a's centre is 10 away and b's 50, so a wins; at (40, 0) it is 40 against 20 and b
    // wins. Top and under share centre and radius, so only the priority of 5 against 0 decides
    // there. The plane's -100 makes it the choice only where nothing else is hit.
    const Case cases[] = {
        {{10, 0}, &a},        // in both circles, nearer a
        {{40, 0}, &b},        // in both, nearer b
        {{0, -45}, &a},       // only in a
        {{205, 200}, &top},   // higher priority over the nearer equal
        {{400, 400}, &plane}, // a shape None is never touched
        {{500, 900}, &plane}, // nothing else there
    };
    for (const Case& c : cases) EXPECT_EQ(Selectable::PickAt(c.at), c.picked) << c.at.x << "," << c.at.y;
    (void)under;
    (void)off;
    // Without the background, nothing is picked where no shape is.
    plane.Owner().SetActive(false);
    EXPECT_EQ(Selectable::PickAt({500, 900}), nullptr);
}

TEST_F(TouchTest, ASelectionOutlastsItsFingersAndOnlyFingersThatBeganOnItSelectIt) {
    Selectable& a = MakeSelectable("a", {100, 100}, Selectable::PickShape::Circle, 20);
    Selectable& b = MakeSelectable("b", {300, 100}, Selectable::PickShape::Box, 0);
    b.Size = {40, 40};
    std::vector<std::string> notes;
    a.OnSelected.Subscribe([&](Finger*) { notes.push_back("a selected"); });
    a.OnDeselected.Subscribe([&] { notes.push_back("a deselected"); });
    a.OnSelectUp.Subscribe([&](Finger&) { notes.push_back("a up"); });
    a.OnTap.Subscribe([&](Finger&) { notes.push_back("a tap"); });
    b.OnSelected.Subscribe([&](Finger*) { notes.push_back("b selected"); });
    Frames(1);
    Touch::Down(0, {105, 100});
    Frames(1);
    EXPECT_TRUE(a.IsSelected());
    ASSERT_EQ(a.SelectingFingers().size(), 1u);
    Touch::Move(0, {300, 100});  // over b: still a's finger
    Frames(1);
    EXPECT_TRUE(a.IsSelected());
    EXPECT_FALSE(b.IsSelected());
    // Lifting over b still raises a's OnSelectUp, as the finger belongs to a. It moved 195 pixels,
    // so no tap is noted.
    Touch::Up(0, {300, 100});
    Frames(1);
    EXPECT_TRUE(a.IsSelected());  // the selection stays
    EXPECT_TRUE(a.SelectingFingers().empty());
    Touch::Down(1, {310, 110});   // in b's box
    Frames(1);
    EXPECT_TRUE(b.IsSelected());
    EXPECT_FALSE(a.IsSelected());
    Touch::Up(1, {310, 110});
    Touch::Down(2, {900, 900});   // nothing there: the selection is dropped
    Frames(2);
    EXPECT_EQ(Selectable::SelectedCount(), 0);
    // One selection gives way to the next: a is deselected before b is selected. The loss of b is
    // missing because the test has no handler for it.
    EXPECT_EQ(notes, (std::vector<std::string>{"a selected", "a up", "a deselected", "b selected"}));
}

TEST_F(TouchTest, AShapeFollowsItsObjectsTurnAndScaleAndADisabledOneIsDeselected) {
    Selectable& s = MakeSelectable("box", {0, 0}, Selectable::PickShape::Box, 0);
    // Half sizes are 50 and 5, so (45, 0) is inside and (0, 45) is not. A turn of 90 degrees swaps
    // the two, and a scale of 2 stretches the half length to 100, which takes in (0, 95).
    s.Size = {100, 10};
    Frames(1);
    EXPECT_TRUE(s.Contains({45, 0}));
    EXPECT_FALSE(s.Contains({0, 45}));
    s.GetTransform().SetRotation(Quat::Euler(0, 0, 90));
    EXPECT_FALSE(s.Contains({45, 0}));
    EXPECT_TRUE(s.Contains({0, 45}));
    s.GetTransform().SetLocalScale({2, 2, 1});
    EXPECT_TRUE(s.Contains({0, 95}));
    s.Select();
    EXPECT_TRUE(s.IsSelected());
    // Deactivation itself drops the selection: no frame runs before the check.
    s.Owner().SetActive(false);
    EXPECT_FALSE(s.IsSelected());
    EXPECT_EQ(Selectable::PickAt({0, 0}), nullptr);
}

// ---- Gestures ----

TEST(GestureTest, CentreTwistAndPinchOfFingerSets) {
    auto finger = [](Vec2 last, Vec2 now) {
        Finger f;
        f.lastScreenPosition = last;
        f.screenPosition = now;
        return f;
    };
    const float r = 100;
    // A point on a circle of radius 100 around the origin, counted counter-clockwise from the x
    // axis, so a case can give a twist directly in degrees.
    auto at = [&](float deg) { return Vec2{r * std::cos(deg * 3.14159265f / 180), r * std::sin(deg * 3.14159265f / 180)}; };
    struct Case {
        const char* name;
        std::vector<Finger> fingers;
        Vec2 centre;
        float twist;
        float pinch;
    };
    // Across 180, one finger goes from 175 to 185 degrees, which an arctangent reports as -175;
    // the raw difference of -350 has to wrap to 10. Spread doubles the distance to the centre from
    // 10 to 20, hence 2. Pan moves both fingers and their centre by 50, so neither twist nor pinch
    // arises. With both fingers on the centre the distance is 0, and the pinch must still be 1.
    const std::vector<Case> cases = {
        {"none", {}, {0, 0}, 0, 1},
        {"one", {finger({1, 1}, {5, 7})}, {5, 7}, 0, 1},
        {"ccw 10", {finger(at(0), at(10)), finger(at(180), at(190))}, {0, 0}, 10, 1},
        {"cw 30", {finger(at(90), at(60)), finger(at(270), at(240))}, {0, 0}, -30, 1},
        {"across 180", {finger(at(175), at(185)), finger(at(-5), at(5))}, {0, 0}, 10, 1},
        {"spread", {finger({-10, 0}, {-20, 0}), finger({10, 0}, {20, 0})}, {0, 0}, 0, 2},
        {"pan", {finger({0, 0}, {50, 0}), finger({10, 0}, {60, 0})}, {55, 0}, 0, 1},
        {"one at the centre", {finger({0, 0}, {0, 0}), finger({0, 0}, {0, 0})}, {0, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Finger> own = c.fingers;
        std::vector<Finger*> ptrs;
        for (Finger& f : own) ptrs.push_back(&f);
        const Vec2 centre = Gesture::ScreenCenter(ptrs);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-3);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-3);
        EXPECT_NEAR(Gesture::TwistDegrees(ptrs), c.twist, 1e-3);
        EXPECT_NEAR(Gesture::PinchScale(ptrs), c.pinch, 1e-4);
    }
}

// ---- Scripted fingers ----

TEST_F(TouchTest, AScriptedDragPlaysDownMovesAndUpOnItsFrames) {
    ScriptedInput script;
    script.Drag(0, ScriptPoint::Pixel({0, 0}), ScriptPoint::Pixel({30, 60}), 2, 3);
    // Down comes on frame 2, a move on each of frames 3, 4 and 5, and up on frame 6.
    EXPECT_EQ(script.LastFrame(), 6);
    std::vector<Vec2> seen;
    for (int i = 0; i < 7; ++i) {
        // Tick feeds the events due on this frame, so it has to run before the step that plays
        // them.
        script.Tick();
        engine_->Step();
        if (Finger* f = Touch::FindFinger(0)) seen.push_back(f->screenPosition);
    }
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(seen, (std::vector<Vec2>{{0, 0}, {10, 20}, {20, 40}, {30, 60}}));
    EXPECT_EQ(log_, (std::vector<std::string>{"down 0", "up 0"}));
}

TEST_F(TouchTest, ScriptScreenPointsCountFromTheTopAndWorldPointsGoThroughTheView) {
    Touch::SetView(std::make_shared<UnitScreenView>(Vec2{200, 100}));
    // Screen y counts down from the top of a view 100 high: 100 - 30 = 70.
    EXPECT_EQ(ScriptedInput::ToPixel(ScriptPoint::Screen({10, 30})), (Vec2{10, 70}));
    EXPECT_EQ(ScriptedInput::ToPixel(ScriptPoint::World({10, 30})), (Vec2{10, 30}));
    EXPECT_EQ(ScriptedInput::ToPixel(ScriptPoint::Pixel({10, 30})), (Vec2{10, 30}));
}

TEST(ScriptedInputParseTest, ReadsEveryStepKindAndNamesTheBadStep) {
    auto ok = ScriptedInput::Parse(R"({"steps": [
        {"frame": 1, "down": 0, "world": [1, 2]},
        {"frame": 2, "move": 0, "screen": [3, 4]},
        {"frame": 3, "up": 0, "world": [1, 2]},
        {"frame": 4, "drag": 1, "from": {"world": [0, 0]}, "to": {"world": [2, 0]}, "frames": 2},
        {"frame": 9, "orbit": 2, "center": [0, 0], "radius": 3, "from_deg": 0, "to_deg": 90, "frames": 3},
        {"frame": 20, "wheel": -1, "world": [0, 0]}]})");
    ASSERT_TRUE(ok) << ok.Error();
    // A drag over n frames makes n + 2 steps, its down, n moves and its up: 4 for 2 frames. The
    // orbit over 3 frames makes 5 in the same way, and the three plain steps and the wheel add one
    // each.
    EXPECT_EQ(ok->Steps().size(), 3u + 4u + 5u + 1u);
    EXPECT_EQ(ok->LastFrame(), 20);
    struct Bad {
        const char* text;
        const char* says;
    };
    // Messages count steps from 1, so a fault in the second entry is reported as step 2. A
    // coordinate of 1e300 is beyond the range of a float, and a drag may not mix world and screen
    // points.
    const Bad bad[] = {
        {"[]", "a list \"steps\""},
        {"{\"steps\": 3}", "a list \"steps\""},
        {"{\"steps\": [5]}", "step 1 is not an object"},
        {"{\"steps\": [{\"down\": 0, \"world\": [0, 0]}]}", "step 1 needs a \"frame\""},
        {"{\"steps\": [{\"frame\": 0, \"down\": 0, \"world\": [0, 0]}]}", "\"frame\" from 1"},
        {"{\"steps\": [{\"frame\": 1, \"down\": 0, \"world\": [0]}]}", "\"world\" or \"screen\""},
        {"{\"steps\": [{\"frame\": 1, \"down\": -1, \"world\": [0, 0]}]}", "needs a finger id"},
        {"{\"steps\": [{\"frame\": 1, \"down\": 0, \"world\": [0, 1e300]}]}", "\"world\" or \"screen\""},
        {"{\"steps\": [{\"frame\": 1, \"drag\": 0, \"from\": {\"world\": [0, 0]}, \"to\": {\"screen\": [0, 0]}, \"frames\": 2}]}", "both"},
        {"{\"steps\": [{\"frame\": 1, \"drag\": 0, \"from\": {\"world\": [0, 0]}, \"to\": {\"world\": [0, 0]}, \"frames\": 0}]}", "\"frames\""},
        {"{\"steps\": [{\"frame\": 1, \"orbit\": 0, \"center\": [0, 0], \"frames\": 2}]}", "\"radius\""},
        {"{\"steps\": [{\"frame\": 1, \"jump\": 0}]}", "names no action"},
        {"{\"steps\": [{\"frame\": 1, \"down\": 0, \"world\": [0, 0]}, {\"frame\": 2}]}", "step 2"},
        {"not json", "touch script"},
    };
    for (const Bad& b : bad) {
        auto r = ScriptedInput::Parse(b.text);
        ASSERT_FALSE(r) << b.text;
        EXPECT_NE(r.Error().find(b.says), std::string::npos) << b.text << " -> " << r.Error();
    }
}

} // namespace inputtest

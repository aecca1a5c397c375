// Animated widgets and the frame-rate aids: the animated button's trigger, its delayed click and
// its block after a click; the frame-rate counter's periods and the overlay's text block.
#include "tests/framework/ui/UIFixture.h"

#include "engine/ui/Selectable.h"
#include "framework/ui/AnimatedButton.h"
#include "framework/ui/FPSDisplay.h"
#include "framework/ui/TweenExtensions.h"

using namespace Zantic::Zanlib;
using namespace uifwtest;

namespace {

// The delays and fades in these tests are waited out by stepping frames through the fixture, not
// by sleeping, so each wait below is a stretch of stepped time.
class AnimatedWidgetsTest : public UIFixture {
protected:
    // An animated button filling a canvas; `clicks` counts its onClick.
    AnimatedButton& MakeAnimated(int& clicks) {
        engine::SceneObject& canvas = MakeCanvas("Screen");
        engine::SceneObject& o = Fill(canvas, "Go");
        o.AddComponent<engine::ui::Image>();
        // No test assigns b.animator, yet the first one expects it to be set, so the button has to
        // find this Animator on its own object.
        o.AddComponent<engine::ui::Animator>();
        auto& b = o.AddComponent<AnimatedButton>();
        // The handler keeps a reference to the caller's counter, which must outlive any click the
        // button can still raise.
        b.onClick().Subscribe([&clicks] { ++clicks; });
        Step();
        return b;
    }
    // The middle of a 540 by 960 area. The button fills its canvas, so a pointer here is over it.
    static engine::Vec2 Centre() { return {270, 480}; }
};

} // namespace

TEST_F(AnimatedWidgetsTest, ClickPlaysTheTriggerThenRaisesOnClickAfterItsDelay) {
    int clicks = 0;
    AnimatedButton& b = MakeAnimated(clicks);
    engine::ui::UIInput::Tap(Centre());
    // One frame is enough for the tap to be accepted and the trigger fired, but shorter than the
    // press delay, so the two effects can be checked apart.
    Step();
    ASSERT_TRUE(b.animator);
    EXPECT_EQ(b.animator->Triggers(), (std::vector<std::string>{"Pressed"}));
    EXPECT_EQ(clicks, 0);  // not before 0.1 s
    StepFor(AnimatedButton::kPressDelay);
    EXPECT_EQ(clicks, 1);
}

TEST_F(AnimatedWidgetsTest, ClicksDuringTheBlockOtherButtonsAndWhileNotInteractableCountForNothing) {
    int clicks = 0;
    AnimatedButton& b = MakeAnimated(clicks);
    engine::ui::UIInput::Tap(Centre());
    StepFor(0.2f);
    // The first click has been raised by now, so a count still at 1 after the next wait means that
    // this tap was dropped, not queued for later.
    engine::ui::UIInput::Tap(Centre());  // 0.2 s after an accepted click: blocked
    StepFor(0.2f);
    EXPECT_EQ(clicks, 1);
    // The block from the first tap has to run out here. Otherwise the right button and the
    // non-interactable tap below would be refused for the wrong reason.
    StepFor(AnimatedButton::kBlockTime);
    engine::ui::UIInput::Down(Centre(), 0, engine::ui::PointerButton::Right);
    engine::ui::UIInput::Up(Centre(), 0, engine::ui::PointerButton::Right);
    StepFor(0.2f);
    EXPECT_EQ(clicks, 1);  // only the primary button counts
    b.interactable = false;
    engine::ui::UIInput::Tap(Centre());
    StepFor(0.2f);
    EXPECT_EQ(clicks, 1);
    b.interactable = true;
    engine::ui::UIInput::Tap(Centre());
    StepFor(0.2f);
    EXPECT_EQ(clicks, 2);  // the block ended
    // Five presses led to two triggers, so a refused press plays no animation either.
    EXPECT_EQ(b.animator->Triggers().size(), 2u);
}

TEST_F(AnimatedWidgetsTest, ButtonGoneBeforeItsDelayedClickRaisesNothing) {
    int clicks = 0;
    AnimatedButton& b = MakeAnimated(clicks);
    engine::ui::UIInput::Tap(Centre());
    // This frame accepts the tap and leaves its delayed click pending, which is the state the
    // destruction has to deal with.
    Step();
    // The button is gone at once and b dangles from here on, so nothing below may use it.
    engine::DestroyImmediate(&b.Owner());
    // The wait goes past the block time, leaving a pending click ample time to show itself.
    StepFor(AnimatedButton::kBlockTime + 0.1f);
    EXPECT_EQ(clicks, 0);
}

TEST_F(AnimatedWidgetsTest, FrameRateCounterAveragesEachPeriodFromItsPlannedEnd) {
    auto& counter = Make<FPSCounter>("FPS");
    Step();
    // Until a period has ended, -1 stands for no measurement, and GetData is empty for the same
    // reason.
    EXPECT_EQ(counter.CurrentFps, -1);
    EXPECT_FALSE(counter.GetData());
    // 240 frames at 60 per second are 4 s, short of the 5 s period. The 62 frames further down
    // bring it to about 5.03 s, just past the end.
    Steps(4 * 60);
    EXPECT_EQ(counter.CurrentFps, -1);  // the first period has not ended
    Steps(62);
    EXPECT_NEAR(counter.CurrentFps, 60, 1);
    ASSERT_TRUE(counter.GetData());
    EXPECT_EQ((*counter.GetData())["fps_duration"], 5);
    // 150 frames at 1/30 s add 5 s, reaching about 10.03 s. The second period is due at 10 s,
    // counted from the planned end of the first at 5 s and not from the frame that noticed it.
    Steps(5 * 30, 1.0f / 30.0f);  // the next period at 30 frames per second
    EXPECT_NEAR(counter.CurrentFps, 30, 1);
}

TEST_F(AnimatedWidgetsTest, OverlayShowsItsBlockOnItsOwnCanvasAboveEveryScreen) {
    auto& display = Make<FPSDisplay>("FPSDisplay");
    Steps(10);
    EXPECT_GT(display.FramesSeen(), 0);
    EXPECT_FALSE(display.GuiText().empty());
    engine::SceneObject* canvas = display.Owner().FindChild("FPSDisplayCanvas");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->GetComponent<engine::ui::Canvas>()->sortingOrder, 32000);  // above every screen
    const auto* label = canvas->FindChild("Text")->GetComponent<engine::ui::Text>();
    // The label on the canvas must show the same text the display reports, so the two cannot drift
    // apart.
    EXPECT_EQ(label->text, display.GuiText());
    EXPECT_FALSE(label->raycastTarget);  // never takes the pointer from the game
}

// ---- Tween helpers ----

TEST_F(AnimatedWidgetsTest, FadesShowAndHideTheirGroupAndAwaitTheEnd) {
    engine::SceneObject& canvas = MakeCanvas("Panel");
    auto& group = canvas.AddComponent<engine::ui::CanvasGroup>();
    // Starting from an inactive panel shows that the fade switches the object on itself.
    canvas.SetActive(false);
    engine::Task<engine::ui::CanvasGroup*> shown = TweenExtensions::SetActiveFade(&group, true, 0.5f);
    EXPECT_TRUE(canvas.ActiveSelf());  // active at once, from alpha 0
    EXPECT_FLOAT_EQ(group.alpha, 0);
    StepFor(0.25f);
    // Half the duration has passed. The wide bounds prove that the fade is under way without tying
    // the test to one easing curve.
    EXPECT_GT(group.alpha, 0.1f);
    EXPECT_LT(group.alpha, 0.9f);
    EXPECT_FALSE(shown.IsCompleted());
    // 0.25 + 0.3 is 0.55 s, a few frames beyond the 0.5 s fade, so rounding of frame times does
    // not matter.
    StepFor(0.3f);
    ASSERT_TRUE(shown.IsCompleted());
    EXPECT_EQ(shown.Result(), &group);
    EXPECT_FLOAT_EQ(group.alpha, 1);

    engine::Task<engine::ui::CanvasGroup*> hidden = TweenExtensions::SetActiveFade(&group, false, 0.5f);
    StepFor(0.55f);
    ASSERT_TRUE(hidden.IsCompleted());
    EXPECT_FALSE(canvas.ActiveSelf());  // deactivated at the end
}

TEST_F(AnimatedWidgetsTest, AwaitsEndWhenTheirTweenIsKilledAndFlyOverArrives) {
    engine::SceneObject& canvas = MakeCanvas("Panel");
    auto& group = canvas.AddComponent<engine::ui::CanvasGroup>();
    engine::Task<engine::ui::CanvasGroup*> fading = TweenExtensions::SetActiveFade(&group, false, 1.0f);
    Step();
    // The fade has a second to run and has had one frame, so its task can complete now through the
    // kill alone.
    engine::TweenManager::Instance().KillAll();  // killed: the await ends, nobody waits for ever
    Step();
    EXPECT_TRUE(fading.IsCompleted());

    engine::SceneObject& star = Fill(canvas, "Star");
    // The star needs an active parent to be animated, whatever state the killed fade left the
    // panel in.
    canvas.SetActive(true);
    star.AddComponent<engine::ui::Image>();
    auto& r = *engine::ui::RectOf(star);
    // With both anchors on the same corner, sizeDelta is the full size and anchoredPosition is the
    // offset from that corner.
    r.anchorMin = r.anchorMax = {0, 0};
    r.sizeDelta = {40, 40};
    r.anchoredPosition = {100, 100};
    Step();
    // The 2 is the size the star swells to on its way and 0.5 the flight time in seconds. The last
    // check expects a scale of 1 again on arrival.
    engine::Task<engine::SceneObject*> flown = TweenExtensions::FlyOver(&star, {400, 800, 0}, 2, 0.5f);
    StepFor(0.6f);
    ASSERT_TRUE(flown.IsCompleted());
    const engine::Vec3 at = TweenExtensions::WorldPositionOf(star);
    EXPECT_NEAR(at.x, 400, 1);
    EXPECT_NEAR(at.y, 800, 1);
    EXPECT_NEAR(star.GetTransform().LocalScale().x, 1, 1e-3f);  // back to its size
}

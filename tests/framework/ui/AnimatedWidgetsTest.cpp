// Animated widgets and the frame-rate aids: the animated button's trigger, its delayed click and
// its block after a click; the frame-rate counter's periods and the overlay's text block.
#include "tests/framework/ui/UIFixture.h"

#include "engine/ui/Selectable.h"
#include "framework/ui/AnimatedButton.h"
#include "framework/ui/FPSDisplay.h"

using namespace Zantic::Zanlib;
using namespace uifwtest;

namespace {

class AnimatedWidgetsTest : public UIFixture {
protected:
    // An animated button filling a canvas; `clicks` counts its onClick.
    AnimatedButton& MakeAnimated(int& clicks) {
        engine::SceneObject& canvas = MakeCanvas("Screen");
        engine::SceneObject& o = Fill(canvas, "Go");
        o.AddComponent<engine::ui::Image>();
        o.AddComponent<engine::ui::Animator>();
        auto& b = o.AddComponent<AnimatedButton>();
        b.onClick().Subscribe([&clicks] { ++clicks; });
        Step();
        return b;
    }
    static engine::Vec2 Centre() { return {270, 480}; }
};

} // namespace

TEST_F(AnimatedWidgetsTest, ClickPlaysTheTriggerThenRaisesOnClickAfterItsDelay) {
    int clicks = 0;
    AnimatedButton& b = MakeAnimated(clicks);
    engine::ui::UIInput::Tap(Centre());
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
    engine::ui::UIInput::Tap(Centre());  // 0.2 s after an accepted click: blocked
    StepFor(0.2f);
    EXPECT_EQ(clicks, 1);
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
    EXPECT_EQ(b.animator->Triggers().size(), 2u);
}

TEST_F(AnimatedWidgetsTest, ButtonGoneBeforeItsDelayedClickRaisesNothing) {
    int clicks = 0;
    AnimatedButton& b = MakeAnimated(clicks);
    engine::ui::UIInput::Tap(Centre());
    Step();
    engine::DestroyImmediate(&b.Owner());
    StepFor(AnimatedButton::kBlockTime + 0.1f);
    EXPECT_EQ(clicks, 0);
}

TEST_F(AnimatedWidgetsTest, FrameRateCounterAveragesEachPeriodFromItsPlannedEnd) {
    auto& counter = Make<FPSCounter>("FPS");
    Step();
    EXPECT_EQ(counter.CurrentFps, -1);
    EXPECT_FALSE(counter.GetData());
    Steps(4 * 60);
    EXPECT_EQ(counter.CurrentFps, -1);  // the first period has not ended
    Steps(62);
    EXPECT_NEAR(counter.CurrentFps, 60, 1);
    ASSERT_TRUE(counter.GetData());
    EXPECT_EQ((*counter.GetData())["fps_duration"], 5);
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
    EXPECT_EQ(label->text, display.GuiText());
    EXPECT_FALSE(label->raycastTarget);  // never takes the pointer from the game
}

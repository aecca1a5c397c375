// The game's screen helpers on a real engine and font: the window's UI layer as the shipped
// layout builds it (its references, the notice closed by its button), a window's exit animation
// before its completion resolves, and the text sizer fitting a rectangle to its text.
#include "game/screens/PrivacyNoticeCanvas.h"
#include "game/screens/TextSizer.h"
#include "game/screens/WindowAnimation.h"
#include "game/screens/WindowUI.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIScreen.h"
#include "framework/ui/AlertDialog.h"
#include "framework/ui/BaseUISystem.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Solvane;
using Zantic::Zanlib::BaseUISystem;
using Zantic::Zanlib::ZWindow;

namespace {

class WindowUITest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterScreenComponents();
        engine::Log::SetEchoToStderr(false);
        engine::ui::UIScreen::SetSize(540, 960);
        engine::ui::UIInput::Clear();
        clock_ = std::make_shared<engine::ManualClock>(100.0);
        engine::EngineConfig cfg;
        cfg.clock = clock_;
        cfg.fixedDelta = 1.0 / 60.0;
        engine_ = std::make_unique<engine::Engine>(cfg);
    }
    void TearDown() override {
        engine_.reset();
        engine::ui::UIInput::Clear();
        engine::ui::UIScreen::Reset();
        engine::Log::SetEchoToStderr(true);
    }
    // Frames of 1/60 s (the engine moves the manual clock by its fixed step).
    void Frames(int n = 1) { engine_->RunFrames(n); }
    static engine::Vec2 Centre(const engine::SceneObject& o) { return engine::ui::RectOf(o)->Resolve().WorldBounds().Center(); }

    std::shared_ptr<engine::ManualClock> clock_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace

TEST_F(WindowUITest, WindowUILayerHoldsItsSystemsAndTheNoticeClosesByItsButton) {
    engine::SceneObject& ui = BuildWindowUI();
    Frames();
    BaseUISystem* base = BaseUISystem::Instance.Get();
    ASSERT_TRUE(base);
    ASSERT_TRUE(base->PrivacyNoticeCanvas && base->BusyCanvas);
    EXPECT_FALSE(base->PrivacyNoticeCanvas->ActiveSelf());  // nothing shows until asked
    EXPECT_FALSE(base->IsBusy());
    auto* alerts = ui.GetComponent<Zantic::Zanlib::AlertDialogPresenter>();
    ASSERT_TRUE(alerts && alerts->Dialog);
    EXPECT_FALSE(alerts->Dialog->ActiveSelf());
    EXPECT_TRUE(engine::ui::EventSystem::Current());
    EXPECT_FALSE(PrivacyNoticeShown());
    EXPECT_FALSE(ClosePrivacyNotice());

    // Shown as the start-up shows it; a tap beside the button leaves it, the button closes it.
    engine::SceneObject& notice = *base->PrivacyNoticeCanvas;
    notice.SetActive(true);
    engine::Task<bool> closed = notice.GetComponent<ZWindow>()->WaitForCompletion();
    Frames(30);  // its entrance
    EXPECT_TRUE(PrivacyNoticeShown());
    auto* window = notice.GetComponent<PrivacyNoticeCanvas>();
    ASSERT_TRUE(window && window->AcceptButton);
    const engine::Vec2 button = Centre(window->AcceptButton->Owner());
    engine::ui::UIInput::Tap(button + engine::Vec2{0, 200});
    Frames(2);
    EXPECT_FALSE(closed.IsCompleted());
    engine::ui::UIInput::Tap(button);
    Frames(2);
    EXPECT_FALSE(closed.IsCompleted());  // its exit fades it out first
    Frames(20);
    ASSERT_TRUE(closed.IsCompleted());
    EXPECT_TRUE(closed.Result());
    EXPECT_FALSE(PrivacyNoticeShown());

    base->ShowBusy();  // the busy overlay is the layout's too
    EXPECT_TRUE(base->IsBusy());
}

TEST_F(WindowUITest, WindowPlaysItsExitBeforeItsCompletionResolves) {
    engine::SceneObject& o = engine::SceneObject::Create("Win");
    engine::ui::EnsureRect(o);
    o.AddComponent<engine::ui::Canvas>();
    o.SetActive(false);
    auto& window = o.AddComponent<ZWindow>();
    auto& anim = o.AddComponent<WindowAnimation>();
    anim.InDuration = 0.1f;
    anim.OutDuration = 0.5f;
    o.SetActive(true);
    Frames(12);  // the entrance is over
    ASSERT_FALSE(anim.animating);
    engine::Task<bool> done = window.WaitForCompletion();
    window.Close(true);
    Frames(15);  // a quarter second: the exit still plays
    EXPECT_TRUE(o.ActiveSelf());
    EXPECT_FALSE(done.IsCompleted());
    Frames(30);
    EXPECT_FALSE(o.ActiveSelf());
    ASSERT_TRUE(done.IsCompleted());
    EXPECT_TRUE(done.Result());
}

TEST_F(WindowUITest, TextSizerFitsItsRectangleToTheTextWithinItsLimits) {
    engine::SceneObject& canvas = engine::SceneObject::Create("C");
    engine::ui::EnsureRect(canvas);
    canvas.AddComponent<engine::ui::Canvas>();
    engine::SceneObject& bubble = engine::SceneObject::Create("Bubble", &canvas);
    engine::ui::EnsureRect(bubble).sizeDelta = {10, 10};
    engine::SceneObject& label = engine::SceneObject::Create("Label", &bubble);
    engine::ui::EnsureRect(label);
    auto& text = label.AddComponent<engine::ui::Text>();
    text.fontSize = 30;
    text.text = "Hi";
    auto& sizer = bubble.AddComponent<TextSizer>();
    sizer.Text = engine::Ref<engine::ui::Text>(&text);
    sizer.Padding = {20, 10};
    sizer.MaxSize = {300, -1};
    sizer.Refresh();
    Frames();
    const engine::Vec2 small = engine::ui::RectOf(bubble)->Size();
    EXPECT_GT(small.x, 20 + 20);  // the text's width plus the padding
    EXPECT_LT(small.x, 20 + 80);
    EXPECT_NEAR(small.y, text.PreferredHeight() + 10, 2);

    text.text = "A much longer line that cannot fit in three hundred pixels";
    Frames();
    const engine::Vec2 wide = engine::ui::RectOf(bubble)->Size();
    EXPECT_LE(wide.x, 300 + 20);       // within the maximum, the text wraps
    EXPECT_GT(wide.x, 250);
    EXPECT_GT(wide.y, 2 * small.y);    // onto more lines
    const int measured = sizer.Measurements();
    Frames(3);
    EXPECT_EQ(sizer.Measurements(), measured);  // nothing changed: nothing measured
}

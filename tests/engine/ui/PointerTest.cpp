// Pointer events through the event system: hit testing by canvas order through canvas groups and
// masks, the order of down / enter / drag / up / click, taps counted in a row, buttons, toggles.
#include "tests/engine/ui/UITestSupport.h"

#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::ui;
using uitest::UITest;

namespace {

// Writes every event of its element into a shared journal as "name:Event".
EventTrigger& Listen(SceneObject& o, std::vector<std::string>& log) {
    auto& t = o.AddComponent<EventTrigger>();
    const std::string n = o.Name();
    t.onPointerDown.Subscribe([&log, n](PointerEventData&) { log.push_back(n + ":Down"); });
    t.onPointerUp.Subscribe([&log, n](PointerEventData&) { log.push_back(n + ":Up"); });
    t.onPointerClick.Subscribe([&log, n](PointerEventData& e) { log.push_back(n + ":Click" + std::to_string(e.clickCount)); });
    t.onPointerEnter.Subscribe([&log, n](PointerEventData&) { log.push_back(n + ":Enter"); });
    t.onPointerExit.Subscribe([&log, n](PointerEventData&) { log.push_back(n + ":Exit"); });
    t.onBeginDrag.Subscribe([&log, n](PointerEventData&) { log.push_back(n + ":BeginDrag"); });
    t.onDrag.Subscribe([&log, n](PointerEventData&) { log.push_back(n + ":Drag"); });
    t.onEndDrag.Subscribe([&log, n](PointerEventData&) { log.push_back(n + ":EndDrag"); });
    t.onScroll.Subscribe([&log, n](PointerEventData& e) { log.push_back(n + ":Scroll" + std::to_string(int(e.scrollDelta.y))); });
    return t;
}

// ---------------------------------------------------------------- hit testing

// Two overlapping canvases: the higher sort order wins until a canvas group on it stops
// blocking raycasts; a graphic that is no raycast target is never hit.
TEST_F(UITest, HitsGoToTheTopmostCanvasUnlessItsGroupLetsThemThrough) {
    SceneObject& low = MakeCanvas("Low", 1, {540, 960});
    SceneObject& high = MakeCanvas("High", 2, {540, 960});
    Image& under = MakeImage(low, "Under", {0, 0}, {200, 200});
    SceneObject& panel = MakeRect(high, "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& group = panel.AddComponent<CanvasGroup>();
    Image& over = MakeImage(panel, "Over", {0, 0}, {100, 100});
    Image& label = MakeImage(panel, "Label", {0, 0}, {100, 100});
    label.raycastTarget = false;

    const Vec2 centre{270, 480};
    auto top = [&] { return events_->ObjectUnder(centre); };
    EXPECT_EQ(top(), &over.Owner());
    group.blocksRaycasts = false;
    EXPECT_EQ(top(), &under.Owner());
    group.blocksRaycasts = true;
    group.alpha = 0;  // invisible still blocks, as on the phone
    EXPECT_EQ(top(), &over.Owner());
    high.GetComponent<Canvas>()->sortingOrder = 0;  // now below the other canvas
    EXPECT_EQ(top(), &under.Owner());
    EXPECT_EQ(events_->ObjectUnder({270, 700}), nullptr);  // above both images
    const auto hits = RaycastUI(World::Current(), centre);
    ASSERT_EQ(hits.size(), 2u);  // the label is not a raycast target
    EXPECT_EQ(hits[0].graphic, &under);
    EXPECT_EQ(hits[1].graphic, &over);
}

TEST_F(UITest, MasksAndDisabledCanvasesTakeNoPointer) {
    SceneObject& canvas = MakeCanvas("C", 0, {540, 960});
    SceneObject& view = MakeRect(canvas, "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    view.AddComponent<RectMask2D>();
    Image& big = MakeImage(view, "Big", {0, 0}, {400, 400});
    EXPECT_EQ(events_->ObjectUnder({270, 480}), &big.Owner());
    EXPECT_EQ(events_->ObjectUnder({270, 600}), nullptr);  // inside the image, outside the mask
    canvas.GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(events_->ObjectUnder({270, 480}), nullptr);
}

// ---------------------------------------------------------------- event order

TEST_F(UITest, PressMoveAndReleaseSendTheirEventsInOrder) {
    SceneObject& canvas = MakeCanvas("C", 0, {540, 960});
    std::vector<std::string> log;
    SceneObject& a = MakeImage(canvas, "A", {-100, 0}, {100, 100}).Owner();
    SceneObject& b = MakeImage(canvas, "B", {100, 0}, {100, 100}).Owner();
    Listen(a, log);
    Listen(b, log);
    const Vec2 pa = CentreOf(a), pb = CentreOf(b);

    UIInput::Down(pa, 1);
    UIInput::Move(pa + Vec2{3, 0}, 1);  // within the drag threshold
    UIInput::Up(pa + Vec2{3, 0}, 1);
    Frames();
    EXPECT_EQ(log, (std::vector<std::string>{"A:Enter", "A:Down", "A:Up", "A:Click1", "A:Exit"}));

    // Pressed on A, slid over to B and released there: a drag of A, entries while pressed, no click.
    log.clear();
    clock_->Advance(1);
    UIInput::Down(pa, 1);
    UIInput::Move(pb, 1);
    UIInput::Up(pb, 1);
    Frames();
    EXPECT_EQ(log, (std::vector<std::string>{"A:Enter", "A:Down", "A:Exit", "B:Enter", "A:BeginDrag", "A:Drag", "A:Up",
                                             "A:EndDrag", "B:Exit"}));

    log.clear();
    UIInput::Scroll(pb, {0, 2});
    Frames();
    EXPECT_EQ(log, (std::vector<std::string>{"B:Scroll2"}));
}

TEST_F(UITest, PressesInARowCountUpAndATapOnNothingIsStillATap) {
    SceneObject& canvas = MakeCanvas("C", 0, {540, 960});
    std::vector<std::string> log;
    SceneObject& a = MakeImage(canvas, "A", {0, 0}, {100, 100}).Owner();
    Listen(a, log);
    std::vector<int> taps;
    events_->onTap.Subscribe([&](const PointerEventData& e) { taps.push_back(e.clickCount); });
    int downs = 0;
    events_->onAnyPointerDown.Subscribe([&](const PointerEventData&) { ++downs; });
    const Vec2 p = CentreOf(a);
    for (int i = 0; i < 3; ++i) {
        UIInput::Tap(p);
        Frames();
        clock_->Advance(0.1);
    }
    clock_->Advance(1);  // a pause breaks the row
    UIInput::Tap(p);
    UIInput::Tap({10, 10});  // on nothing, and far from the last press: a row of its own
    Frames();
    EXPECT_EQ(taps, (std::vector<int>{1, 2, 3, 1, 1}));
    EXPECT_EQ(downs, 5);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:Click1"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:Click3"), 1);
}

TEST_F(UITest, ReleaseWithoutPressAndEventsOnDestroyedElementsDoNothing) {
    SceneObject& canvas = MakeCanvas("C", 0, {540, 960});
    std::vector<std::string> log;
    SceneObject& a = MakeImage(canvas, "A", {0, 0}, {100, 100}).Owner();
    Listen(a, log);
    UIInput::Up(CentreOf(a));
    Frames();
    EXPECT_TRUE(std::find(log.begin(), log.end(), "A:Up") == log.end());
    UIInput::Down(CentreOf(a));
    Frames();
    engine::Destroy(&a);
    Frames();
    UIInput::Up({270, 480});
    Frames();  // the pressed element is gone: no crash, no event
    EXPECT_TRUE(std::find(log.begin(), log.end(), "A:Up") == log.end());
}

// ---------------------------------------------------------------- buttons and toggles

TEST_F(UITest, ButtonClickReachesItsHandlerOnlyWhileInteractable) {
    SceneObject& canvas = MakeCanvas("C", 0, {540, 960});
    Image& img = MakeImage(canvas, "Play", {0, 0}, {200, 80});
    auto& button = img.Owner().AddComponent<Button>();
    SceneObject& label = MakeRect(img.Owner(), "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    label.AddComponent<Text>().text = "Play";
    int clicks = 0;
    button.onClick.Subscribe([&] { ++clicks; });
    const Vec2 p = CentreOf(img.Owner());
    UIInput::Tap(p);  // lands on the label, goes up to the button
    Frames();
    EXPECT_EQ(clicks, 1);

    UIInput::Tap(p, 0);
    UIInput::Down(p);
    UIInput::Up(p, 0, PointerButton::Right);  // not the primary button
    Frames();
    EXPECT_EQ(clicks, 2);

    button.interactable = false;
    UIInput::Tap(p);
    Frames();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(button.CurrentState(), SelectionState::Disabled);
    EXPECT_FLOAT_EQ(img.stateTint.a, button.colors.disabledColor.a);

    button.interactable = true;
    auto& group = canvas.AddComponent<CanvasGroup>();
    group.interactable = false;  // a group above turns it off too
    UIInput::Tap(p);
    Frames();
    EXPECT_EQ(clicks, 2);
    group.interactable = true;
    button.Press();
    EXPECT_EQ(clicks, 3);
}

TEST_F(UITest, ButtonShowsPressedWhileHeldAndTriggersItsAnimator) {
    SceneObject& canvas = MakeCanvas("C", 0, {540, 960});
    Image& img = MakeImage(canvas, "B", {0, 0}, {100, 100});
    auto& button = img.Owner().AddComponent<Button>();
    auto& animator = img.Owner().AddComponent<Animator>();
    const Vec2 p = CentreOf(img.Owner());
    UIInput::Down(p, 1);
    Frames();
    EXPECT_EQ(button.CurrentState(), SelectionState::Pressed);
    EXPECT_FLOAT_EQ(img.stateTint.r, button.colors.pressedColor.r);
    UIInput::Up(p, 1);
    Frames();
    EXPECT_EQ(button.CurrentState(), SelectionState::Normal);
    button.transition = Transition::Animation;
    UIInput::Down(p, 1);
    Frames();
    ASSERT_FALSE(animator.Triggers().empty());
    EXPECT_EQ(animator.Triggers().back(), "Pressed");
    Frames(3);
    EXPECT_LT(img.Owner().GetTransform().LocalScale().x, 1.0f);  // the dip has begun
    Frames(30);
    EXPECT_NEAR(img.Owner().GetTransform().LocalScale().x, 1.0f, 1e-4f);
}

TEST_F(UITest, ToggleFlipsOnClickAndShowsItsCheckmarkWhileOn) {
    SceneObject& canvas = MakeCanvas("C", 0, {540, 960});
    Image& box = MakeImage(canvas, "Box", {0, 0}, {60, 60});
    Image& check = MakeImage(box.Owner(), "Check", {0, 0}, {40, 40});
    auto& toggle = box.Owner().AddComponent<Toggle>();
    toggle.graphic = &check;
    toggle.SetIsOnWithoutNotify(false);
    std::vector<bool> changes;
    toggle.onValueChanged.Subscribe([&](bool on) { changes.push_back(on); });
    EXPECT_FALSE(check.Enabled());
    UIInput::Tap(CentreOf(box.Owner()));
    Frames();
    EXPECT_TRUE(toggle.isOn);
    EXPECT_TRUE(check.Enabled());
    toggle.SetIsOn(true);  // no change, no notice
    toggle.SetIsOn(false);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

} // namespace

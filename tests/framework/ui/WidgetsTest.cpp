// Widgets over the real telemetry: a pointer click on a button reaching ButtonAnalytics and then
// the button's own handlers; the A/B components following a configuration value on their first
// frame (and not later); native alerts as the in-game dialog, answered by a click on its button.
#include "tests/framework/ui/UIFixture.h"

#include "engine/core/SceneLoader.h"
#include "engine/ui/Selectable.h"
#include "framework/state/ZanticPrefs.h"
#include "framework/ui/ABComponents.h"
#include "framework/ui/AlertDialog.h"
#include "framework/ui/AnimatedButton.h"
#include "framework/ui/NativeAlertUtil.h"
#include "framework/ui/StoreReviewSystem.h"

using namespace Zantic::Zanlib;
using namespace uifwtest;

namespace {

// Drives buttons, configuration-dependent components and alert dialogs as a player would: a scene
// is built, a frame starts its components, taps are queued, and the next frame delivers them.
// Results are read from the scene, from the returned tasks and from the events that reached the
// loopback endpoint. Configuration must be set before the frame that starts a component, since
// later changes don't reach it. The dialog tests build their scene from JSON and follow an alert
// from the call that raises it to the answer its task carries.
class WidgetsTest : public UIFixture {
protected:
    // A button of `size` at `pos` (screen pixels) on `canvas`, with its label.
    engine::ui::Button& MakeButton(engine::SceneObject& canvas, const std::string& name, engine::Vec2 pos) {
        engine::SceneObject& o = engine::SceneObject::Create(name, &canvas);
        auto& r = engine::ui::EnsureRect(o);
        // With both anchors on one corner, anchoredPosition is a plain pixel offset from it and
        // sizeDelta is the full size, 200 by 80. Buttons placed 200 pixels apart vertically
        // therefore can't overlap, and a tap hits just one.
        r.anchorMin = r.anchorMax = {0, 0};
        r.anchoredPosition = pos;
        r.sizeDelta = {200, 80};
        o.AddComponent<engine::ui::Image>();
        return o.AddComponent<engine::ui::Button>();
    }
    // Resolves the layout at the time of the call, so a tap aims at where the object is now, also
    // inside a grid that places its own children.
    static engine::Vec2 Centre(const engine::SceneObject& o) { return engine::ui::RectOf(o)->Resolve().WorldBounds().Center(); }
};

// The in-game dialog the presenter fills: a title, a message, a row with a button template.
const char* kDialog = R"({
  "name": "UI",
  "components": [ { "type": "AlertDialogPresenter", "fields": { "Dialog": "UI/Alerts" } } ],
  "children": [ {
  "name": "Alerts",
  "components": [ { "type": "RectTransform" }, { "type": "Canvas", "fields": { "sortingOrder": 400 } } ],
  "children": [ { "name": "Panel", "components": [
      { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
      { "type": "Image" } ],
    "children": [
      { "name": "Title", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "Message", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "Buttons", "components": [
          { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 100] } },
          { "type": "GridLayoutGroup", "fields": { "cellSize": [200, 100], "constraint": "FixedRowCount", "constraintCount": 1 } } ],
        "children": [ { "name": "ButtonTemplate", "active": false, "components": [
            { "type": "RectTransform" }, { "type": "Image" }, { "type": "Button" } ],
          "children": [ { "name": "Label", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] } ] } ] } ] } ]
})";

} // namespace

// ---- Button analytics ----

TEST_F(WidgetsTest, ClickIsReportedByButtonAnalyticsBeforeTheButtonsOwnHandlersRun) {
    engine::SceneObject& canvas = MakeCanvas("Menu");
    engine::ui::Button& play = MakeButton(canvas, "Play", {100, 100});
    std::vector<std::string> order;
    // Records how many click reports had reached the endpoint at the moment this handler ran, so
    // one string holds both the call and its order against the report.
    play.onClick.Subscribe([&] { order.push_back("own:" + std::to_string(CountOf("ui.button_click"))); });
    // Added after the handler above was subscribed, so plain subscription order can't explain the
    // report coming first.
    play.Owner().AddComponent<ButtonAnalytics>();
    engine::ui::Button& other = MakeButton(canvas, "Other", {100, 300});
    other.onClick.Subscribe([&] { order.push_back("other"); });
    // Lets the new components start before the first tap.
    Step();

    engine::ui::UIInput::Tap(Centre(play.Owner()));
    Step();
    ASSERT_EQ(order, (std::vector<std::string>{"own:1"}));  // the report went out first
    const auto clicks = DataOf("ui.button_click");
    ASSERT_EQ(clicks.size(), 1u);
    // The reported name joins the canvas and the button, so equally named buttons on different
    // screens can be told apart.
    EXPECT_EQ(clicks[0]["name"], "Menu: Play");

    play.interactable = false;  // an inactive button raises nothing, not even its report
    engine::ui::UIInput::Tap(Centre(play.Owner()));
    // Tapped in the same frame as the disabled button; its handler running shows that input was
    // delivered and that the silence of Play comes from interactable.
    engine::ui::UIInput::Tap(Centre(other.Owner()));  // a button without analytics reports nothing
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"own:1", "other"}));
    EXPECT_EQ(CountOf("ui.button_click"), 1u);
}

// ---- A/B components ----

TEST_F(WidgetsTest, ABComponentsFollowTheConfigurationValueOnTheirFirstFrameOnly) {
    Conf()->rating_our_dialog = true;
    Conf()->rating_ask_first = false;
    Conf()->rating_ask_text = std::string("enjoy");
    engine::SceneObject& canvas = MakeCanvas("Screen");
    // Builds a visible element and lets the caller attach the component under test. Nothing is
    // evaluated here; the configuration is read in the Step after all the elements exist.
    auto shown = [&](const char* name, auto setup) -> engine::SceneObject& {
        engine::SceneObject& o = Fill(canvas, name);
        o.AddComponent<engine::ui::Image>().sprite = "white";
        setup(o);
        return o;
    };
    auto& on = shown("On", [](engine::SceneObject& o) { o.AddComponent<ABSceneObjectSetActive>().conf_key = "rating_our_dialog"; });
    auto& notOn = shown("NotOn", [](engine::SceneObject& o) {
        auto& ab = o.AddComponent<ABSceneObjectSetActive>();
        ab.conf_key = "rating_our_dialog";
        // Inverts the test: the key is true, so this element ends up hidden.
        ab.NotValue = true;
    });
    auto& byText = shown("ByText", [](engine::SceneObject& o) {
        auto& ab = o.AddComponent<ABSceneObjectSetActive>();
        ab.conf_key = "rating_ask_text";
        // With a StringValue the key is compared as text instead of read as a bool; "enjoy"
        // matches here, while "rate" in the next element doesn't.
        ab.StringValue = "enjoy";
    });
    auto& otherText = shown("OtherText", [](engine::SceneObject& o) {
        auto& ab = o.AddComponent<ABSceneObjectSetActive>();
        ab.conf_key = "rating_ask_text";
        ab.StringValue = "rate";
    });
    auto& allKeys = shown("AllKeys", [](engine::SceneObject& o) {
        // All the listed keys must be true. Here the first is true and the second false, so the
        // object is switched off.
        o.AddComponent<ABButtonEnable>().conf_keys = {"rating_our_dialog", "rating_ask_first"};
    });
    auto& drawn = shown("Drawn", [](engine::SceneObject& o) {
        auto& ab = o.AddComponent<ABRendererEnabled>();
        // Switches off only the drawing; the object itself stays active, unlike with the
        // components above.
        ab.conf_key = "rating_ask_first";
    });
    auto& picture = shown("Picture", [](engine::SceneObject& o) {
        auto& ab = o.AddComponent<ABImage>();
        ab.conf_key = "rating_ask_text";
        // Pairs of configuration value and sprite. The matching pair is second on purpose of the
        // check: a component that just took the first would show star_full instead of circle.
        ab.Variants = {{"rate", "star_full"}, {"enjoy", "circle"}};
    });
    Step();
    EXPECT_TRUE(on.ActiveSelf());
    EXPECT_FALSE(notOn.ActiveSelf());
    EXPECT_TRUE(byText.ActiveSelf());
    EXPECT_FALSE(otherText.ActiveSelf());
    EXPECT_FALSE(allKeys.ActiveSelf());  // rating_ask_first is off
    EXPECT_FALSE(drawn.GetComponent<engine::ui::Image>()->Enabled());
    EXPECT_TRUE(drawn.ActiveSelf());
    EXPECT_EQ(picture.GetComponent<engine::ui::Image>()->sprite, "circle");

    // Read once: a later change touches nothing started, a new element follows it.
    Conf()->rating_our_dialog = false;
    Steps(3);
    EXPECT_TRUE(on.ActiveSelf());
    // Created after the change, so it reads false while On, started earlier, keeps true: the value
    // is held per component, not once for the whole screen.
    auto& later = shown("Later", [](engine::SceneObject& o) { o.AddComponent<ABSceneObjectSetActive>().conf_key = "rating_our_dialog"; });
    Step();
    EXPECT_FALSE(later.ActiveSelf());
}

TEST_F(WidgetsTest, ABReadsOfAKeyOfTheWrongKindOrAMissingVariantAreReported) {
    // A text that is in neither variant below and is no bool either, so one value serves both
    // failure cases.
    Conf()->rating_ask_text = std::string("devs");
    engine::SceneObject& canvas = MakeCanvas("Screen");
    engine::SceneObject& wrong = Fill(canvas, "Wrong");
    wrong.AddComponent<ABSceneObjectSetActive>().conf_key = "rating_ask_text";  // a text read as a bool
    engine::SceneObject& pic = Fill(canvas, "Pic");
    pic.AddComponent<engine::ui::Image>();
    auto& ab = pic.AddComponent<ABImage>();
    ab.conf_key = "rating_ask_text";
    ab.Variants = {{"rate", "star_full"}, {"enjoy", "circle"}};
    Step();
    // A key that can't be read as a bool counts as false, which hides the object.
    EXPECT_FALSE(wrong.ActiveSelf());
    EXPECT_EQ(CountOf("ab.missing_variant"), 1u);
    const std::string s = pic.GetComponent<engine::ui::Image>()->sprite;
    // The pick is random, so the check accepts either sprite and would fail only for an empty or
    // foreign one.
    EXPECT_TRUE(s == "star_full" || s == "circle") << s;  // a random variant, never none
}

// ---- Native alerts in the window ----

TEST_F(WidgetsTest, AskFirstMessageShowsInTheInGameDialogAndItsButtonAnswers) {
    engine::SceneObject& ui = engine::SceneLoader::InstantiateTemplateJson(nlohmann::json::parse(kDialog));
    // Built from JSON rather than by MakeObject, so it must be listed by hand for TearDown to
    // destroy it.
    objects_.push_back(engine::Ref<engine::SceneObject>(&ui));
    engine::SceneObject& root = *ui.FindChild("Alerts");
    // Selects the wording of the question; it has to be set before the message is shown.
    Conf()->rating_ask_text = std::string("rate");
    auto& review = Make<StoreReviewSystem>("StoreReview");
    // The presenter hides its dialog in this frame; without it the dialog would still be active as
    // authored.
    Step();
    ASSERT_FALSE(root.ActiveSelf());  // hidden until an alert comes

    // The task stays open until a button is pressed, so the test keeps it and goes on running
    // frames.
    engine::Task<bool> liked = review.ShowDoYouLikeThisGameMessage();
    Step();
    ASSERT_TRUE(root.ActiveSelf());
    EXPECT_EQ(root.FindChild("Panel/Title")->GetComponent<engine::ui::Text>()->text, "Thanks for playing");
    EXPECT_EQ(root.FindChild("Panel/Message")->GetComponent<engine::ui::Text>()->text, "Would you like to rate this game?");
    // One button per choice, in the platform's order ((right, left) on Android, else (left, right)).
    auto label = [&](int i) {
        engine::SceneObject* b = root.FindChild("Panel/Buttons/Button" + std::to_string(i));
        // A missing button yields a text that matches no label, so the comparison below fails with
        // a readable message instead of a null access.
        return b ? b->FindChild("Label")->GetComponent<engine::ui::Text>()->text : std::string("(none)");
    };
    std::vector<std::string> labels{label(0), label(1)};
    // Sorted so that the check holds for either platform order. The positions are lost by this,
    // which is why the yes button is looked up again by its label.
    std::sort(labels.begin(), labels.end());
    ASSERT_EQ(labels, (std::vector<std::string>{"no", "yes"}));
    engine::SceneObject* yes = root.FindChild(label(0) == "yes" ? "Panel/Buttons/Button0" : "Panel/Buttons/Button1");
    EXPECT_FALSE(liked.IsCompleted());

    engine::ui::UIInput::Tap(Centre(*yes));
    // The click has to be delivered and the waiting task resumed, so more than one frame is
    // allowed for.
    Steps(2);
    ASSERT_TRUE(liked.IsCompleted());
    EXPECT_TRUE(liked.Result());
    EXPECT_FALSE(root.ActiveSelf());
    EXPECT_EQ(CountOf("store_rating.ask_first_res_yes"), 1u);
    // The answer also leaves lasting state: the question counts as shown, and a yes doesn't mark
    // the player as not enjoying the game.
    EXPECT_TRUE(StoreReviewSystem::ask_first_shown());
    EXPECT_FALSE(StoreReviewSystem::ask_first_not_enjoying());
}

TEST_F(WidgetsTest, AlertsQueueInTheDialogAndOnesStillWaitingAreAnsweredWhenItGoes) {
    // Not added to objects_, because the test destroys this dialog itself halfway through.
    engine::SceneObject& ui = engine::SceneLoader::InstantiateTemplateJson(nlohmann::json::parse(kDialog));
    auto& presenter = *ui.GetComponent<AlertDialogPresenter>();
    engine::SceneObject& root = *ui.FindChild("Alerts");
    Step();
    engine::Task<void> first = NativeAlertUtil::Alert("One", "first");
    // Raised before any frame has shown the first alert, so both are in the queue together.
    engine::Task<bool> second = NativeAlertUtil::ShowTwoButtonAlert("Two", "second", "left", "right");
    Step();
    // The count includes the alert on screen, so one shown and one waiting make 2.
    EXPECT_EQ(presenter.Pending(), 2u);
    EXPECT_EQ(root.FindChild("Panel/Title")->GetComponent<engine::ui::Text>()->text, "One");
    // Answers by button index without a pointer tap; this finishes the first task and brings up
    // the next alert.
    presenter.Press(0);
    Step();
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_EQ(root.FindChild("Panel/Title")->GetComponent<engine::ui::Text>()->text, "Two");
    // root and presenter refer into this object and must not be used from here on.
    engine::DestroyImmediate(&ui);  // the dialog goes with an alert on screen
    Step();
    ASSERT_TRUE(second.IsCompleted());  // nobody waits for ever
    EXPECT_FALSE(second.Result());      // no button pressed: not the right-hand one on any platform
}

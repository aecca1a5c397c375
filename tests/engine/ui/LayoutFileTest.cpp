// UI layouts as files: a template loaded by the scene loader with the registered UI types, rows
// cloned from a template under a list, and the copies' references pointing into themselves.
#include "tests/engine/ui/UITestSupport.h"

#include "engine/core/SceneLoader.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/Selectable.h"

using namespace engine;
using namespace engine::ui;
using uitest::UITest;

namespace {

// Builds a screen of UI objects from JSON text, clones rows from an inactive template inside it
// and taps one of them; a second test feeds in fields of the wrong kind. The text is parsed,
// turned into scene objects by SceneLoader and then searched by child path. Clones must be active
// and a frame must have run before their places are read, because the list's layout decides where
// they are. The template must stay inactive, or it would take up a row of its own.
const char* kScreen = R"({
  "name": "Screen",
  "components": [
    { "type": "RectTransform" },
    { "type": "Canvas", "fields": { "sortingOrder": 3 } },
    { "type": "CanvasScaler", "fields": { "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [600, 600] } } ],
  "children": [
    { "name": "List", "components": [
        { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
        { "type": "VerticalLayoutGroup", "fields": { "spacing": 10, "padding": { "top": 20 }, "childControlHeight": false } } ],
      "children": [
        { "name": "RowTemplate", "active": false, "components": [
            { "type": "RectTransform", "fields": { "sizeDelta": [0, 80] } },
            { "type": "Image", "fields": { "color": [0.2, 0.4, 0.8, 1], "sprite": "white" } },
            { "type": "Button", "fields": { "targetGraphic": "Screen/List/RowTemplate", "transition": "ColorTint",
                                            "colors": { "pressedColor": [0.5, 0.5, 0.5, 1] } } } ],
          "children": [
            { "name": "Label", "components": [
                { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, 0] } },
                { "type": "Text", "fields": { "text": "Row", "fontSize": 30, "alignment": "MiddleLeft" } } ] } ] } ] } ]
})";

TEST_F(UITest, LayoutFileLoadsAndRowsAreClonedFromItsTemplate) {
    SceneObject& screen = SceneLoader::InstantiateTemplateJson(Json::parse(kScreen));
    ASSERT_TRUE(screen.GetComponent<Canvas>());
    EXPECT_EQ(screen.GetComponent<Canvas>()->sortingOrder, 3);
    SceneObject* list = screen.FindChild("List");
    SceneObject* rowTemplate = screen.FindChild("List/RowTemplate");
    ASSERT_TRUE(list && rowTemplate);
    auto* templateButton = rowTemplate->GetComponent<Button>();
    ASSERT_TRUE(templateButton);
    // The file names the graphic by its object path, and loading has to turn that path into the
    // Image found on the row.
    EXPECT_EQ(templateButton->targetGraphic.Get(), rowTemplate->GetComponent<ui::Image>());
    EXPECT_FLOAT_EQ(templateButton->colors.pressedColor.r, 0.5f);
    EXPECT_FLOAT_EQ(templateButton->colors.normalColor.r, 1);  // not in the file: the default

    std::vector<int> clicked;
    for (int i = 0; i < 3; ++i) {
        SceneObject& row = Instantiate(*rowTemplate, list);
        // The copy of an inactive template starts inactive too, and would otherwise get no place
        // in the list.
        row.SetActive(true);
        row.FindChild("Label")->GetComponent<Text>()->text = "Row " + std::to_string(i);
        auto* b = row.GetComponent<Button>();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->targetGraphic.Get(), row.GetComponent<ui::Image>());  // into the copy
        // The index is captured by value, so each handler keeps its own number; a reference would
        // dangle once its turn of the loop ends.
        b->onClick.Subscribe([&clicked, i] { clicked.push_back(i); });
    }
    Frames();
    auto rows = LayoutChildren(*list);
    ASSERT_EQ(rows.size(), 3u);  // the inactive template takes no place
    // Canvas scale 0.9 on the 540 wide screen: rows 80 high, 10 apart, from 20 below the top.
    const float s = 0.9f;
    // The second row's top lies 20 + 80 + 10 = 110 canvas units down, which is 99 pixels, so it is
    // at y 861.
    EXPECT_NEAR(rows[1]->Resolve().WorldBounds().Max().y, 960 - (20 + 90) * s, 1e-2f);
    // The rows do not overlap, so a tap in the middle of the third may reach only its handler, and
    // the list must be exactly {2}.
    UIInput::Tap(rows[2]->Resolve().WorldBounds().Center());
    Frames();
    EXPECT_EQ(clicked, (std::vector<int>{2}));
}

TEST_F(UITest, AFieldOfTheWrongKindInALayoutNamesTheComponentAndField) {
    const char* bad = R"({ "name": "S", "components": [ { "type": "Text", "fields": { "fontSize": "big" } } ] })";
    try {
        SceneLoader::InstantiateTemplateJson(Json::parse(bad));
        FAIL() << "loaded";
    } catch (const SceneError& e) {
        // The message has to carry both names, or whoever edits the layout could not tell which
        // field to correct.
        EXPECT_NE(std::string(e.what()).find("Text"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("fontSize"), std::string::npos) << e.what();
    }
    // The alignments are full names such as MiddleLeft, as in the screen above. Half a name must
    // be refused rather than replaced by a default.
    const char* badEnum = R"({ "name": "S", "components": [ { "type": "Text", "fields": { "alignment": "Middle" } } ] })";
    EXPECT_THROW(SceneLoader::InstantiateTemplateJson(Json::parse(badEnum)), SceneError);
}

} // namespace

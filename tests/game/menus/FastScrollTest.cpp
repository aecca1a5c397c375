// The fling of the fast scroll view in numbers: offsets averaged over four, the decay in whole
// units, the clamp to the content, the normalized position; and the older lists over the real
// controller (numbers over the whole map, stars of the active set, screenshot tiles).
#include "tests/game/menus/MenuFixture.h"

#include "game/menus/FastScroll.h"
#include "game/menus/OlderLevelLists.h"

#include "engine/render/Image.h"
#include "engine/ui/Canvas.h"

namespace screenstest {
namespace {

using Solvane::FastScroll;

// A scroll view on a 540 x 960 canvas (canvas units = pixels): viewport 400 high, content `h`.
class FastScrollTest : public MenuFixture {
protected:
    FastScroll& Make(float contentHeight) {
        engine::SceneObject& root = engine::SceneObject::Create("ScrollCanvas");
        auto& canvas = engine::ui::EnsureRect(root);
        root.AddComponent<engine::ui::Canvas>();
        engine::SceneObject& view = engine::SceneObject::Create("Viewport", &root);
        auto& v = engine::ui::EnsureRect(view);
        v.sizeDelta = {500, 400};
        engine::SceneObject& content = engine::SceneObject::Create("Content", &view);
        auto& c = engine::ui::EnsureRect(content);
        c.anchorMin = {0, 1};
        c.anchorMax = {1, 1};
        c.pivot = {0.5f, 1};
        c.sizeDelta = {0, contentHeight};
        auto& s = view.AddComponent<FastScroll>();
        s.canvasRect = engine::Ref<engine::ui::RectTransform>(&canvas);
        s.viewport = engine::Ref<engine::ui::RectTransform>(&v);
        s.content = engine::Ref<engine::ui::RectTransform>(&c);
        s.LateStep();  // the rectangles are seen once
        return s;
    }
};

TEST_F(FastScrollTest, TheFlingLosesThirteenAndAHalfPercentAFrameInWholeUnits) {
    FastScroll& s = Make(5000);
    s.content->anchoredPosition.y = 2000;
    struct Case {
        float start;
        std::vector<float> then;
    };
    for (const Case& c : {Case{-10, {-8, -6, -5, -4, -3, -2, -1, 0}}, Case{1.1f, {0}}, Case{100, {86, 74, 64, 55}}}) {
        SCOPED_TRACE(c.start);
        s.velocity = c.start;
        for (float v : c.then) {
            const float y = s.ContentY();
            s.LateStep();
            EXPECT_EQ(s.velocity, v);
            EXPECT_EQ(s.ContentY(), y + v);  // moved by the new velocity
        }
        s.LateStep();
        EXPECT_EQ(s.velocity, c.then.back() == 0 ? 0 : s.velocity);
        s.velocity = 0;
    }
}

TEST_F(FastScrollTest, AReleaseAfterOneMoveFlingsAtTheSumOfItsOffsetsOverFour) {
    FastScroll& s = Make(5000);
    int changes = 0;
    s.onValueChanged.Subscribe([&] { ++changes; });
    s.Down({270, 300});
    s.DragTo({270, 340});   // +40: the content follows
    EXPECT_EQ(s.ContentY(), 40);
    s.Up({270, 360});       // +20: two offsets, 60 / 4
    EXPECT_EQ(s.ContentY(), 60);
    EXPECT_EQ(s.velocity, 15);
    EXPECT_TRUE(s.offsets.empty());
    EXPECT_EQ(changes, 2);
    // Only the newest four offsets count.
    s.Down({270, 0});
    for (int y = 10; y <= 60; y += 10) s.DragTo({270, float(y)});
    EXPECT_EQ(s.offsets.size(), 4u);
    s.Up({270, 160});  // offsets 10, 10, 10, 100
    EXPECT_EQ(s.velocity, 130.0f / 4);
    // A press stops a fling.
    s.Down({270, 0});
    EXPECT_EQ(s.velocity, 0);
}

TEST_F(FastScrollTest, TheContentStaysWithinItsRangeAndTheNormalizedPositionFollowsIt) {
    FastScroll& s = Make(1400);  // D = 1000
    EXPECT_EQ(s.ScrollRange(), 1000);
    EXPECT_EQ(s.verticalNormalizedPosition(), 1);
    s.MoveContent(-50);
    EXPECT_EQ(s.ContentY(), 0);
    s.MoveContent(5000);
    EXPECT_EQ(s.ContentY(), 1000);
    EXPECT_EQ(s.verticalNormalizedPosition(), 0);
    int changes = 0;
    s.onValueChanged.Subscribe([&] { ++changes; });
    s.SetVerticalNormalizedPosition(0.25f);
    EXPECT_EQ(s.ContentY(), 750);
    EXPECT_EQ(changes, 1);
    s.SetVerticalNormalizedPosition(0.25f);
    EXPECT_EQ(changes, 1);  // unchanged: no notice
    s.SetVerticalNormalizedPosition(7);
    EXPECT_EQ(s.ContentY(), 0);
    // A wheel notch moves by the sensitivity.
    s.Wheel({0, 1});
    EXPECT_NEAR(s.ContentY(), s.scrollSensitivity, 1e-4);
}

TEST_F(FastScrollTest, ContentShorterThanTheViewportNeverMoves) {
    FastScroll& s = Make(300);
    EXPECT_EQ(s.ScrollRange(), 0);
    EXPECT_EQ(s.verticalNormalizedPosition(), 0);
    s.Down({0, 0});
    s.DragTo({0, 200});
    s.Up({0, 400});
    for (int i = 0; i < 10; ++i) s.LateStep();
    EXPECT_EQ(s.ContentY(), 0);
}

TEST_F(FastScrollTest, TheOlderListsNumberTheWholeMapAndShowTheActiveSetsStars) {
    Stars().SetLevelStars(2, Set(1), 3);
    Game().UnlockLevel(2, Set(1));
    Solvane::UIManager& m = *menus_;
    m.ShowLevelsScreen();
    Step(2);
    engine::SceneObject& list = Panel(m.LevelsMenu_scroll);
    ASSERT_TRUE(Shown(&list));
    std::vector<Solvane::LevelWithStars*> rows;
    for (auto* child : list.FindChild("Viewport/Content")->Children()) rows.push_back(child->GetComponent<Solvane::LevelWithStars>());
    ASSERT_EQ(rows.size(), 6u);  // 3 + 2 + 1 levels over the map
    EXPECT_EQ(rows[0]->Text->text, "1");
    EXPECT_TRUE(rows[0]->unlocked);
    EXPECT_EQ(rows[1]->Text->text, "2");
    EXPECT_TRUE(rows[1]->StarRoot3->Owner().ActiveSelf());
    EXPECT_EQ(rows[3]->Text->text, "");  // level 4 of the active set does not exist: locked
    EXPECT_TRUE(rows[3]->LockImage->Owner().ActiveSelf());

    // The second generation's grid: a screenshot of a played level, fitted to its aspect.
    engine::Image wide(200, 100, engine::Rgba8{255, 255, 255, 255});
    ASSERT_TRUE(engine::SavePng(wide, Game().GetLevelScreenshotPath(1).string()).ok);
    engine::SceneObject& grid = Panel(m.NewUI_LevelsCanvas);
    // The grid was built at the start-up; the levels changed since refill at its next showing,
    // as the game marks them (a level made ready marks its tile).
    m.SetLevelsDirty(1);
    m.SetLevelsDirty(2);
    grid.SetActive(true);
    Step(2);
    auto& canvas = *grid.GetComponent<Solvane::LevelsCanvas>();
    ASSERT_EQ(canvas.uiLevels.size(), 6u);
    Solvane::UILevel& first = *canvas.uiLevels[0].Get();
    EXPECT_TRUE(first.ScrenshotImage->Enabled());
    EXPECT_EQ(first.ScrenshotImage->sprite, "level_screenshot_1");
    EXPECT_EQ(first.ScrenshotImage->Rect().Size(), (engine::Vec2{180, 90}));
    EXPECT_FALSE(canvas.uiLevels[1]->ScrenshotImage->Enabled());  // no file
    EXPECT_FALSE(canvas.uiLevels[2]->unlocked);
    EXPECT_TRUE(canvas.uiLevels[2]->LockImage->Enabled());
    EXPECT_EQ(Solvane::FitToAspect({180, 180}, {50, 100}), (engine::Vec2{90, 180}));
    // A dirty mark beyond the grid is reported, the others refill at the next activation.
    canvas.SetDirty(99);
    canvas.SetDirty(0);
    EXPECT_EQ(Records("ui_error").size(), 1u);
    EXPECT_EQ(Records("ui_error")[0]["err"], "trying to set level 99 as dirty in LevelsCanvas but it only has 6 levels");
    // A tap on an unlocked tile loads it and closes the grid for good.
    Tap(canvas.uiLevels[1]->Owner());
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0 && LevelNum() == 2; }));
    EXPECT_FALSE(grid.ActiveSelf());
}

} // namespace
} // namespace screenstest

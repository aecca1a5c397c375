// The pure layout pass: anchored rectangles on two screens, the canvas scaler, layout groups and
// fitters, all resolved without drawing.
#include "tests/engine/ui/UITestSupport.h"

#include "engine/ui/LayoutGroups.h"
#include "engine/ui/UIDrawList.h"

#include <cmath>

using namespace engine;
using namespace engine::ui;
using uitest::UITest;

namespace {

::testing::AssertionResult RectNear(UIRect got, UIRect want, float tol = 0.01f) {
    // An absolute tolerance in the units of the rectangles. A NaN difference compares false, so a
    // broken rectangle counts as a mismatch.
    auto n = [&](float a, float b) { return std::abs(a - b) <= tol; };
    if (n(got.min.x, want.min.x) && n(got.min.y, want.min.y) && n(got.size.x, want.size.x) && n(got.size.y, want.size.y))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.min.x << "," << got.min.y << " " << got.size.x << "x"
                                         << got.size.y << ") want (" << want.min.x << "," << want.min.y << " "
                                         << want.size.x << "x" << want.size.y << ")";
}

// ---------------------------------------------------------------- the scaler

TEST_F(UITest, ScalerMatchesWidthHeightOrAMixOfBoth) {
    struct Case { Vec2 screen, reference; float match, scale; };
    // The two candidates are screen width over reference width and the same for height: 540 / 600
    // = 0.9 and 960 / 600 = 1.6. A match of 0 takes the first and 1 the second. In the last row a
    // plain average of 2 and 0.5 would give 1.25, so that row tells the log mix from it.
    const Case cases[] = {
        {{540, 960}, {600, 600}, 0, 0.9f},        // by width
        {{1080, 1920}, {600, 600}, 0, 1.8f},
        {{540, 960}, {600, 600}, 1, 1.6f},        // by height
        {{540, 960}, {1080, 1920}, 0.5f, 0.5f},   // same aspect: every mix agrees
        {{800, 800}, {400, 1600}, 0.5f, 1.0f},    // 2x by width, 0.5x by height: the log mix is 1
    };
    for (const Case& c : cases) {
        CanvasScaler s;
        s.uiScaleMode = ScaleMode::ScaleWithScreenSize;
        s.referenceResolution = c.reference;
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.ComputeScale(c.screen), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    CanvasScaler constant;
    // A factor of 0 would shrink the whole canvas to a point and make it impossible to convert
    // screen positions back.
    constant.scaleFactor = 0;  // never a zero factor
    EXPECT_GT(constant.ComputeScale({540, 960}), 0);
    CanvasScaler broken;
    broken.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    // Width over a reference of 0 has no usable result, so the scale falls back to 1.
    broken.referenceResolution = {0, 600};
    EXPECT_FLOAT_EQ(broken.ComputeScale({540, 960}), 1);
}

// ---------------------------------------------------------------- anchored rectangles

// A canvas authored at 600 wide, matched by width, on the game's window and on a phone twice
// its size: every element keeps its place relative to the screen.
TEST_F(UITest, AnchoredRectanglesFollowTheScreenSize) {
    SceneObject& canvas = MakeCanvas("Canvas");
    // The values after the name are anchorMin, anchorMax, anchored position, size delta and pivot,
    // with the pivot in the centre when left out. Between spread anchors the size delta is added
    // to the anchored span, so -20 makes the rectangle 20 narrower than the canvas.
    SceneObject& stretch = MakeRect(canvas, "Stretch", {0, 0}, {1, 1}, {0, 0}, {-20, -40});
    SceneObject& topLeft = MakeRect(canvas, "TopLeft", {0, 1}, {0, 1}, {10, -10}, {100, 50}, {0, 1});
    // The position places the pivot, here the centre: 60 up less half of the height 80 leaves 20
    // below it.
    SceneObject& bottom = MakeRect(canvas, "Bottom", {0.5f, 0}, {0.5f, 0}, {0, 60}, {200, 80});
    SceneObject& band = MakeRect(canvas, "Band", {0, 0.5f}, {1, 0.5f}, {0, 0}, {0, 100});
    // Anchored to the band and not to the canvas, so this one checks that a child follows a parent
    // whose own size depends on the screen.
    SceneObject& inner = MakeRect(band, "Inner", {1, 0}, {1, 1}, {-5, 0}, {50, 0}, {1, 0.5f});

    struct Case { int w, h; float s; };
    for (const Case& c : {Case{540, 960, 0.9f}, Case{1080, 1920, 1.8f}}) {
        // The objects are not rebuilt for the second screen. Resolve has to work from the current
        // screen size instead of a stored result.
        UIScreen::SetSize(c.w, c.h);
        const float W = float(c.w), H = float(c.h), s = c.s;
        EXPECT_NEAR(canvas.GetComponent<Canvas>()->ScaleFactor(), s, 1e-5f);
        EXPECT_TRUE(RectNear(RectOf(canvas)->Resolve().WorldBounds(), {{0, 0}, {W, H}}));
        // 10 canvas units in from each side and 20 from top and bottom.
        EXPECT_TRUE(RectNear(RectOf(stretch)->Resolve().WorldBounds(), {{10 * s, 20 * s}, {W - 20 * s, H - 40 * s}}));
        EXPECT_TRUE(RectNear(RectOf(topLeft)->Resolve().WorldBounds(), {{10 * s, H - 10 * s - 50 * s}, {100 * s, 50 * s}}));
        EXPECT_TRUE(RectNear(RectOf(bottom)->Resolve().WorldBounds(), {{W / 2 - 100 * s, 20 * s}, {200 * s, 80 * s}}));
        EXPECT_TRUE(RectNear(RectOf(band)->Resolve().WorldBounds(), {{0, H / 2 - 50 * s}, {W, 100 * s}}));
        // Right edge of the band, 5 in, 50 wide, full height of the band.
        EXPECT_TRUE(RectNear(RectOf(inner)->Resolve().WorldBounds(), {{W - 55 * s, H / 2 - 50 * s}, {50 * s, 100 * s}}));
    }
}

TEST_F(UITest, ScaleAndTurnOfTheTransformActAroundThePivot) {
    // The canvas is authored at the window's own size, so its scale is 1 and canvas units equal
    // pixels in the numbers below.
    SceneObject& canvas = MakeCanvas("Canvas", 0, {540, 960});
    SceneObject& box = MakeRect(canvas, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50});
    box.GetTransform().SetLocalScale({2, 2, 1});
    // The pivot sits at the screen centre (270, 480). Twice the size is 200 x 100, so the lower
    // left corner moves to (170, 430).
    EXPECT_TRUE(RectNear(RectOf(box)->Resolve().WorldBounds(), {{170, 430}, {200, 100}}));
    box.GetTransform().SetLocalScale({1, 1, 1});
    box.GetTransform().SetLocalEulerAngles({0, 0, 90});
    // A quarter turn swaps the sides to 50 x 100 around the same centre. The tolerance is wider
    // because the corners now go through sine and cosine.
    EXPECT_TRUE(RectNear(RectOf(box)->Resolve().WorldBounds(), {{245, 430}, {50, 100}}, 0.05f));
    // A turned rectangle is hit where it is, not where its bounds are.
    const ResolvedRect r = RectOf(box)->Resolve();
    // This point is 40 above the centre: inside the turned box, which reaches 50, but outside the
    // unturned one, which reaches 25. The next point, 30 to the right, is the reverse case, so
    // ignoring the turn would fail both.
    EXPECT_TRUE(r.ContainsWorld({270, 520}));
    EXPECT_FALSE(r.ContainsWorld({300, 480}));
}

TEST_F(UITest, PositionsCanBeSetInParentAndScreenSpaceKeepingTheAnchors) {
    SceneObject& canvas = MakeCanvas("Canvas", 0, {540, 960});
    SceneObject& box = MakeRect(canvas, "Box", {0, 0}, {0, 0}, {50, 50}, {20, 20});
    RectTransform& r = *RectOf(box);
    // The anchors are at the canvas origin and the scale is 1, so the anchored position must come
    // out equal to the world position.
    r.SetWorldPosition({300, 400});
    EXPECT_NEAR(r.WorldPosition().x, 300, 1e-3f);
    EXPECT_NEAR(r.WorldPosition().y, 400, 1e-3f);
    EXPECT_EQ(r.anchorMin, Vec2(0, 0));
    EXPECT_NEAR(r.anchoredPosition.x, 300, 1e-3f);
    r.SetSizeWithCurrentAnchors(Axis::Vertical, 75);
    EXPECT_NEAR(r.Size().y, 75, 1e-4f);
    SceneObject& wide = MakeRect(canvas, "Wide", {0, 0}, {1, 0}, {0, 0}, {0, 10});
    // The anchors span the full 540, so a width of 500 is stored as a size delta of 500 - 540 =
    // -40. Writing 500 there would make it 1040 wide.
    RectOf(wide)->SetSizeWithCurrentAnchors(Axis::Horizontal, 500);
    EXPECT_NEAR(RectOf(wide)->Size().x, 500, 1e-3f);
    EXPECT_NEAR(RectOf(wide)->sizeDelta.x, -40, 1e-3f);
}

// ---------------------------------------------------------------- layout groups

TEST_F(UITest, VerticalGroupStacksChildrenInsideItsPadding) {
    SceneObject& canvas = MakeCanvas("Canvas", 0, {540, 960});
    SceneObject& list = MakeRect(canvas, "List", {0, 1}, {0, 1}, {0, 0}, {300, 600}, {0, 1});
    auto& g = list.AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom.
    g.padding = {10, 10, 20, 0};
    g.spacing = 5;
    // The rows keep their own heights of 40, 50 and 60. Their width is still set by the group, to
    // 300 - 20 = 280 in place of the 50 given below.
    g.childControlHeight = false;
    for (int i = 0; i < 3; ++i) MakeRect(list, "Row", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 40.0f + i * 10});
    MakeRect(list, "Hidden", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 40}).SetActive(false);
    RunLayout(canvas);
    const auto rows = LayoutChildren(list);
    ASSERT_EQ(rows.size(), 3u);
    // Top of the list is at y 960; rows go down from 20 below it.
    const float tops[] = {940, 895, 840};
    // Each top is the one above less that row's height and the spacing: 960 - 20 = 940, then 940 -
    // 40 - 5 = 895, then 895 - 50 - 5 = 840.
    const float heights[] = {40, 50, 60};
    for (int i = 0; i < 3; ++i) {
        const UIRect b = rows[i]->Resolve().WorldBounds();
        EXPECT_NEAR(b.Max().y, tops[i], 1e-3f) << i;
        EXPECT_NEAR(b.size.y, heights[i], 1e-3f) << i;
        EXPECT_NEAR(b.min.x, 10, 1e-3f) << i;   // forced to the inner width
        EXPECT_NEAR(b.size.x, 280, 1e-3f) << i;
    }
    EXPECT_NEAR(PreferredSize(*RectOf(list)).y, 20 + 40 + 50 + 60 + 2 * 5, 1e-3f);
    // A second pass changes nothing.
    const Vec2 before = rows[2]->anchoredPosition;
    RunLayout(canvas);
    // Compared exactly, because the group writes into the children it also measures. Even a tiny
    // change per pass would add up and make the rows creep.
    EXPECT_EQ(rows[2]->anchoredPosition, before);
}

TEST_F(UITest, HorizontalGroupLinesChildrenUpAlignedInsideItsPadding) {
    SceneObject& canvas = MakeCanvas("Canvas", 0, {540, 960});
    SceneObject& bar = MakeRect(canvas, "Bar", {0, 1}, {0, 1}, {0, 0}, {400, 100}, {0, 1});
    auto& g = bar.AddComponent<HorizontalLayoutGroup>();
    g.padding = {20, 20, 10, 10};
    g.spacing = 10;
    g.childAlignment = TextAnchor::MiddleCenter;
    g.childControlWidth = false;
    for (float w : {60.0f, 80.0f, 100.0f}) MakeRect(bar, "Cell", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {w, 30});
    // Wide enough that counting it would move every other cell, so a mistake here cannot hide in
    // the tolerance.
    MakeRect(bar, "Hidden", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {500, 30}).SetActive(false);
    RunLayout(canvas);
    const auto cells = LayoutChildren(bar);
    ASSERT_EQ(cells.size(), 3u);
    // 260 wide with the spacing in 360 inside the padding: centred, 50 from the left padding.
    const float lefts[] = {70, 140, 230};
    // The left edges follow from these widths: 20 + 50 = 70, then 70 + 60 + 10 = 140, then 140 +
    // 80 + 10 = 230.
    const float widths[] = {60, 80, 100};
    for (int i = 0; i < 3; ++i) {
        const UIRect b = cells[i]->Resolve().WorldBounds();
        EXPECT_NEAR(b.min.x, lefts[i], 1e-3f) << i;
        EXPECT_NEAR(b.size.x, widths[i], 1e-3f) << i;
        EXPECT_NEAR(b.Max().y, 950, 1e-3f) << i;  // forced to the inner height
        EXPECT_NEAR(b.size.y, 80, 1e-3f) << i;
    }
    // Preferred: the widths, the spacing and the padding; the tallest child's own height.
    g.childForceExpandHeight = false;
    // The pass above stretched the cells to the inner height of 80, so their own 30 is put back
    // before the preferred size is measured.
    for (RectTransform* c : cells) c->sizeDelta.y = 30;
    EXPECT_NEAR(PreferredSize(*RectOf(bar)).x, 20 + 260 + 20, 1e-3f);
    EXPECT_NEAR(PreferredSize(*RectOf(bar)).y, 10 + 30 + 10, 1e-3f);
    const Vec2 before = cells[1]->anchoredPosition;
    RunLayout(canvas);
    RunLayout(canvas);
    // Only x is compared, since with the forced height off the cells may take another y.
    EXPECT_EQ(cells[1]->anchoredPosition.x, before.x);
}

// Both linear groups over all nine alignments without forced sizes: a vertical group and its
// transposed horizontal twin (padding, sizes and alignment swapped across the diagonal) place
// each child at the hand-computed spot and at the transposed spot of each other.
TEST_F(UITest, LinearGroupsAlignAlongAndAcrossTheirAxisAsTransposedTwins) {
    SceneObject& canvas = MakeCanvas("Canvas", 0, {540, 960});
    const Vec2 sizes[] = {{50, 40}, {80, 60}};
    for (int align = 0; align < 9; ++align) {
        // The nine anchors are numbered row by row from the top left, so the remainder is the
        // horizontal place and the quotient the vertical one.
        const int col = align % 3, row = align / 3;
        SceneObject& column = MakeRect(canvas, "Column", {0, 1}, {0, 1}, {0, 0}, {200, 300}, {0, 1});
        auto& v = column.AddComponent<VerticalLayoutGroup>();
        v.padding = {10, 20, 30, 40};
        v.spacing = 5;
        v.childAlignment = TextAnchor(align);
        v.childControlWidth = v.childControlHeight = false;
        SceneObject& line = MakeRect(canvas, "Line", {0, 1}, {0, 1}, {0, 0}, {300, 200}, {0, 1});
        auto& h = line.AddComponent<HorizontalLayoutGroup>();
        // The column's padding mirrored across the diagonal: its top and bottom become left and
        // right here, and its left and right become top and bottom.
        h.padding = {30, 40, 10, 20};
        h.spacing = 5;
        // Swaps the two parts of the alignment. Number 1, top centre, has col 1 and row 0 and
        // becomes 3, middle left.
        h.childAlignment = TextAnchor(col * 3 + row);
        h.childControlWidth = h.childControlHeight = false;
        for (Vec2 s : sizes) {
            MakeRect(column, "Cell", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, s);
            MakeRect(line, "Cell", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {s.y, s.x});
        }
        RunLayout(canvas);
        const auto down = LayoutChildren(column), across = LayoutChildren(line);
        ASSERT_EQ(down.size(), 2u);
        ASSERT_EQ(across.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            // Inner 170 x 230; the block is 40 + 5 + 60 = 105 high, 125 left over.
            const float x = 10 + (170 - sizes[i].x) * 0.5f * col;
            // The second cell starts after the first one's 40 and the spacing of 5, hence 45. For
            // alignment 4 it lands at x = 10 + 90 / 2 = 55 and y = 30 + 62.5 + 45 = 137.5.
            const float y = 30 + 125 * 0.5f * row + (i == 1 ? 45 : 0);
            const UIRect a = down[i]->Resolve().WorldBounds();
            const UIRect b = across[i]->Resolve().WorldBounds();
            EXPECT_NEAR(a.min.x, x, 1e-3f) << align << " " << i;
            // World y grows upwards, so the distance down from the top of the screen is 960 less
            // the upper edge.
            EXPECT_NEAR(960 - a.Max().y, y, 1e-3f) << align << " " << i;
            // The twin's horizontal place must equal the column's vertical one, and the check
            // after it is the reverse.
            EXPECT_NEAR(b.min.x, y, 1e-3f) << align << " " << i;
            EXPECT_NEAR(960 - b.Max().y, x, 1e-3f) << align << " " << i;
            EXPECT_NEAR(a.size.x, b.size.y, 1e-3f) << align << " " << i;
        }
        // Preferred sizes come from content and padding alone, so the same numbers must hold for
        // every alignment in the loop.
        const Vec2 pv = PreferredSize(*RectOf(column)), ph = PreferredSize(*RectOf(line));
        EXPECT_NEAR(pv.x, 10 + 80 + 20, 1e-3f);
        EXPECT_NEAR(pv.y, 30 + 105 + 40, 1e-3f);
        EXPECT_NEAR(ph.x, pv.y, 1e-3f);
        EXPECT_NEAR(ph.y, pv.x, 1e-3f);
        // Each round adds a new pair to the same canvas, and switching the old pair off keeps it
        // out of the later layout passes.
        column.SetActive(false);
        line.SetActive(false);
    }
}

TEST_F(UITest, GridPlacesCellsInRowsAndAFitterSizesItsContent) {
    SceneObject& canvas = MakeCanvas("Canvas", 0, {540, 960});
    // Stretched across the top with no height of its own, so the height checked below can only
    // come from the fitter.
    SceneObject& grid = MakeRect(canvas, "Grid", {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
    auto& g = grid.AddComponent<GridLayoutGroup>();
    g.cellSize = {100, 80};
    g.spacing = {20, 10};
    g.padding = {30, 0, 10, 10};
    g.constraint = GridConstraint::FixedColumnCount;
    g.constraintCount = 2;
    grid.AddComponent<ContentSizeFitter>().verticalFit = FitMode::PreferredSize;
    // The cells ask for 1 x 1, which shows that the grid imposes its own cell size.
    for (int i = 0; i < 5; ++i) MakeRect(grid, "Cell", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1, 1});
    RunLayout(canvas);
    // Three rows: 10 + 3 * 80 + 2 * 10 + 10.
    EXPECT_NEAR(RectOf(grid)->Size().y, 280, 1e-3f);
    const auto cells = LayoutChildren(grid);
    const UIRect fifth = cells[4]->Resolve().WorldBounds();
    EXPECT_NEAR(fifth.min.x, 30, 1e-3f);
    // The fifth cell has index 4, so with two columns it is in column 0 of row 2. Each row takes
    // 80 + 10 = 90, which puts its top at y 770.
    EXPECT_NEAR(fifth.Max().y, 960 - 10 - 2 * 90, 1e-3f);
    const UIRect second = cells[1]->Resolve().WorldBounds();
    EXPECT_NEAR(second.min.x, 30 + 120, 1e-3f);
    EXPECT_EQ(second.size, Vec2(100, 80));
    // Flexible columns: as many as fit the width.
    g.constraint = GridConstraint::Flexible;
    // The spacing is added once because the last column needs no gap after it: 530 / 120 is 4.4,
    // which rounds down to 4.
    EXPECT_EQ(g.ColumnsAndRows(5, 540).first, 4);  // (540 - 30 + 20) / 120
    // Without children there are no rows, so an empty grid has no row height to add up.
    EXPECT_EQ(g.ColumnsAndRows(0, 540).second, 0);
}

TEST_F(UITest, CollectedItemsFollowCanvasOrderGroupsAndMasks) {
    SceneObject& back = MakeCanvas("Back", 0, {540, 960});
    SceneObject& front = MakeCanvas("Front", 5, {540, 960});
    // Created before the images of the back canvas yet expected last, so the order must come from
    // the canvases' sorting order and not from creation.
    MakeImage(front, "F", {0, 0}, {10, 10});
    Image& b = MakeImage(back, "B", {0, 0}, {10, 10});
    SceneObject& masked = MakeRect(back, "Mask", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40});
    masked.AddComponent<RectMask2D>();
    masked.AddComponent<CanvasGroup>().alpha = 0.5f;
    // Larger than its 40 x 40 mask. The item keeps the mask's rectangle as its clip, centred on
    // (270, 480) and so starting at (250, 460), and takes the alpha of the group on the same
    // parent.
    Image& inner = MakeImage(masked, "Inner", {0, 0}, {100, 100});
    MakeImage(back, "Off", {0, 0}, {10, 10}).Owner().SetActive(false);
    const auto items = CollectUI(World::Current());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].graphic, &b);
    EXPECT_EQ(items[1].graphic, &inner);
    EXPECT_EQ(items[2].graphic->Owner().Name(), "F");
    EXPECT_FLOAT_EQ(items[1].alpha, 0.5f);
    ASSERT_TRUE(items[1].clip);
    EXPECT_TRUE(RectNear(*items[1].clip, {{250, 460}, {40, 40}}));
    // B is a sibling of the mask and not its child, so no clip may reach it.
    EXPECT_FALSE(items[0].clip);
}

} // namespace

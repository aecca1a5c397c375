// The level-set list over the shipped map, which holds more sets than the window shows at once:
// the list scrolls between the title row and the sandbox tile, a set outside that band can
// neither be seen nor pressed there, and every set can be brought into view and opened. A set's
// grid of twenty shows every level at once, each one pressable, with the back button clear.
#include "tests/game/menus/MenuFixture.h"

#include "engine/ui/EventSystem.h"

namespace screenstest {
namespace {

class LevelSetListTest : public MenuFixture {
protected:
    LevelSetListTest() { maps_ = nullptr; }  // the shipped map

    engine::ui::UIRect Bounds(const engine::SceneObject& o) const { return engine::ui::RectOf(o)->Resolve().WorldBounds(); }
    static bool Inside(const engine::ui::UIRect& outer, const engine::ui::UIRect& inner) {
        return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.Max().x <= outer.Max().x &&
               inner.Max().y <= outer.Max().y;
    }
    static bool IsUnder(const engine::SceneObject* o, const engine::SceneObject& root) {
        for (; o; o = o->Parent())
            if (o == &root) return true;
        return false;
    }
    // What a press at `p` lands on first (nullptr: nothing).
    static const engine::SceneObject* HitAt(engine::Vec2 p) {
        const std::vector<engine::ui::UIHit> hits = engine::ui::RaycastUI(engine::World::Current(), p);
        return hits.empty() ? nullptr : &hits.front().graphic->Owner();
    }
    // Each tile whose centre lies outside the band can not be pressed at its centre.
    void CheckHiddenTilesTakeNoPress(const engine::ui::UIRect& band, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const engine::SceneObject& tile = SetTile(int(i)).Owner();
            const engine::Vec2 c = CentreOf(tile);
            if (band.Contains(c)) continue;
            EXPECT_FALSE(IsUnder(HitAt(c), tile)) << "set " << i << " is pressed outside the list";
        }
    }
};

TEST_F(LevelSetListTest, EverySetScrollsIntoViewAndOpensWhileThoseOutsideTheListTakeNoPress) {
    OpenMenu();
    ASSERT_TRUE(Shown(menus_->NewLevelSetsCanvas));
    Settle();
    auto& list = *List().GetComponent<Solvane::NewLevelSetsCanvas>();
    const size_t count = list.uiItems.size();
    const engine::SceneObject* viewport = List().FindChild("Viewport");
    ASSERT_TRUE(viewport);
    const engine::ui::UIRect band = Bounds(*viewport);
    const engine::ui::UIRect sandbox = Bounds(*List().FindChild("Sandbox"));
    EXPECT_GE(band.min.y, sandbox.Max().y) << "the list ends above the sandbox tile";
    // More sets than fit: the last one starts out of view.
    ASSERT_GE(count, 6u);
    EXPECT_FALSE(Inside(band, Bounds(SetTile(int(count) - 1).Owner())));
    CheckHiddenTilesTakeNoPress(band, count);

    // The wheel brings the last set fully into view, and no further.
    const engine::Vec2 over = band.Center();
    for (int notch = 0; notch < 80 && !Inside(band, Bounds(SetTile(int(count) - 1).Owner())); ++notch) {
        engine::ui::UIInput::Scroll(over, {0, -1});
        Step();
    }
    const engine::ui::UIRect last = Bounds(SetTile(int(count) - 1).Owner());
    ASSERT_TRUE(Inside(band, last)) << "the last set never came into view";
    for (int notch = 0; notch < 10; ++notch) {
        engine::ui::UIInput::Scroll(over, {0, -1});
        Step();
    }
    EXPECT_NEAR(Bounds(SetTile(int(count) - 1).Owner()).min.y, last.min.y, 40) << "scrolled past the end";
    EXPECT_FALSE(Inside(band, Bounds(SetTile(0).Owner()))) << "the first set went out of view";
    CheckHiddenTilesTakeNoPress(band, count);

    // A drag down the list, begun on a tile, brings the first set back and opens nothing.
    const engine::Vec2 from{band.Center().x, band.Max().y - 20};
    engine::ui::UIInput::Down(from);
    Step();
    for (int i = 1; i <= 20; ++i) {
        engine::ui::UIInput::Move(from - engine::Vec2{0, float(i) * 39});
        Step();
    }
    engine::ui::UIInput::Up(from - engine::Vec2{0, 780});
    Settle();
    EXPECT_TRUE(Inside(band, Bounds(SetTile(0).Owner()))) << "the drag did not scroll back to the top";
    EXPECT_EQ(ActivePanel(), "NewLevelSetsCanvas") << "a drag opened something";

    // The first set, in view, opens its grid on a tap.
    Tap(SetTile(0).Owner());
    Settle();
    EXPECT_EQ(ActivePanel(), "NewLevelsCanvas");
}

TEST_F(LevelSetListTest, ASetOfTwentyShowsEveryLevelInItsGridWithTheBackButtonClear) {
    OpenMenu();
    Settle();
    Tap(SetTile(0).Owner());
    Settle();
    ASSERT_EQ(ActivePanel(), "NewLevelsCanvas");
    auto& grid = *Grid().GetComponent<Solvane::NewLevelsCanvas>();
    ASSERT_EQ(grid.nLevels(), 20);
    const engine::SceneObject* viewport = Grid().FindChild("Viewport");
    ASSERT_TRUE(viewport);
    const engine::ui::UIRect band = Bounds(*viewport);
    const engine::SceneObject& back = grid.CloseButton->Owner();
    EXPECT_GE(band.min.y, Bounds(back).Max().y) << "the grid ends above the back button";
    for (int i = 0; i < 20; ++i) {
        const engine::SceneObject& tile = LevelTile(i).Owner();
        EXPECT_TRUE(Inside(band, Bounds(tile))) << "level " << i + 1 << " is out of view";
        EXPECT_TRUE(IsUnder(HitAt(CentreOf(tile)), tile)) << "level " << i + 1 << " is covered";
    }
    EXPECT_TRUE(IsUnder(HitAt(CentreOf(back)), back)) << "the back button is covered";
}

} // namespace
} // namespace screenstest

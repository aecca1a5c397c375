// UISegmentTest.cpp: the layout tree's rectangles by units, activity, construct calls,
// paddings, ids, tree edits during a pass, and the two ready-made segment kinds.
#include "framework/admin/AdminUIStyle.h"
#include "framework/admin/SegmentKinds.h"
#include "framework/admin/UISegment.h"
#include "tests/framework/admin/RecordingGui.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zantic::Zanlib;
using admintest::GuiCall;
using admintest::RecordingGui;

namespace {

// Small segment trees are built by hand and checked in two ways: rectangles are asked for
// directly, and whole passes over a recording GUI show which callbacks ran and what was drawn. The
// root holds the outer rectangle, and each child works out its own from its parent, its active
// siblings and their units at the moment of asking. Flags captured by reference switch segments on
// and off between passes. Because the recorder keeps only the last pass, a test has to run one
// before it looks up or clicks a button.
SegmentPtr Root(Rect r, float itemPadding = -1, std::optional<Padding> frame = std::nullopt, Axis axis = Axis::Vertical) {
    SegmentOptions o;
    o.outerRect = r;
    o.isRoot = true;
    o.itemPadding = itemPadding;
    o.framePadding = frame;
    o.innerAxis = axis;
    return UISegment::Make(std::move(o));
}

// With no predicate the child is active whenever its parent is. The parent and the caller share
// ownership, so a test can still inspect a child after it has been detached.
SegmentPtr Child(UISegment& parent, float units, std::function<bool()> pred = {}) {
    SegmentOptions o;
    o.units = units;
    o.activePredicate = std::move(pred);
    return parent.AppendChild(UISegment::Make(std::move(o)));
}

// Compares each side with a small float tolerance, because shares such as 1000 / 3 have no exact
// value.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

// Records every construct call of a segment.
struct ConstructLog {
    struct Call {
        bool active;
        Rect rect;
    };
    std::vector<Call> calls;
    ConstructCallback Callback() {
        // The callback keeps a pointer to this log, so the log must stay in place while its
        // segment can still be called.
        return [this](UISegment&, bool active, const Rect& r) { calls.push_back({active, r}); };
    }
};

} // namespace

// ---- Layout -------------------------------------------------------------------------------

TEST(UISegmentLayout, RectsByUnitsPaddingsAndAxis) {
    struct Case {
        const char* name;
        Axis axis;
        float itemPadding;
        std::optional<Padding> frame;
        std::vector<float> units;
        std::vector<Rect> expected;
    };
    const Rect screen{0, 0, 1000, 1000};
    // The uneven margins show the whole rule. Width 1000 less 30 and 10 at the sides and one gap
    // of 20 leaves 940, so a unit is 940 / 4 = 235. The second child starts at 30 + 235 + 20 = 285
    // and is 3 * 235 = 705 wide, while both are 1000 - 5 - 15 = 980 high. A single child has no
    // gap, so the last row's padding of 50 has no effect.
    const std::vector<Case> cases = {
        // The documented example: unit = (1000 - 10 - 10 - 10) / 20 = 48.5.
        {"vertical 1+19, padding 10", Axis::Vertical, 10, Padding{10, 10, 10, 10}, {1, 19},
         {{10, 10, 980, 48.5f}, {10, 68.5f, 980, 921.5f}}},
        {"horizontal thirds, no padding", Axis::Horizontal, -1, std::nullopt, {1, 1, 1},
         {{0, 0, 1000.f / 3, 1000}, {1000.f / 3, 0, 1000.f / 3, 1000}, {2000.f / 3, 0, 1000.f / 3, 1000}}},
        {"horizontal, uneven margins", Axis::Horizontal, 20, Padding{30, 10, 5, 15}, {1, 3},
         {{30, 5, 235, 980}, {285, 5, 705, 980}}},
        {"vertical single child fills", Axis::Vertical, 50, Padding{0, 0, 100, 0}, {2},
         {{0, 100, 1000, 900}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = Root(screen, c.itemPadding, c.frame, c.axis);
        std::vector<SegmentPtr> kids;
        // All children are added before a rectangle is read, since each new one changes the size
        // of a unit for the others.
        for (float u : c.units) kids.push_back(Child(*root, u));
        for (size_t i = 0; i < kids.size(); ++i)
            ExpectRect(kids[i]->GetRect(), c.expected[i].x, c.expected[i].y, c.expected[i].width, c.expected[i].height);
    }
}

TEST(UISegmentLayout, InactiveChildTakesNoSpaceAndNoGapAndChangesShowNextCall) {
    bool middleOn = false;
    auto root = Root({0, 0, 100, 310}, 10, AdminUIStyle::ZeroPadding);
    auto a = Child(*root, 1);
    auto b = Child(*root, 1, [&] { return middleOn; });
    auto c = Child(*root, 1);
    // Two active children share 310 less one gap: 300 / 2 = 150. The third one's gap is left out
    // too.
    ExpectRect(a->GetRect(), 0, 0, 100, 150);
    ExpectRect(c->GetRect(), 0, 160, 100, 150);
    middleOn = true;  // nothing is cached
    // Now three children and two gaps: (310 - 20) / 3 = 96.67.
    ExpectRect(a->GetRect(), 0, 0, 100, 96.666664f);
    ExpectRect(b->GetRect(), 0, 106.666664f, 100, 96.666664f);
    middleOn = false;
    c->Units = 2;
    // With units 1 and 2, one unit is (310 - 10) / 3 = 100, so the last child starts at 100 + 10 =
    // 110 and is 200 high.
    ExpectRect(c->GetRect(), 0, 110, 100, 200);
}

TEST(UISegmentLayout, NestedRectsFollowTheParentsRect) {
    auto root = Root({100, 200, 400, 400}, 0, Padding{10, 10, 10, 10});
    auto row = Child(*root, 1);
    row->InnerAxis = Axis::Horizontal;
    // Without its own zero margins the row would take over the root's 10 and shrink its children.
    row->SetFramePadding(AdminUIStyle::ZeroPadding);
    auto left = Child(*row, 1);
    auto right = Child(*row, 3);
    ExpectRect(row->GetRect(), 110, 210, 380, 380);
    // The row is 400 - 20 = 380 wide and has four units of 95; the right child starts at 110 + 95
    // = 205 in screen coordinates, not relative to the row.
    ExpectRect(left->GetRect(), 110, 210, 95, 380);
    ExpectRect(right->GetRect(), 205, 210, 285, 380);
}

TEST(UISegmentLayout, ZeroUnitsGiveEmptyRectsNotInfinities) {
    auto root = Root({0, 0, 100, 100});
    auto a = Child(*root, 0);
    // The units add up to zero here, so a plain division by their sum would give an infinite or
    // undefined size.
    Rect r = a->GetRect();
    EXPECT_EQ(r.height, 0);
    EXPECT_TRUE(std::isfinite(r.y));
}

// ---- Paddings -----------------------------------------------------------------------------

TEST(UISegmentPadding, ItemPaddingInheritsBelowMinusHalfAndFramePaddingFromTheNearestAncestor) {
    struct Case {
        float own;
        float expected;
    };
    // The limit lies just below -0.5: that value is kept as the segment's own, while -0.6 falls
    // back to the root's 7. Zero is a real setting and is not treated as "unset".
    for (Case c : {Case{-0.5f, -0.5f}, Case{-0.6f, 7}, Case{-1, 7}, Case{0, 0}, Case{3, 3}}) {
        auto root = Root({0, 0, 10, 10}, 7, Padding{1, 2, 3, 4});
        auto mid = Child(*root, 1);
        auto leaf = Child(*mid, 1);
        leaf->SetItemPadding(c.own);
        EXPECT_FLOAT_EQ(leaf->ItemPadding(), c.expected) << "own " << c.own;
        EXPECT_EQ(leaf->FramePadding(), (Padding{1, 2, 3, 4}));
        mid->SetFramePadding(Padding{9, 9, 9, 9});
        // The middle segment is now the nearest ancestor with margins, and the leaf sees the
        // change at once without a new pass.
        EXPECT_EQ(leaf->FramePadding(), (Padding{9, 9, 9, 9}));
    }
    auto lone = Root({0, 0, 10, 10});
    auto kid = Child(*lone, 1);
    EXPECT_FLOAT_EQ(kid->ItemPadding(), 0);                        // no ancestor has one
    EXPECT_EQ(kid->FramePadding(), AdminUIStyle::ZeroPadding);     // margins 0
}

// ---- Activity and passes ------------------------------------------------------------------

TEST(UISegmentActivity, DetachedAndRootRules) {
    auto loose = UISegment::Make();
    EXPECT_FALSE(loose->IsActive());  // a non-root without a parent
    bool rootOn = false;
    auto root = Root({0, 0, 10, 10});
    root->ActivePredicate = [&] { return rootOn; };
    // Counts predicate calls, to show that the parent is checked first and the child's predicate
    // is skipped when the parent is off.
    int childAsked = 0;
    auto kid = Child(*root, 1, [&] { ++childAsked; return true; });
    EXPECT_FALSE(root->IsActive());
    EXPECT_FALSE(kid->IsActive());
    EXPECT_EQ(childAsked, 0);  // not asked while the chain is inactive
    rootOn = true;
    EXPECT_TRUE(kid->IsActive());
    EXPECT_EQ(childAsked, 1);
}

TEST(UISegmentPass, ConstructRunsOnChangesOnlyAndFirstPassEvenWhenInactive) {
    RecordingGui gui;
    bool on = false;
    auto root = Root({0, 0, 100, 100});
    ConstructLog log;
    auto kid = Child(*root, 1, [&] { return on; });
    kid->Construct = log.Callback();
    int draws = 0;
    kid->DrawElem = [&](engine::IImmediateGui&, const Rect&) { ++draws; };

    gui.Pass(*root);
    ASSERT_EQ(log.calls.size(), 1u);  // the first pass, inactive: false and the zero rectangle
    EXPECT_FALSE(log.calls[0].active);
    EXPECT_EQ(log.calls[0].rect, Rect{});
    EXPECT_EQ(draws, 0);
    gui.Pass(*root);
    EXPECT_EQ(log.calls.size(), 1u);  // no change, no call

    on = true;
    gui.Pass(*root);
    gui.Pass(*root);
    // Two passes with one change: the construct callback runs once, while drawing happens in both
    // passes.
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_TRUE(log.calls[1].active);
    EXPECT_EQ(log.calls[1].rect, (Rect{0, 0, 100, 100}));
    EXPECT_EQ(draws, 2);

    kid->Invalidate();
    gui.Pass(*root);
    // Activity has not changed here, so only the invalidation can have caused this call.
    EXPECT_EQ(log.calls.size(), 3u);  // once per Invalidate
    gui.Pass(*root);
    EXPECT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(kid->LastActivity(), TrinaryBool::True);
}

TEST(UISegmentPass, ChildrenOfAnInactiveSegmentStillSeeTheirChange) {
    RecordingGui gui;
    bool on = true;
    auto root = Root({0, 0, 100, 100});
    // The leaf has no predicate of its own, so its change can only come from this one. The pass
    // must therefore still visit the children of a switched-off segment.
    auto mid = Child(*root, 1, [&] { return on; });
    ConstructLog leafLog;
    auto leaf = Child(*mid, 1);
    leaf->Construct = leafLog.Callback();
    gui.Pass(*root);
    on = false;
    gui.Pass(*root);
    ASSERT_EQ(leafLog.calls.size(), 2u);
    EXPECT_TRUE(leafLog.calls[0].active);
    EXPECT_FALSE(leafLog.calls[1].active);
}

TEST(UISegmentPass, ClearChildrenDetachesRunsInactiveConstructAndLeavesNoChildren) {
    RecordingGui gui;
    auto root = Root({0, 0, 100, 100});
    ConstructLog a, b, grand;
    auto ca = Child(*root, 1);
    ca->Construct = a.Callback();
    auto cb = Child(*root, 1);
    cb->Construct = b.Callback();
    auto g = Child(*cb, 1);
    g->Construct = grand.Callback();
    gui.Pass(*root);
    // Runs outside a pass, so the inactive calls checked below come from the clearing itself and
    // not from the next draw.
    root->ClearChildren();
    EXPECT_TRUE(root->Children().empty());
    // The test still owns both children, so they live on with no parent.
    EXPECT_TRUE(ca->Parent.expired());
    EXPECT_TRUE(cb->Parent.expired());
    ASSERT_EQ(a.calls.size(), 2u);
    EXPECT_FALSE(a.calls[1].active);
    ASSERT_EQ(grand.calls.size(), 2u);  // the whole detached subtree
    EXPECT_FALSE(grand.calls[1].active);
    EXPECT_FALSE(cb->IsActive());
}

TEST(UISegmentPass, CallbacksMayRebuildTheTreeDuringAPass) {
    RecordingGui gui;
    auto root = Root({0, 0, 100, 100});
    auto holder = Child(*root, 1);
    int built = 0, drawsAfterClear = 0;
    bool cleared = false;
    holder->Construct = [&](UISegment& seg, bool active, const Rect&) {
        // Clearing first keeps a repeated construct call from stacking a second set of children,
        // and leaves the holder empty when it becomes inactive.
        seg.ClearChildren();
        if (!active) return;
        ++built;
        // The first child clears its own parent's list while the pass walks it (a click that
        // rebuilds the panel); the later children must not be drawn from the old list.
        SegmentOptions first;
        first.drawElem = [&](engine::IImmediateGui&, const Rect&) {
            // Without this guard the rebuilt first child would clear the list again in the second
            // pass.
            if (cleared) return;
            cleared = true;
            // Asks for a new construct call; otherwise the holder, whose activity does not change,
            // would stay empty.
            holder->Invalidate();
            holder->ClearChildren();
        };
        seg.AppendChild(UISegment::Make(first));
        for (int i = 0; i < 2; ++i) {
            SegmentOptions o;
            // Counts only draws from the first build after the clearing. The second build's
            // children draw rightfully and must not be counted.
            o.drawElem = [&](engine::IImmediateGui&, const Rect&) { if (cleared && built == 1) ++drawsAfterClear; };
            seg.AppendChild(UISegment::Make(o));
        }
    };
    gui.Pass(*root);
    EXPECT_EQ(drawsAfterClear, 0);  // detached, so inactive
    EXPECT_TRUE(holder->Children().empty());
    gui.Pass(*root);
    // The second pass acts on the invalidation: the build count goes from 1 to 2 and the holder
    // again has one plus two children.
    EXPECT_EQ(built, 2);
    EXPECT_EQ(holder->Children().size(), 3u);
}

TEST(UISegmentTree, InsertBeforeAndLookupById) {
    auto root = Root({0, 0, 10, 10});
    root->Id = "root";
    auto a = Child(*root, 1);
    a->Id = "x";
    auto b = Child(*root, 1);
    auto deep = Child(*b, 1);
    deep->Id = "x";  // found second: depth first, child order
    auto other = Child(*b, 1);
    other->Id = "y";
    EXPECT_EQ(root->GetSegmentById("x"), a);
    EXPECT_EQ(root->GetSegmentById("y"), other);
    // The search starts with the segment it is called on, not with its children.
    EXPECT_EQ(root->GetSegmentById("root"), root);
    EXPECT_EQ(root->GetSegmentById("none"), nullptr);

    auto inserted = UISegment::Make();
    b->InsertBeforeThisSegment(inserted);
    ASSERT_EQ(root->Children().size(), 3u);
    // The new segment takes b's old place at index 1 and b moves to 2.
    EXPECT_EQ(root->Children()[1], inserted);
    EXPECT_EQ(inserted->Parent.lock(), root);
    auto stray = UISegment::Make();
    stray->InsertBeforeThisSegment(UISegment::Make());  // no parent: nothing happens
    EXPECT_EQ(root->Children().size(), 3u);

    SegmentOptions o;
    // Null entries are dropped, so a caller may list optional children without filtering them.
    o.children = {nullptr, UISegment::Make(), nullptr};
    auto withKids = UISegment::Make(o);
    ASSERT_EQ(withKids->Children().size(), 1u);
    EXPECT_EQ(withKids->Children()[0]->Parent.lock(), withKids);
    EXPECT_EQ(a->ToString(), "x (UISegment), isActive: True, children: 0");
    // With no id the text starts with a space, and with no parent the segment counts as inactive.
    EXPECT_EQ(stray->ToString(), " (UISegment), isActive: False, children: 0");
}

TEST(UISegmentTree, ADetachedSubtreeKeepsNoDanglingParent) {
    SegmentPtr kept;
    {
        // The root is released at the end of this block while the child is still held. The child's
        // link to its parent is weak, so it expires instead of keeping the root alive.
        auto root = Root({0, 0, 10, 10});
        kept = Child(*root, 1);
    }
    EXPECT_TRUE(kept->Parent.expired());
    EXPECT_FALSE(kept->IsActive());
    EXPECT_EQ(kept->GetRect(), Rect{});
}

// ---- Ready-made kinds ---------------------------------------------------------------------

TEST(SegmentKinds, DisabledButtonDrawsGreyAndItsClickDoesNothing) {
    RecordingGui gui;
    auto root = Root({0, 0, 100, 100});
    bool enabled = false;
    int clicks = 0;
    std::string text = "Go";
    // Text, click and enabled state are all functions over captured variables, so the changes made
    // below need no new segment.
    root->AppendChild(ButtonSegment::Make([&] { return text; }, [&] { ++clicks; }, {}, [&] { return enabled; }));
    gui.Pass(*root);
    auto b = gui.Find(GuiCall::Button, "Go");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->style.textColor, AdminUIStyle::DisabledButtonStyle().textColor);
    // True means only that the button was found and a click sent at it; the counter on the next
    // line shows that the disabled button ignored it.
    ASSERT_TRUE(gui.Click(*root, "Go"));
    EXPECT_EQ(clicks, 0);
    enabled = true;
    text = "Run";  // the text getter runs in every pass
    // Draws the new text first, as the click below searches for "Run" in the recorded pass.
    gui.Pass(*root);
    EXPECT_EQ(gui.Find(GuiCall::Button, "Run")->style.textColor, AdminUIStyle::ButtonStyle().textColor);
    ASSERT_TRUE(gui.Click(*root, "Run"));
    EXPECT_EQ(clicks, 1);
}

TEST(SegmentKinds, GroupDrawsFrameBandTitleAndResizesByHalfAndDouble) {
    RecordingGui gui;
    auto root = Root({0, 0, 400, 300}, 0, AdminUIStyle::ZeroPadding);
    auto group = root->AppendChild(GroupSegment::Make("Config"));
    auto sibling = Child(*root, 1);
    auto inner = Child(*group, 1);
    // The top margin is larger than the others to leave room for the title band, which is 20 high.
    EXPECT_EQ(group->FramePadding(), (Padding{20, 20, 30, 20}));
    gui.Pass(*root);
    // Frame (4 strips), then the band; the title over the band; "-" and "+" at its right end.
    auto boxes = gui.Of(GuiCall::Box);
    ASSERT_EQ(boxes.size(), 5u);
    // Two segments of one unit share the 300 height, so the group is 150 high and its bottom strip
    // starts at 140.
    EXPECT_EQ(boxes[0].rect, (Rect{0, 0, 400, 10}));
    EXPECT_EQ(boxes[1].rect, (Rect{0, 140, 400, 10}));
    EXPECT_EQ(boxes[2].rect, (Rect{0, 0, 10, 140}));
    EXPECT_EQ(boxes[3].rect, (Rect{390, 0, 10, 150}));
    EXPECT_EQ(boxes[4].rect, (Rect{0, 0, 400, 20}));
    EXPECT_TRUE(gui.Has(GuiCall::Label, "Config"));
    EXPECT_EQ(gui.Find(GuiCall::Button, "-")->rect, (Rect{360, 0, 20, 20}));
    EXPECT_EQ(gui.Find(GuiCall::Button, "+")->rect, (Rect{380, 0, 20, 20}));
    // Inside the margins there remain 400 - 20 - 20 = 360 by 150 - 30 - 20 = 100.
    EXPECT_EQ(inner->GetRect(), (Rect{20, 30, 360, 100}));

    ASSERT_TRUE(gui.Click(*root, "-"));
    EXPECT_FLOAT_EQ(group->Units, 0.5f);
    // Units are now 0.5 and 1, so one unit is 300 / 1.5 = 200, which the sibling takes whole.
    EXPECT_FLOAT_EQ(sibling->GetRect().height, 200);  // the share changes from the next pass
    // Records the buttons at their places in the new layout before the next click aims at one.
    gui.Pass(*root);
    ASSERT_TRUE(gui.Click(*root, "+"));
    // Doubling 0.5 gives back exactly 1, so "+" undoes "-".
    EXPECT_FLOAT_EQ(group->Units, 1);
}

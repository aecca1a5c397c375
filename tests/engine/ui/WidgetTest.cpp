// Text measured with the real font, image geometry (sliced, filled), the input field on typed
// text, and the scroll view's clamping, wheel and inertia.
#include "tests/engine/ui/UITestSupport.h"

#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLayout.h"

#include <cmath>

using namespace engine;
using namespace engine::ui;
using uitest::UITest;

namespace {

// ---------------------------------------------------------------- text

TEST_F(UITest, TextIsMeasuredWithTheRealFont) {
    // Taken from the cache at the same size as `t.fontSize` below, so the expected numbers come
    // from the font's own metrics instead of constants that would change with the typeface.
    const Font* font = FontCache::Get(20);
    ASSERT_TRUE(font);
    SceneObject& canvas = MakeCanvas("C", 0, {540, 960});
    SceneObject& o = MakeRect(canvas, "T", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    Text& t = o.AddComponent<Text>();
    t.fontSize = 20;
    t.text = "Level complete";
    EXPECT_FLOAT_EQ(t.PreferredWidth(), float(font->Measure("Level complete").width));
    EXPECT_FLOAT_EQ(t.PreferredHeight(), float(font->LineHeight()));
    // Narrower than the words: one word per line, measured again.
    t.text = "aaa aaa aaa";
    const float word = float(font->Measure("aaa").width);
    // Two units of slack let one "aaa" fit but not a second word beside it, so the three words
    // need three lines.
    const TextLayoutResult narrow = t.Layout(word + 2);
    ASSERT_EQ(narrow.lines.size(), 3u);
    EXPECT_EQ(narrow.lines[1].text, "aaa");
    // The height of 1000 leaves room to spare, so the preferred height is decided by the wrapped
    // lines alone: three line heights.
    EXPECT_FLOAT_EQ(t.PreferredSize({word + 2, 1000}).y, 3 * float(font->LineHeight()));
    // "\n" always breaks, Overflow never wraps.
    t.text = "one\ntwo three";
    t.horizontalOverflow = HorizontalWrapMode::Overflow;
    // At width 1 wrapping would split the text almost everywhere, so getting exactly 2 lines shows
    // that the newline alone broke it.
    EXPECT_EQ(t.Layout(1).lines.size(), 2u);
    // UTF-8 is measured as text, broken bytes are repaired first.
    EXPECT_EQ(LayoutText(*font, "\xC3\xA9t\xC3\xA9", 0).lines[0].text, "\xC3\xA9t\xC3\xA9");
    // The literals are split in two because a hex escape takes in every hex digit after it, and
    // `b` is one. The invalid byte FF comes out as U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(LayoutText(*font, "a\xFF" "b", 0).lines[0].text, "a\xEF\xBF\xBD" "b");
    // A single word wider than the width is broken between characters, never lost.
    const TextLayoutResult broken = LayoutText(*font, "abcdefghij", float(font->Measure("abcd").width));
    // A minimum and not an exact count, since the letters differ in width and a line need not hold
    // the same four characters' worth each time.
    ASSERT_GE(broken.lines.size(), 3u);
    std::string joined;
    // Joining the lines in order catches a character that was dropped, doubled or moved at a
    // break.
    for (auto& l : broken.lines) joined += l.text;
    EXPECT_EQ(joined, "abcdefghij");
}

TEST_F(UITest, TextLinesArePlacedByTheAlignmentAndTruncatedToTheRectangle) {
    SceneObject& canvas = MakeCanvas("C", 0, {540, 960});
    SceneObject& o = MakeRect(canvas, "T", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100});
    Text& t = o.AddComponent<Text>();
    t.fontSize = 30;
    t.text = "Hi";
    // The rectangle is 300 by 100 around its centre, so x runs from -150 to 150 and y from -50 at
    // the bottom to 50 at the top.
    const UIRect local = RectOf(o)->Rect();
    // `x` is the expected left edge of the line and `top` its upper edge, both in the rectangle's
    // local units with y pointing up.
    struct Case { TextAnchor a; float x, top; };
    TextLayoutResult l = t.Layout(300);
    const float w = float(l.lines[0].width), h = l.lineHeight;
    // Worked from the line's size: centred text starts half its width left of 0 with its top half
    // a line above 0. Lower right ends at 150, so it starts at 150 - w, and its top is one line
    // height above the bottom edge at -50.
    const Case cases[] = {{TextAnchor::UpperLeft, -150, 50},
                          {TextAnchor::MiddleCenter, -w / 2, h / 2},
                          {TextAnchor::LowerRight, 150 - w, -50 + h}};
    for (const Case& c : cases) {
        t.alignment = c.a;
        const Vec2 p = LinePosition(t, l, 0, local);
        EXPECT_NEAR(p.x, c.x, 1e-3f) << int(c.a);
        EXPECT_NEAR(p.y, c.top, 1e-3f) << int(c.a);
    }
    t.text = "1\n2\n3\n4\n5\n6";
    // Only whole lines count. With a line height of 36, for example, 100 / 36 gives 2 lines and
    // the part of a third is dropped.
    const size_t fits = size_t(std::floor(100 / h));
    EXPECT_EQ(t.VisibleLayout().lines.size(), fits);
    // With vertical overflow the height of the rectangle no longer matters, so all six lines come
    // back.
    t.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(t.VisibleLayout().lines.size(), 6u);
}

// ---------------------------------------------------------------- images

TEST_F(UITest, SlicedImageKeepsItsBordersAndFilledImageShowsPart) {
    Sprite s;
    s.name = "test_panel";
    // The namespace is spelled out because both `engine` and `engine::ui` are opened above and
    // each has an `Image`: this one holds pixels, the other is the component.
    s.pixels = engine::Image(40, 20, {255, 255, 255, 255});
    s.border = {10, 5, 10, 5};
    SpriteLibrary::Add(s);
    SceneObject& canvas = MakeCanvas("C", 0, {540, 960});
    ui::Image& img = MakeImage(canvas, "P", {0, 0}, {200, 100});
    img.sprite = "test_panel";
    img.type = ImageType::Sliced;
    const UIRect local = RectOf(img.Owner())->Rect();
    auto quads = ImageGeometry(img, local);
    // Three columns by three rows. The checks below rely on the order: index 0 is the bottom-left
    // corner and index 4 the middle.
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_EQ(quads[0].rect, (UIRect{{-100, -50}, {10, 5}}));                 // bottom-left corner at its size
    // The borders keep their pixel size and the middle takes the rest: 200 - 10 - 10 = 180 wide
    // and 100 - 5 - 5 = 90 high.
    EXPECT_EQ(quads[4].rect, (UIRect{{-90, -45}, {180, 90}}));                // the stretched middle
    // Texture coordinates are fractions of the 40 by 20 sprite: the middle starts at 10 / 40 =
    // 0.25 and is (20 - 10) / 20 = 0.5 high.
    EXPECT_NEAR(quads[4].uv.min.x, 0.25f, 1e-6f);
    EXPECT_NEAR(quads[4].uv.size.y, 0.5f, 1e-6f);
    img.fillCenter = false;
    EXPECT_EQ(ImageGeometry(img, local).size(), 8u);
    // Smaller than its borders: they share the space.
    EXPECT_NEAR(ImageGeometry(img, {{0, 0}, {10, 100}})[0].rect.size.x, 5, 1e-5f);

    img.type = ImageType::Filled;
    img.fillAmount = 0.25f;
    quads = ImageGeometry(img, local);
    ASSERT_EQ(quads.size(), 1u);
    // A quarter of the 200 units is 50, measured from the left edge. The texture is cut by the
    // same fraction, so the picture is revealed and not squeezed.
    EXPECT_EQ(quads[0].rect, (UIRect{{-100, -50}, {50, 100}}));
    EXPECT_FLOAT_EQ(quads[0].uv.size.x, 0.25f);
    img.fillOrigin = 1;  // from the right
    quads = ImageGeometry(img, local);
    // Filling from the right leaves the last 50 units, which start at 100 - 50 = 50, and the last
    // quarter of the texture, which starts at 0.75.
    EXPECT_FLOAT_EQ(quads[0].rect.min.x, 50);
    EXPECT_FLOAT_EQ(quads[0].uv.min.x, 0.75f);
    // NaN is listed because it fails every ordered comparison, so a check such as `amount <= 0`
    // would not catch it.
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        img.fillAmount = bad;
        EXPECT_TRUE(ImageGeometry(img, local).empty()) << bad;
    }
    img.fillAmount = 7;  // clamped to all of it
    EXPECT_EQ(ImageGeometry(img, local)[0].rect, local);
    // The library is shared by the whole process, so "test_panel" has to go before another test
    // looks sprites up.
    SpriteLibrary::Clear();
}

// Separators, parent directories and spaces are refused in a name, so a lookup cannot be steered
// to another directory.
TEST_F(UITest, SpriteNamesThatAreNotPlainFileNamesFindNothing) {
    for (const char* bad : {"../identity", "a/b", "", "x\\y", "..", "name with space"})
        EXPECT_EQ(SpriteLibrary::Find(bad), nullptr) << bad;
    EXPECT_TRUE(SpriteLibrary::Find("white"));
    // A well-formed name that matches nothing also gives null, so callers have to handle that
    // result for any name.
    EXPECT_EQ(SpriteLibrary::Find("no_such_sprite_anywhere"), nullptr);
}

// ---------------------------------------------------------------- input field

TEST_F(UITest, InputFieldTakesTypedTextWhileFocused) {
    SceneObject& canvas = MakeCanvas("C", 0, {540, 960});
    ui::Image& box = MakeImage(canvas, "Box", {0, 0}, {300, 60});
    // Anchors from {0, 0} to {1, 1} with no extra size stretch the label over the whole box; the
    // hint below does the same.
    SceneObject& label = MakeRect(box.Owner(), "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    SceneObject& hint = MakeRect(box.Owner(), "Placeholder", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& field = box.Owner().AddComponent<InputField>();
    field.textComponent = &label.AddComponent<Text>();
    field.placeholder = &hint.AddComponent<Text>();
    // Counted in characters, not bytes: "héllo" is 5 characters in 6 bytes, so it fits and the "!"
    // typed after it is refused. The dropped control character does not use up a place.
    field.characterLimit = 5;
    std::vector<std::string> submitted, ended;
    field.onSubmit.Subscribe([&](const std::string& s) { submitted.push_back(s); });
    field.onEndEdit.Subscribe([&](const std::string& s) { ended.push_back(s); });

    UIInput::Type("ignored");  // not focused yet
    Frames();
    EXPECT_EQ(field.text, "");
    EXPECT_TRUE(field.placeholder->Enabled());

    // The tap and the text are sent before the same `Frames()` call, so they must be handled in
    // the order sent: focus first, then the characters.
    UIInput::Tap(CentreOf(box.Owner()));
    UIInput::Type("h\xC3\xA9\x01llo!");  // a control character is dropped, the limit counts characters
    Frames();
    EXPECT_TRUE(field.IsFocused());
    EXPECT_TRUE(events_->WantsTextInput());
    EXPECT_EQ(field.text, "h\xC3\xA9llo");
    EXPECT_EQ(field.textComponent->text, field.text);
    EXPECT_FALSE(field.placeholder->Enabled());
    // Four presses remove "o", "l", "l" and "é", which leaves "h".
    UIInput::Key(EditKey::Backspace);
    UIInput::Key(EditKey::Backspace);
    UIInput::Key(EditKey::Backspace);
    UIInput::Key(EditKey::Backspace);  // the two-byte character goes whole
    Frames();
    EXPECT_EQ(field.text, "h");
    // Enter raises both events with the final text and gives up the focus, so the platform's text
    // input is no longer wanted.
    UIInput::Key(EditKey::Enter);
    Frames();
    EXPECT_EQ(submitted, (std::vector<std::string>{"h"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"h"}));
    EXPECT_FALSE(field.IsFocused());
    EXPECT_FALSE(events_->WantsTextInput());

    // A press elsewhere ends editing too.
    UIInput::Tap(CentreOf(box.Owner()));
    UIInput::Tap({5, 5});
    Frames();
    EXPECT_FALSE(field.IsFocused());
    // The second entry comes from losing the focus; the first came from Enter above.
    EXPECT_EQ(ended.size(), 2u);
}

// ---------------------------------------------------------------- scroll view

class ScrollTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        SceneObject& canvas = MakeCanvas("C", 0, {540, 960});
        view = &MakeRect(canvas, "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 400});
        MakeImage(*view, "Back", {0, 0}, {300, 400});
        view->AddComponent<RectMask2D>();
        // Anchored to the view's top edge with its pivot at its own top, so `anchoredPosition.y`
        // is 0 at the start of the list and grows as the content moves up. With 1000 units of
        // content in a 400 unit view it can reach 600.
        content = &MakeRect(*view, "Content", {0, 1}, {1, 1}, {0, 0}, {0, 1000}, {0.5f, 1});
        MakeImage(*content, "Stripe", {0, 0}, {300, 1000});
        scroll = &view->AddComponent<ScrollRect>();
        scroll->content = RectOf(*content);
        // Off so that the offsets after a drag are exact; the inertia test switches it back on.
        scroll->inertia = false;
    }
    // Content's top edge above the view's top edge, canvas units.
    float Offset() const { return RectOf(*content)->anchoredPosition.y; }
    SceneObject* view = nullptr;
    SceneObject* content = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollTest, DragMovesTheContentAndItStaysClampedToItsEdges) {
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);  // at the top
    const Vec2 c = CentreOf(*view);
    // Drag up by 250: shows what is below.
    UIInput::Down(c, 1);
    // The offset follows the total distance from the press, so moves to 100 and then 250 give 250,
    // not 350.
    UIInput::Move(c + Vec2{0, 100}, 1);
    UIInput::Move(c + Vec2{0, 250}, 1);
    UIInput::Up(c + Vec2{0, 250}, 1);
    Frames();
    EXPECT_NEAR(Offset(), 250, 1e-3f);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1 - 250.0f / 600.0f, 1e-4f);
    // Dragging far past the end stops at the bottom: 1000 - 400 hidden.
    UIInput::Down(c, 1);
    // From 250 this asks for an offset of 2250, which is cut to 600.
    UIInput::Move(c + Vec2{0, 2000}, 1);
    UIInput::Up(c + Vec2{0, 2000}, 1);
    Frames();
    EXPECT_NEAR(Offset(), 600, 1e-3f);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0);
    // And past the top, at the top.
    UIInput::Down(c, 1);
    UIInput::Move(c - Vec2{0, 5000}, 1);
    UIInput::Up(c - Vec2{0, 5000}, 1);
    Frames();
    EXPECT_NEAR(Offset(), 0, 1e-3f);
    // Sideways drags do nothing to a vertical view.
    UIInput::Down(c, 1);
    UIInput::Move(c + Vec2{300, 0}, 1);
    UIInput::Up(c + Vec2{300, 0}, 1);
    Frames();
    EXPECT_NEAR(RectOf(*content)->anchoredPosition.x, 0, 1e-3f);
}

TEST_F(ScrollTest, WheelNormalisedPositionAndShortContent) {
    scroll->scrollSensitivity = 40;
    UIInput::Scroll(CentreOf(*view), {0, -3});  // towards the user: further down the list
    Frames();
    // Three wheel steps of 40 units each. The sign turns round: a negative wheel delta raises the
    // offset.
    EXPECT_NEAR(Offset(), 120, 1e-3f);
    UIInput::Scroll(CentreOf(*view), {0, 10});  // back up, past the top
    Frames();
    EXPECT_NEAR(Offset(), 0, 1e-3f);
    scroll->SetVerticalNormalizedPosition(0.25f);
    // Position 1 is the top and 0 the bottom, so 0.25 means (1 - 0.25) * 600 = 450. NaN is ignored
    // below and leaves this offset alone.
    EXPECT_NEAR(Offset(), 450, 1e-3f);
    scroll->SetVerticalNormalizedPosition(std::nanf(""));
    EXPECT_NEAR(Offset(), 450, 1e-3f);
    // Content shorter than the view sits at the top whatever is asked.
    RectOf(*content)->sizeDelta.y = 100;
    // 100 units of content in a view of 400 hide nothing, so both asking for the bottom and
    // turning the wheel must end at offset 0.
    scroll->SetVerticalNormalizedPosition(0);
    UIInput::Scroll(CentreOf(*view), {0, -3});
    Frames();
    EXPECT_NEAR(Offset(), 0, 1e-3f);
}

TEST_F(ScrollTest, ReleasedDragKeepsMovingAndSlowsDown) {
    scroll->inertia = true;
    const Vec2 c = CentreOf(*view);
    UIInput::Down(c, 1);
    Frames();
    for (int i = 1; i <= 5; ++i) {
        // One frame per move, 20 units each, gives the view a steady movement to take its velocity
        // from.
        UIInput::Move(c + Vec2{0, 20.0f * i}, 1);
        Frames();
    }
    UIInput::Up(c + Vec2{0, 100}, 1);
    Frames();
    const float atRelease = Offset();
    const float v0 = scroll->Velocity().y;
    EXPECT_GT(v0, 0);
    Frames(10);
    EXPECT_GT(Offset(), atRelease);
    EXPECT_LT(scroll->Velocity().y, v0);
    Frames(600);
    // Compared with exactly 0: the slowing down has to end in a full stop, not in ever smaller
    // values.
    EXPECT_EQ(scroll->Velocity().y, 0);
    EXPECT_LE(Offset(), 600 + 1e-3f);
}

} // namespace

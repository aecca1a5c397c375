// ImGuiBridgeTest.cpp: Dear ImGui behind the GUI primitives, rendered offscreen through the
// Renderer: boxes and text land in their rectangles and are clipped there, a click between two
// frames is not lost, typing reaches a field through its filter, repeated labels stay separate
// controls, taps are reported, and the console markup splits into runs.
#include "engine/imgui/ImGuiBridge.h"
#include "engine/imgui/RichText.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Draws frames offscreen and then checks either the pixels or what the controls returned. Frame
// opens a frame of the bridge, runs the given drawing calls, clears to black and renders, so Lit
// can take a pixel that is not black as drawn. Input is fed between frames and takes effect in the
// frames that follow, which is why tests run several of them before they look at the result. The
// rich text test at the end needs neither bridge nor renderer.
constexpr int kW = 540, kH = 960;

class ImGuiBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto [r, err] = Renderer::CreateOffscreen(kW, kH);
        ASSERT_TRUE(r) << err;
        renderer_ = std::move(r);
    }
    // One frame: `draw` issues the primitives; the frame is rendered over black.
    template <typename F> void Frame(F&& draw) {
        gui_.NewFrame(1.0f / 60, kW, kH);
        draw();
        // The clear can follow the drawing calls because Dear ImGui only records them; pixels are
        // written when the bridge renders.
        renderer_->Clear(Color::Black());
        gui_.Render(*renderer_);
    }
    void Frame() {
        Frame([] {});
    }
    // Pixels in the rectangle that are not black.
    size_t Lit(const GuiRect& r) {
        // Bounds are half-open: {100, 200, 50, 40} covers x 100 to 149 and y 200 to 239. The
        // rectangle is not cut to the image, so callers pass one that lies inside it. Alpha is
        // compared too, so black that is not opaque counts as lit.
        Image img = renderer_->ReadPixels();
        size_t n = 0;
        for (int y = int(r.y); y < int(r.y + r.height); ++y)
            for (int x = int(r.x); x < int(r.x + r.width); ++x)
                if (!(img.At(x, y) == Rgba8{0, 0, 0, 255})) ++n;
        return n;
    }
    GuiStyle Text(Color c = Color::White()) {
        GuiStyle s;
        s.textColor = c;
        s.alignment = GuiTextAlign::MiddleLeft;
        return s;
    }

    std::unique_ptr<Renderer> renderer_;
    ImGuiBridge gui_;
};

} // namespace

TEST_F(ImGuiBridgeTest, BoxesFillExactlyTheirRectangleInTheirColour) {
    GuiStyle red;
    red.background = Color::Red();
    Frame([&] { gui_.Box({100, 200, 50, 40}, red); });
    Image img = renderer_->ReadPixels();
    EXPECT_EQ(img.At(100, 200), (Rgba8{255, 0, 0, 255}));
    // The last pixel inside is at 100 + 50 - 1 and 200 + 40 - 1; the two checks below take the
    // first column and the first row outside.
    EXPECT_EQ(img.At(149, 239), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(img.At(150, 220), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(img.At(120, 240), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(Lit({100, 200, 50, 40}), 2000u);
    EXPECT_EQ(Lit({0, 0, kW, kH}), 2000u);
}

TEST_F(ImGuiBridgeTest, TextDrawsInsideItsRectangleAndIsClippedThere) {
    const std::string longText = "a label far too long for its little box, cut at the edge";
    Frame([&] { gui_.Label({20, 100, 120, 30}, longText, Text()); });
    EXPECT_GT(Lit({20, 100, 120, 30}), 100u);
    EXPECT_EQ(Lit({140, 90, kW - 140, 50}), 0u);  // nothing right of the clip
    GuiStyle open = Text();
    open.clip = false;
    // The same text without clipping shows that it is long enough to cross x = 140, the right edge
    // at 20 + 120. Without this the zero above would prove nothing.
    Frame([&] { gui_.Label({20, 100, 120, 30}, longText, open); });
    EXPECT_GT(Lit({140, 90, kW - 140, 50}), 100u);  // unclipped text runs on
}

TEST_F(ImGuiBridgeTest, CentredAndWrappedTextStaysInTheBox) {
    GuiStyle s = Text();
    s.alignment = GuiTextAlign::MiddleCenter;
    s.wordWrap = true;
    Frame([&] { gui_.Label({200, 300, 140, 100}, "several words that wrap onto lines", s); });
    EXPECT_GT(Lit({200, 300, 140, 100}), 200u);
    EXPECT_EQ(Lit({0, 0, 200, kH}), 0u);
    EXPECT_EQ(Lit({340, 0, kW - 340, kH}), 0u);
}

TEST_F(ImGuiBridgeTest, AClickBetweenTwoFramesIsNotLostAndGoesToTheControlUnderIt) {
    // The ids are the addresses of these two locals, which stay the same for all frames; an id
    // that changed between press and release would lose the click.
    const GuiRect a{50, 50, 100, 40}, b{50, 100, 100, 40};
    int clickedA = 0, clickedB = 0;
    auto draw = [&] {
        // Two controls with the same text, told apart by their id path.
        gui_.PushId(&a);
        if (gui_.Button(a, "Remove", Text())) ++clickedA;
        gui_.PopId();
        gui_.PushId(&b);
        if (gui_.Button(b, "Remove", Text())) ++clickedB;
        gui_.PopId();
    };
    Frame(draw);
    gui_.MouseMove(100, 120);
    Frame(draw);  // hover
    gui_.MouseButton(0, true);
    gui_.MouseButton(0, false);  // press and release before the next frame
    // A click needs one frame that sees the button down and a later one that sees it up, so a
    // single frame would not do.
    for (int i = 0; i < 3; ++i) Frame(draw);
    EXPECT_EQ(clickedA, 0);
    EXPECT_EQ(clickedB, 1);
    auto taps = gui_.TakeTaps();
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0], (Vec2{100, 120}));
    EXPECT_TRUE(gui_.TakeTaps().empty());
}

TEST_F(ImGuiBridgeTest, APointerMovedAwayRightAfterAClickStillClicksWhereItWasReleased) {
    const GuiRect a{50, 50, 100, 40};
    int clicks = 0;
    auto draw = [&] { clicks += gui_.Button(a, "Show", Text()) ? 1 : 0; };
    Frame(draw);
    gui_.MouseMove(100, 70);
    gui_.MouseButton(0, true);
    gui_.MouseButton(0, false);
    gui_.MouseMove(400, 800);  // on to the next control before a frame has run
    gui_.MouseButton(0, true);
    gui_.MouseButton(0, false);
    // If only the latest pointer position counted, the first click would land at (400, 800),
    // outside the button, and clicks would stay 0. The events have to be played in order, so the
    // press at (100, 70) still finds the button.
    for (int i = 0; i < 6; ++i) Frame(draw);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ImGuiBridgeTest, TypingReachesTheFocusedFieldThroughItsFilter) {
    std::string text = "5";
    const GuiRect field{40, 400, 300, 40};
    auto digitsOnly = [](char32_t c) { return c >= '0' && c <= '9'; };
    // The field returns the edited text and takes it back in the next frame, so the result must be
    // stored or the typing is lost.
    auto draw = [&] { text = gui_.TextField(field, text, Text(Color::Black()), digitsOnly); };
    Frame(draw);
    gui_.MouseMove(200, 420);
    gui_.MouseButton(0, true);
    gui_.MouseButton(0, false);
    for (int i = 0; i < 3; ++i) Frame(draw);
    // Moves the caret behind the 5, wherever the click had put it, so the new characters are
    // appended.
    gui_.Key(SDL_SCANCODE_END, true);
    gui_.Key(SDL_SCANCODE_END, false);
    // The filter drops the a and the comma, so 1 and 2 are added to 5 and give 512.
    gui_.Text("1a2,");
    for (int i = 0; i < 3; ++i) Frame(draw);
    EXPECT_EQ(text, "512");
    gui_.Key(SDL_SCANCODE_BACKSPACE, true);
    gui_.Key(SDL_SCANCODE_BACKSPACE, false);  // a quick tap of the key still counts
    for (int i = 0; i < 3; ++i) Frame(draw);
    EXPECT_EQ(text, "51");
    EXPECT_TRUE(gui_.WantsInput());
}

TEST_F(ImGuiBridgeTest, SdlEventsFeedTheSameInput) {
    int clicks = 0;
    const GuiRect r{10, 10, 100, 100};
    auto draw = [&] { clicks += gui_.Button(r, "Go", Text()) ? 1 : 0; };
    Frame(draw);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // No motion event came before, so the position has to be taken from the button event itself.
    e.button.x = 50;
    e.button.y = 50;
    (void)gui_.ProcessEvent(e);
    e.type = SDL_MOUSEBUTTONUP;
    (void)gui_.ProcessEvent(e);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.scancode = SDL_SCANCODE_GRAVE;
    (void)gui_.ProcessEvent(k);
    for (int i = 0; i < 3; ++i) Frame(draw);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(gui_.KeyHeld(SDL_SCANCODE_GRAVE));
    EXPECT_EQ(gui_.FingersDown(), 0);
}

// Select-all then typing replaces a field's text, however the shortcut arrives within a frame:
// as a window sends it (the key event alone, its modifier only in the event's state), or as key
// events of the modifier and the letter, all before the next frame.
TEST_F(ImGuiBridgeTest, SelectAllThenTypingReplacesTheFieldWhateverTheShortcutsEvents) {
    auto sdlKey = [](ImGuiBridge& gui, SDL_Scancode code, bool down, Uint16 mod) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        // Only the scancode and the modifier state are filled in; the key symbol stays zero, so
        // the shortcut has to work from these two.
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        (void)gui.ProcessEvent(e);
    };
    struct Case {
        const char* name;
        std::function<void(ImGuiBridge&)> selectAll;
    };
    const std::vector<Case> cases = {
        {"the letter's events carry the modifier",
         [&](ImGuiBridge& gui) {
             sdlKey(gui, SDL_SCANCODE_A, true, KMOD_LCTRL);
             sdlKey(gui, SDL_SCANCODE_A, false, KMOD_LCTRL);
         }},
        {"the modifier's own events around the letter",
         [&](ImGuiBridge& gui) {
             sdlKey(gui, SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
             sdlKey(gui, SDL_SCANCODE_A, true, KMOD_LCTRL);
             sdlKey(gui, SDL_SCANCODE_A, false, KMOD_LCTRL);
             sdlKey(gui, SDL_SCANCODE_LCTRL, false, KMOD_NONE);
         }},
        {"keys without SDL",
         [](ImGuiBridge& gui) {
             gui.Key(SDL_SCANCODE_RCTRL, true);
             gui.Key(SDL_SCANCODE_A, true);
             gui.Key(SDL_SCANCODE_A, false);
             gui.Key(SDL_SCANCODE_RCTRL, false);
         }},
    };
    const GuiRect field{40, 400, 300, 40};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bridge of its own for each case, so focus, held keys and text state of one do not
        // reach the next.
        ImGuiBridge gui;
        std::string text = "1.75";
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                gui.NewFrame(1.0f / 60, kW, kH);
                text = gui.TextField(field, text, Text(Color::Black()));
                gui.Render(*renderer_);
            }
        };
        frames(1);
        gui.MouseMove(200, 420);
        gui.MouseButton(0, true);
        gui.MouseButton(0, false);
        frames(3);
        c.selectAll(gui);
        gui.Text("25");  // typed before the next frame too
        frames(6);
        // A shortcut that was missed, or applied after the typing, would leave something other
        // than 25, such as 1.75 with the digits added.
        EXPECT_EQ(text, "25");
    }
}

TEST_F(ImGuiBridgeTest, AnUnbalancedIdPathFromAFailedPassIsClosedAtRender) {
    Frame([&] {
        gui_.PushId(this);
        gui_.PushId(&gui_);  // a pass that threw before popping
    });
    GuiStyle red;
    red.background = Color::Red();
    // Rendering has to close the two ids left open above; this next frame shows that drawing still
    // works, with 10 x 10 = 100 lit pixels.
    Frame([&] { gui_.Box({0, 0, 10, 10}, red); });
    EXPECT_EQ(Lit({0, 0, 10, 10}), 100u);
}

TEST_F(ImGuiBridgeTest, TextAreaShowsMarkedUpLinesInTheirColours) {
    GuiStyle s;
    s.textColor = Color::White();
    s.background = Color::Black();
    Frame([&] { gui_.TextArea({0, 0, 540, 200}, "<color=#FF0000>red line</color>\r\n<color=#00FF00>green</color>", s); });
    Image img = renderer_->ReadPixels();
    size_t red = 0, green = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 540; ++x) {
            Rgba8 p = img.At(x, y);
            if (p.r > 150 && p.g < 60 && p.b < 60) ++red;
            if (p.g > 150 && p.r < 60 && p.b < 60) ++green;
        }
    EXPECT_GT(red, 20u);
    EXPECT_GT(green, 20u);
}

TEST(RichText, RunsTable) {
    // A run holds its text, a colour or nullopt where no colour tag applies, and whether it is
    // bold. Unknown tags and colours that cannot be read stay in the text as they are, while a
    // closing tag with no opening one is dropped.
    struct Case {
        const char* in;
        std::vector<RichRun> out;
    };
    const Color red{1, 0, 0, 1};
    const std::vector<Case> cases = {
        {"plain", {{"plain", std::nullopt, false}}},
        {"<color=#FF0000>r</color>x", {{"r", red, false}, {"x", std::nullopt, false}}},
        {"<color=red><b>rb</b></color>", {{"rb", red, true}}},
        {"a<b>b</b>", {{"a", std::nullopt, false}, {"b", std::nullopt, true}}},
        {"<i>kept</i>", {{"<i>kept</i>", std::nullopt, false}}},
        {"<color=#GG0000>x", {{"<color=#GG0000>x", std::nullopt, false}}},
        {"</color>x", {{"x", std::nullopt, false}}},
        {"a < b", {{"a < b", std::nullopt, false}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.in), c.out) << c.in;
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string_view>{"a", "b", "c", "d"}));
    // Empty text still gives one empty line, unlike ParseRichText, which gives no runs for it.
    EXPECT_EQ(SplitLines(""), (std::vector<std::string_view>{""}));
}

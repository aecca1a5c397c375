// The window's pointer events through both feeds: the UI's (SdlUIInput) and the board's
// (SdlTouchInput) turn one window point into the same pixel, y flipped against each one's own
// screen height, with no window and with a real (offscreen) one.
#include "engine/core/Engine.h"
#include "engine/input/Touch.h"
#include "engine/sdlinput/SdlTouchInput.h"
#include "engine/ui/SdlUIInput.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIScreen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace sdlinputtest {

using namespace engine;
using namespace engine::input;

namespace {

SDL_Event MouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

class SdlPointerFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("feed", 0, 0, 270, 480, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ui::UIScreen::SetSize(540, 960);
        ui::UIInput::Clear();
        Touch::Reset();
        EngineConfig config;
        config.fixedDelta = 1.0 / 60.0;
        engine_ = std::make_unique<Engine>(config);
        Touch::AttachTo(*engine_);
        // The board's screen is taller than the UI's: each feed flips y against its own height.
        Touch::SetView(std::make_shared<UnitScreenView>(Vec2{540, 1200}));
    }
    void TearDown() override {
        engine_.reset();
        Touch::Reset();
        ui::UIInput::Clear();
        ui::UIScreen::Reset();
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<Engine> engine_;
};

} // namespace

TEST_F(SdlPointerFeedTest, AWindowPointIsThePixelOfEachFeedsOwnScreen) {
    struct Case {
        int x, y;
    };
    const Case points[] = {{0, 0}, {30, 40}, {269, 479}, {135, 240}};
    for (SDL_Window* window : {static_cast<SDL_Window*>(nullptr), window_}) {
        // The offscreen window has as many drawable pixels as points.
        const Vec2 k = ui::SdlPixelsPerPoint(window);
        EXPECT_EQ(k, (Vec2{1, 1}));
        for (const Case& p : points) {
            SCOPED_TRACE(testing::Message() << (window ? "window " : "no window ") << p.x << "," << p.y);
            const SDL_Event down = MouseButton(SDL_MOUSEBUTTONDOWN, p.x, p.y);
            const SDL_Event up = MouseButton(SDL_MOUSEBUTTONUP, p.x, p.y);

            ASSERT_TRUE(ui::FeedSdlEvent(down, window));
            ASSERT_TRUE(ui::FeedSdlEvent(up, window));
            const auto ui = ui::UIInput::Drain();
            ASSERT_EQ(ui.size(), 2u);
            EXPECT_EQ(ui[0].type, ui::InputEventType::PointerDown);
            EXPECT_EQ(ui[0].position, (Vec2{float(p.x), 960.0f - float(p.y)}));
            EXPECT_EQ(ui[1].position, ui[0].position);

            SdlTouchInput board;  // no UI element anywhere: the press is the board's
            ASSERT_TRUE(board.Feed(down, window));
            EXPECT_EQ(board.MouseOwner(), SdlTouchInput::Owner::Board);
            engine_->Step();
            const Finger* finger = Touch::FindFinger(SdlTouchInput::kMouseFinger);
            ASSERT_NE(finger, nullptr);
            EXPECT_EQ(finger->screenPosition, (Vec2{float(p.x), 1200.0f - float(p.y)}));
            ASSERT_TRUE(board.Feed(up, window));
            engine_->Step();
            engine_->Step();
            EXPECT_EQ(Touch::FindFinger(SdlTouchInput::kMouseFinger), nullptr);
            EXPECT_TRUE(ui::UIInput::Drain().empty());  // none of the board's press reached the UI
        }
    }
}

} // namespace sdlinputtest

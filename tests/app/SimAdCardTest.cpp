// SimAdCardTest.cpp: the simulated networks' ads on screen: the card's countdown decides whether
// a close is early or watched to the end, its buttons, one card at a time, the input it takes,
// and what it draws (through a real offscreen renderer); a network's Present show through it.
// With SOLVANE_SCREENSHOT_DIR set the card's picture is written there as simulated_ad.png.
#include "app/SimAdCard.h"

#include "engine/async/Scheduler.h"
#include "engine/render/Image.h"
#include "engine/sdk/SimAdNetwork.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using app::SimAdCard;
using engine::SimAdKind;
using engine::SimAdPresentation;

// The card and the offscreen renderer both get this size, so a position the card reports, such as
// CloseButton(), can be used directly as a pixel position in the drawing test.
constexpr int kW = 540, kH = 960;

// The default of 5 seconds is what the tests below count on: 4.9 seconds on screen is early, 5 is
// watched, and SecondsLeft() starts at 5. Change it and those numbers must change too.
SimAdPresentation Rewarded(double seconds = 5) {
    SimAdPresentation ad;
    ad.kind = SimAdKind::Rewarded;
    ad.network = "MobileAds";
    ad.seconds = seconds;
    ad.rewardName = "coins";
    ad.rewardAmount = 1;
    return ad;
}

// What the card told the network.
struct Told {
    int clicks = 0;
    // A vector rather than a flag, so a close reported twice shows up as a second entry.
    std::vector<bool> closes;  // watched to the end, per close
};

// Both callbacks hold a reference to told, so it has to be alive whenever the card reports a click
// or a close.
void Show(SimAdCard& card, Told& told, SimAdPresentation ad = Rewarded()) {
    card.Present(ad, [&told] { ++told.clicks; }, [&told](bool watched) { told.closes.push_back(watched); });
}

// The event is zeroed first, so no modifier or repeat is set and only the key code tells one press
// from another.
SDL_Event Key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
}

// Each row gets a fresh card with a 5 second ad. The limit is inclusive: 4.9 leaves 0.1 and
// reports false, exactly 5 reports true. At 60 the card is still showing, because running out of
// time does not close it; only the press does.
TEST(SimAdCardTest, ACloseBeforeTheCountdownEndsIsEarlyAndAfterItWatchedToTheEnd) {
    struct Row {
        double advance;  // seconds on screen before the close
        bool watched;
    };
    for (Row row : {Row{0, false}, Row{2, false}, Row{4.9, false}, Row{5, true}, Row{60, true}}) {
        SimAdCard card(kW, kH);
        Told told;
        Show(card, told);
        card.Advance(row.advance);
        EXPECT_TRUE(card.Showing());
        const app::PointRect close = card.CloseButton();
        card.PressAt(close.x + close.w / 2, close.y + close.h / 2);
        EXPECT_FALSE(card.Showing());
        EXPECT_EQ(told.closes, std::vector<bool>{row.watched}) << row.advance;
        card.Close();  // nothing left to close
        EXPECT_EQ(told.closes.size(), 1u);
    }
}

// Simply subtracted from the 5 seconds left, -10 would lengthen the wait to 15, infinity would end
// it at once and NaN would spoil every later comparison. All three must leave 5, and the close
// after them still counts as early.
TEST(SimAdCardTest, TimeThatIsNotTimeDoesNotRunTheCountdown) {
    SimAdCard card(kW, kH);
    Told told;
    Show(card, told);
    for (double bad : {-10.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) card.Advance(bad);
    EXPECT_DOUBLE_EQ(card.SecondsLeft(), 5);
    card.Close();
    EXPECT_EQ(told.closes, std::vector<bool>{false});
}

TEST(SimAdCardTest, LearnMoreClicksAndStaysWhileAPressElsewhereDoesNothing) {
    SimAdCard card(kW, kH);
    Told told;
    Show(card, told);
    const app::PointRect more = card.LearnMoreButton();
    // One point inside the button's corner, so this is the only one of the three presses that may
    // count as a click.
    card.PressAt(more.x + 1, more.y + 1);
    card.PressAt(kW / 2.0f, 100);
    card.PressAt(-5, -5);
    EXPECT_EQ(told.clicks, 1);
    EXPECT_TRUE(card.Showing());
    EXPECT_TRUE(told.closes.empty());
}

TEST(SimAdCardTest, ASecondAdClosesTheFirstEarly) {
    SimAdCard card(kW, kH);
    Told first, second;
    Show(card, first);
    // Ten seconds outlast the first ad's 5, yet its close is still reported as false: being
    // replaced never earns the reward, however long the ad was up.
    card.Advance(10);
    Show(card, second, Rewarded(3));
    EXPECT_EQ(first.closes, std::vector<bool>{false}) << "replaced, not watched to its end";
    EXPECT_DOUBLE_EQ(card.SecondsLeft(), 3);
    card.Advance(3);
    card.Close();
    EXPECT_EQ(second.closes, std::vector<bool>{true});
}

// ProcessEvent returns true when the card keeps the event and false when the caller should handle
// it. Escape and quit are passed on even with a card up, so the program can still be left.
TEST(SimAdCardTest, WhileShowingItTakesTheInputButEscAndEnterClosesOnceTheCountdownIsOver) {
    SimAdCard card(kW, kH);
    Told told;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(card.ProcessEvent(Key(SDLK_k))) << "no card: the game gets its keys";
    Show(card, told);
    EXPECT_TRUE(card.ProcessEvent(Key(SDLK_k)));
    EXPECT_TRUE(card.ProcessEvent(Key(SDLK_n)));
    EXPECT_FALSE(card.ProcessEvent(Key(SDLK_ESCAPE)));
    EXPECT_FALSE(card.ProcessEvent(quit));
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 500;
    EXPECT_TRUE(card.ProcessEvent(down)) << "the level under the card is not touched";
    // The full 5 seconds pass first, so the Enter below closes the card as watched. The single
    // entry in closes also shows that none of the earlier events closed it.
    card.Advance(5);
    EXPECT_TRUE(card.ProcessEvent(Key(SDLK_RETURN)));
    EXPECT_EQ(told.closes, std::vector<bool>{true});
    EXPECT_FALSE(card.ProcessEvent(Key(SDLK_k)));
}

// ---- Drawing -------------------------------------------------------------------------------

engine::Color PixelAt(const engine::Image& img, int x, int y) { return img.At(x, y).ToColor(); }

// One card is drawn in successive states: empty, banner only, ad over the banner, countdown over,
// and all gone. Later steps build on earlier ones, so their order matters.
TEST(SimAdCardTest, TheCardCoversTheFrameAndTheBannerIsAStripAtTheBottom) {
    auto [renderer, error] = engine::Renderer::CreateOffscreen(kW, kH);
    ASSERT_TRUE(renderer) << error;
    const engine::Color backdrop{1, 0, 1, 1};
    SimAdCard card(kW, kH);
    auto frame = [&, &screen = renderer] {  // clang 14 cannot capture a structured binding
        // Clearing before every draw keeps the previous picture from showing through, so a
        // backdrop pixel means the card painted nothing there.
        screen->Clear(backdrop);
        card.Draw(*screen);
        return screen->ReadPixels();
    };
    auto isBackdrop = [&](engine::Color c) { return c.r > 0.9f && c.g < 0.1f && c.b > 0.9f; };

    engine::Image none = frame();
    EXPECT_TRUE(isBackdrop(PixelAt(none, 10, 500)));
    EXPECT_TRUE(isBackdrop(PixelAt(none, 10, kH - 10)));

    card.SetBannerVisible("MobileAds", true);
    engine::Image banner = frame();
    EXPECT_FALSE(isBackdrop(PixelAt(banner, 10, kH - 10))) << "the strip";
    // With a height of 960 the strip starts at 910: the sample at 950 lies in it, the one at 900
    // just above.
    EXPECT_TRUE(isBackdrop(PixelAt(banner, 10, kH - 60))) << "only the bottom 50 points";
    EXPECT_TRUE(isBackdrop(PixelAt(banner, 10, 500)));

    Told told;
    Show(card, told);
    engine::Image shown = frame();
    if (const char* dir = std::getenv("SOLVANE_SCREENSHOT_DIR")) {  // the picture in docs/ was made so
        EXPECT_TRUE(engine::SavePng(shown, std::string(dir) + "/simulated_ad.png").ok);
    }
    for (auto [x, y] : {std::pair{10, 10}, std::pair{10, 500}, std::pair{kW - 10, kH - 10}})
        EXPECT_FALSE(isBackdrop(PixelAt(shown, x, y))) << x << "," << y;
    const engine::Color closeBefore = PixelAt(shown, int(card.CloseButton().x) + 2, int(card.CloseButton().y) + 2);
    card.Advance(5);
    engine::Image over = frame();
    const engine::Color closeAfter = PixelAt(over, int(card.CloseButton().x) + 2, int(card.CloseButton().y) + 2);
    EXPECT_GT(closeAfter.r, closeBefore.r + 0.2f) << "the close button lights up when the reward is earned";

    card.SetBannerVisible("MobileAds", false);
    // The banner and the ad are switched off separately, and the bottom sample is backdrop again
    // only when both are gone.
    card.Close();
    EXPECT_TRUE(isBackdrop(PixelAt(frame(), 10, kH - 10)));
}

// ---- Through a network -----------------------------------------------------------------------

TEST(SimAdCardTest, ANetworksPresentShowPaysOnlyWhenWatchedToTheEnd) {
    SimAdCard card(kW, kH);
    card.Install();
    ASSERT_EQ(engine::SimAdNetwork::Presenter(), &card);
    engine::SimAdNetwork network("Sim");
    // The checks below read course straight after Show and Close without running a scheduler,
    // which relies on inline delivery.
    network.SetDelivery(engine::SimDelivery::Inline);
    for (bool watch : {false, true}) {
        std::vector<std::string> course;
        engine::SimShowListener l;
        l.opened = [&] { course.push_back("opened"); };
        l.rewarded = [&](const std::string& name, double amount) { course.push_back("rewarded " + name + " " + std::to_string(int(amount))); };
        l.closed = [&] { course.push_back("closed"); };
        network.Show(SimAdKind::Rewarded, "unit", l);
        ASSERT_TRUE(card.Showing());
        EXPECT_EQ(course, std::vector<std::string>{"opened"});
        card.Advance(watch ? engine::SimAdNetwork::kDefaultPresentSeconds : 1);
        card.Close();
        // The order counts as well as the content: the reward arrives before the close.
        if (watch) EXPECT_EQ(course, (std::vector<std::string>{"opened", "rewarded coins 1", "closed"}));
        else EXPECT_EQ(course, (std::vector<std::string>{"opened", "closed"}));
    }
    {
        SimAdCard gone(kW, kH);  // a card that was never installed leaves the presenter alone
    }
    EXPECT_EQ(engine::SimAdNetwork::Presenter(), &card);
}

// The presenter is a plain pointer to the card, so without this the next Show would reach a
// destroyed object.
TEST(SimAdCardTest, ACardThatGoesUninstallsItself) {
    {
        SimAdCard card(kW, kH);
        card.Install();
    }
    EXPECT_EQ(engine::SimAdNetwork::Presenter(), nullptr);
}

} // namespace

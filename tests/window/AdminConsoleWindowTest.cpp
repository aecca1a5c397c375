// AdminConsoleWindowTest.cpp: the program in a real X window (Xvfb), driven with xdotool: the
// hidden gesture opens the developers' console, a value typed into the state panel reaches the
// prefs store, and outside the developers' country the same gesture opens nothing.
#include "tests/window/WindowTestSupport.h"

namespace {

using namespace std::chrono_literals;

class AdminConsoleWindowTest : public windowtest::WindowTest {
protected:
    // The tap pattern, then the console key held for 3 seconds (2 are needed).
    void Gesture() {
        ClickAt(100, 500);
        ClickAt(105, 495);
        ClickAt(240, 505);
        ClickAt(380, 500);
        ASSERT_EQ(Xdo("keydown --window " + window_ + " grave"), 0);
        std::this_thread::sleep_for(3s);
        ASSERT_EQ(Xdo("keyup --window " + window_ + " grave"), 0);
        std::this_thread::sleep_for(1s);
    }
    void CloseAndQuit() {
        ClickAt(400, 33, 1s);  // "X"
        Quit();
    }
};

} // namespace

TEST_F(AdminConsoleWindowTest, TheGestureOpensTheConsoleAndATypedValueReachesTheStore) {
    StoreCountry("IL");
    StartGame();
    Gesture();
    // The console's layout on a 540 x 960 window: the infra rows start at y 66.5 and are 167.2
    // high with 10 between them; the third is "Show State" (the root state).
    ClickAt(270, 505, 1s);
    // The root state's panel fills the body: 15 rows (14 properties, then "Show InfraState") of
    // (833.5 - 14 * 10) / 15 = 46.2 from y 96.5; win_delay is the 14th, its field the right half.
    ClickAt(390, 851, 1s);
    // Select-all sent to the window: the modifier comes only in the key event's state, and the
    // typing below replaces the field's text ("1.75").
    ASSERT_EQ(Xdo("key --window " + window_ + " ctrl+a"), 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(Xdo("type --window " + window_ + " --delay 120 '2,5x'"), 0);  // the filter keeps "25"
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(Xdo("key --window " + window_ + " BackSpace"), 0);
    ASSERT_EQ(Xdo("type --window " + window_ + " --delay 120 '.5'"), 0);
    std::this_thread::sleep_for(1s);
    CloseAndQuit();
    engine::PrefsStore& store = Reopen();
    EXPECT_EQ(store.GetInt("game.force_dev"), 1);  // opening set developer mode
    EXPECT_EQ(store.GetFloat("game.win_delay"), 2.5f);
}

TEST_F(AdminConsoleWindowTest, OutsideTheDevelopersCountryTheGestureOpensNothing) {
    StoreCountry("US");
    StartGame();
    Gesture();
    ClickAt(270, 505, 1s);  // where "Show State" would be
    Quit();                 // Esc is not taken by a console: the game quits
    engine::PrefsStore& store = Reopen();
    EXPECT_FALSE(store.HasKey("game.force_dev"));
    EXPECT_FALSE(store.HasKey("game.win_delay"));
}

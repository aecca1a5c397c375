// DemoWindowTest.cpp: the template systems' demonstration in a real window, played with the
// mouse: a win's reward doubled for a video and paid, then, in a second run on the same data
// folder, a loss whose restart costs a life, with the coins kept from the first run. The runs'
// closing reports say where the values stand.
#include "tests/window/WindowTestSupport.h"

#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;

class DemoWindowTest : public windowtest::WindowTest {
protected:
    // The report the demonstration prints when it closes.
    nlohmann::json Report() const {
        const std::string out = Output();
        const size_t at = out.rfind("{\"demo\"");
        if (at == std::string::npos) return {};
        return nlohmann::json::parse(out.substr(at, out.find('\n', at) - at), nullptr, false);
    }
};

// Places on the 540 x 960 window (pixels from the top left).
constexpr int kClickMeX = 270, kClickMeY = 440;
constexpr int kDontClickX = 270, kDontClickY = 590;
constexpr int kDoubleX = 270, kDoubleY = 545;        // the win window's 2x, and the lose window's revive
constexpr int kWindowMainX = 270, kWindowMainY = 640;  // continue, and restart

} // namespace

TEST_F(DemoWindowTest, AWinIsDoubledAndPaidAndALossCostsALifeInTheNextRun) {
    StartGame({"--demo", "clickme"}, 800ms);
    ClickAt(kClickMeX, kClickMeY, 500ms);
    ClickAt(kDoubleX, kDoubleY, 500ms);       // the video is granted at once on the desktop
    ClickAt(kWindowMainX, kWindowMainY, 500ms);
    Quit();
    nlohmann::json first = Report();
    ASSERT_TRUE(first.is_object()) << Output();
    EXPECT_EQ(first["coins"], 40);
    EXPECT_EQ(first["lives"], 5);

    StartGame({"--demo", "clickme"}, 800ms);
    ClickAt(kDontClickX, kDontClickY, 500ms);
    ClickAt(kWindowMainX, kWindowMainY, 500ms);  // restart: one life less
    Quit();
    nlohmann::json second = Report();
    ASSERT_TRUE(second.is_object()) << Output();
    EXPECT_EQ(second["coins"], 40) << "kept from the first run";
    EXPECT_EQ(second["lives"], 4);
}

// DragWindowTest.cpp: the program in a real X window (Xvfb), played with the mouse through
// xdotool: the first level is won by dragging its mirror into place and turning it by dial on
// the background, and the run's report says so.
#include "tests/window/WindowTestSupport.h"

#include <cmath>

namespace {

using namespace std::chrono_literals;

// The design window: 540 x 960 pixels, 80 to a world unit, the level's origin in the middle.
struct Pixel {
    int x, y;
};
Pixel PixelOf(float worldX, float worldY) { return {int(std::lround(270 + 80 * worldX)), int(std::lround(480 - 80 * worldY))}; }

class DragWindowTest : public windowtest::WindowTest {
protected:
    void StartGame() {
        WindowTest::StartGame({}, 1000ms);
        Key("Return", 300ms);  // closes the privacy notice
        Key("Return", 1500ms);  // the intro's tap to start; then the start-up and the first level
    }
    // Press at `path`'s first point, move through the rest, release at the last.
    void Stroke(const std::vector<Pixel>& path) {
        std::vector<std::pair<int, int>> points;
        for (const Pixel& p : path) points.emplace_back(p.x, p.y);
        WindowTest::Stroke(points);
    }
    // Quits with Esc and returns what the run printed (its report line among it).
    std::string QuitAndReport() {
        Quit();
        return Output();
    }
};

} // namespace

TEST_F(DragWindowTest, TheFirstLevelIsWonByDraggingAndDialingWithTheMouse) {
    StartGame();
    // The mirror of the first level stands at (1.5, -3); its place is (-2, 3), turned to 315.
    std::vector<Pixel> drag;
    for (int i = 0; i <= 20; ++i) drag.push_back(PixelOf(1.5f - 3.5f * float(i) / 20, -3 + 6.0f * float(i) / 20));
    Stroke(drag);
    // A press on the background 2 units above the mirror, circled 45 degrees clockwise round it:
    // the selected mirror turns with the finger (and snaps onto 315).
    std::vector<Pixel> dial;
    for (int i = 0; i <= 15; ++i) {
        const float a = -45.0f * float(i) / 15 * 3.14159265f / 180;
        dial.push_back(PixelOf(-2 - 2 * std::sin(a), 3 + 2 * std::cos(a)));
    }
    Stroke(dial);
    std::this_thread::sleep_for(1s);
    const std::string report = QuitAndReport();
    EXPECT_NE(report.find("\"levels_won\":1"), std::string::npos) << report;
}

TEST_F(DragWindowTest, ADragThatMissesThePlaceWinsNothing) {
    StartGame();
    std::vector<Pixel> drag;
    for (int i = 0; i <= 10; ++i) drag.push_back(PixelOf(1.5f + 0.1f * float(i), -3 + 0.2f * float(i)));
    Stroke(drag);
    const std::string report = QuitAndReport();
    EXPECT_NE(report.find("\"levels_won\":0"), std::string::npos) << report;
}

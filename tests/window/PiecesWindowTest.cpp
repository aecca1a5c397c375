// PiecesWindowTest.cpp: the Pieces level set in the real game window, solved with the mouse:
// on each of its first two levels the mirror is dragged onto the beam that feeds the door's
// switch and turned by a dial round it, the door opens, the orb fills and the win screen comes;
// its continue button leads from the first level to the second.
#include "tests/window/WindowTestSupport.h"

#include <cmath>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// The design window: 540 x 960 pixels, 80 to a world unit, the level's origin in the middle.
std::pair<int, int> PixelOf(float worldX, float worldY) {
    return {int(std::lround(270 + 80 * worldX)), int(std::lround(480 - 80 * worldY))};
}

// One level played by mouse: the mirror from where it stands to where its beam turns, and the
// turn (degrees, counter-clockwise) that the dial gives it there.
struct MirrorMove {
    const char* level;  // the level's name in the level map
    float fromX, fromY, toX, toY;
    float turn;
    float dialFrom;     // where the dial's press starts round the mirror (degrees, 0 to its right)
};

constexpr int kWinContinueX = 270, kWinContinueY = 680;  // the win screen's continue button

class PiecesWindowTest : public windowtest::WindowTest {
protected:
    // An earlier run left the player on the first level of the Pieces set (the seventh).
    void StartOnThePiecesSet() {
        StorePrefs([](engine::PrefsStore& store) {
            store.SetInt("game.last_active_level_set_num", 7);
            store.SetInt("game.last_active_level_set_level_num", 1);
        });
    }
    // Whether a line of the output holds both texts.
    bool LineWith(const std::string& a, const std::string& b) const {
        std::istringstream in(Output());
        for (std::string line; std::getline(in, line);)
            if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
        return false;
    }
    // The mirror dragged to its place, then a press on the board two units from it circled round
    // it by `turn` degrees: the selected mirror turns with the finger and snaps. The dial keeps
    // within the window, so it starts on the side away from the window's edge.
    void Play(const MirrorMove& m) {
        std::vector<std::pair<int, int>> drag;
        for (int i = 0; i <= 20; ++i) {
            const float t = float(i) / 20;
            drag.push_back(PixelOf(m.fromX + (m.toX - m.fromX) * t, m.fromY + (m.toY - m.fromY) * t));
        }
        Stroke(drag);
        std::vector<std::pair<int, int>> dial;
        for (int i = 0; i <= 15; ++i) {
            const float a = (m.dialFrom + m.turn * float(i) / 15) * 3.14159265f / 180;
            dial.push_back(PixelOf(m.toX + 2 * std::cos(a), m.toY + 2 * std::sin(a)));
        }
        Stroke(dial);
    }
};

// The stored solutions of the set's first two levels, played by hand.
const MirrorMove kLevels[] = {
    {"pieces_01", 2.5f, 0.5f, 1, -5.5f, 45, 90},     // the switch beam turned up into the switch
    {"pieces_02", -1.5f, 3.5f, 0.9f, -4, -45, 180},  // the lock beam turned up into the locked gate
};

} // namespace

TEST_F(PiecesWindowTest, TwoPiecesLevelsAreSolvedWithTheMouseAndShowTheWinScreen) {
    StartOnThePiecesSet();
    StartGame({"--verbose"}, 500ms);
    PressPastNoticeAndIntro();
    for (size_t n = 0; n < std::size(kLevels); ++n) {
        const MirrorMove& m = kLevels[n];
        SCOPED_TRACE(m.level);
        ASSERT_TRUE(WaitForActive("GameHudCanvas")) << Output();
        ASSERT_TRUE(LineWith("level.ready", m.level)) << "not on " << m.level << ": " << Output();
        std::this_thread::sleep_for(500ms);  // the level's entrance
        EXPECT_EQ(Count("level.won"), n) << "won before the mouse played it";
        Play(m);
        ASSERT_TRUE(WaitForCount("level.won", n + 1)) << Output();
        ASSERT_TRUE(WaitForActive("NewWinCanvas")) << Output();
        EXPECT_FALSE(ActiveNow("GameHudCanvas"));
        std::this_thread::sleep_for(2500ms);  // stars, confetti, then the buttons
        EXPECT_TRUE(Near(Frame(), kWinContinueX, kWinContinueY, 51, 191, 89)) << "the green continue button";
        if (n + 1 == std::size(kLevels)) break;
        ClickAt(kWinContinueX, kWinContinueY, 500ms);
        ASSERT_TRUE(WaitForCount("level.ready", n + 2)) << Output();
    }
    Quit();
}

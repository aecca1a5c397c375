// SandboxWindowTest.cpp: the sandbox in the real game window, with the mouse: the level-set list's
// sandbox tile opens the sandbox, the HUD's add button the item chooser, a tile adds an orb whose
// colour the ring asks for, and the HUD's colour button recolours it. The board the sandbox keeps
// in the data folder says what was built.
#include "tests/window/MenuWindowPoints.h"
#include "tests/window/SandboxWindowPoints.h"
#include "tests/window/WindowTestSupport.h"

#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;

class SandboxWindowTest : public windowtest::WindowTest {
protected:
    template <typename P> void Click(P p) { ClickAt(p.x, p.y, 400ms); }
    nlohmann::json StoredBoard() const {
        std::ifstream in(dir_ / "data" / "sandbox_board.json");
        return nlohmann::json::parse(in, nullptr, false);
    }
};

} // namespace

TEST_F(SandboxWindowTest, TheTileOpensTheSandboxAndAChosenOrbIsColoured) {
    StorePrefs([](engine::PrefsStore& store) { store.SetInt("game.sandbox_unlocked", 1); });  // an earlier run unlocked it
    StartGame({"--verbose"}, 500ms);
    PressPastNoticeAndIntro();

    Click(windowtest::kMenuButton);
    ASSERT_TRUE(WaitForActive("NewLevelSetsCanvas")) << Output();
    Click(windowtest::kSandboxTile);
    ASSERT_TRUE(WaitForOutput("special.pg_enter")) << Output();

    Click(windowtest::kAddPieceButton);
    ASSERT_TRUE(WaitForOutput("special.pg_items_open")) << Output();
    std::this_thread::sleep_for(500ms);  // the previews finish themselves
    Click(windowtest::kOrbTile);
    ASSERT_TRUE(WaitForOutput("special.pg_elm_add")) << Output();
    ASSERT_TRUE(WaitForOutput("ColorPickerCanvas")) << Output();  // the ring is up (the panels are logged)
    Click(windowtest::kRingRight);
    ASSERT_TRUE(WaitForOutput("color closed")) << Output();

    // The orb, alone on the board, stays at the board's centre: select it, then the colour button
    // and straight down on the ring.
    Click(windowtest::kBoardCentre);
    Click(windowtest::kColorButton);
    std::this_thread::sleep_for(300ms);
    Click(windowtest::kRingDown);
    std::this_thread::sleep_for(300ms);
    Quit();

    const nlohmann::json board = StoredBoard();
    ASSERT_TRUE(board.is_object()) << "no stored sandbox board\n" << Output();
    const auto& items = board["level_data"]["items"];
    ASSERT_EQ(items.size(), 1u) << board.dump();
    EXPECT_EQ(items[0]["id"], "orb");
    EXPECT_EQ(items[0]["color_id"], 4) << "picked 2 when added, then 4 by the colour button\n" << Output();
}

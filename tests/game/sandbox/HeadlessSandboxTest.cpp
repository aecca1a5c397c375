// The program's scripted sandbox entry: two runs of `solvane --headless`, the first adding pieces,
// the second finding the stored board again and moving a piece with scripted fingers.
#include "tests/game/flow/HeadlessRunFixture.h"

#include <sys/wait.h>

#include <cmath>

namespace sandboxtest {

namespace fs = std::filesystem;
using flowtest::Json;

// These tests run the program as a separate process and judge it by its JSON report, its exit
// status and the board file it leaves in data_. That folder carries state between runs: keeping
// data_ lets the next run find the board again, pointing it elsewhere starts from nothing.
class HeadlessSandboxTest : public flowtest::HeadlessRunFixture {
protected:
    Json Board() { return Json::parse(flowtest::ReadAll(data_ / "sandbox_board.json")); }
    // The result points into the board passed in, so callers keep that board in a named variable;
    // a temporary from Board() would leave the pointer dangling. Null means no item has the id.
    static const Json* Item(const Json& board, const std::string& id) {
        for (const Json& item : board["level_data"]["items"])
            if (item["id"] == id) return &item;
        return nullptr;
    }
};

TEST_F(HeadlessSandboxTest, PiecesAddedInOneRunAreMovedByFingersInTheNext) {
    const Json first = Json::parse(Run("--frames 90 --sandbox-add light_source,mirror,no_such_piece"));
    ASSERT_TRUE(first.contains("sandbox")) << first.dump();
    EXPECT_TRUE(first["sandbox"]["entered"].get<bool>());
    EXPECT_EQ(first["sandbox"]["pieces"], 2) << "an unknown code is skipped";
    const Json board = Board();
    const Json* mirror = Item(board, "mirror");
    ASSERT_NE(mirror, nullptr) << board.dump();
    EXPECT_EQ((*mirror)["uid"], "1-mirror");
    const float mx = (*mirror)["world_x"].get<float>(), my = (*mirror)["world_y"].get<float>();
    EXPECT_GT(std::hypot(mx, my), 1.0f) << "the second piece is placed away from the first";

    // The same board a second time: the places are drawn alike.
    const fs::path firstData = data_;
    // A folder of its own keeps the second run from restoring the first board. data_ is put back
    // afterwards because the dragging run must find the first one.
    data_ = dir_.Path() / "again";
    (void)Run("--frames 90 --sandbox-add light_source,mirror");
    const Json twin = Board();
    data_ = firstData;
    EXPECT_EQ(Item(twin, "mirror")->at("world_x"), (*mirror)["world_x"]);
    EXPECT_EQ(Item(twin, "mirror")->at("world_y"), (*mirror)["world_y"]);

    // The next run drags the mirror to (2, 2.5).
    Json script = {{"steps", Json::array({Json{{"frame", 40}, {"drag", 0}, {"from", {{"world", {mx, my}}}},
                                              {"to", {{"world", {2.0, 2.5}}}}, {"frames", 30}}})}};
    const fs::path touch = dir_.Path() / "touch.json";
    // The unnamed stream closes at the end of this statement, so the script is on disk before the
    // program opens it.
    std::ofstream(touch) << script.dump();
    const Json second = Json::parse(Run("--frames 120 --sandbox --touch '" + touch.string() + "'"));
    EXPECT_EQ(second["sandbox"]["pieces"], 2) << "the stored board came back";
    const Json moved = Board();
    const Json* after = Item(moved, "mirror");
    ASSERT_NE(after, nullptr);
    // The piece may settle up to about half a unit from the drop point: an x from 1.49 to 2.51
    // passes.
    EXPECT_NEAR((*after)["world_x"].get<float>(), 2.0f, 0.51f) << moved.dump();
    EXPECT_NEAR((*after)["world_y"].get<float>(), 2.5f, 0.51f) << moved.dump();
    EXPECT_EQ(Item(moved, "light_source")->at("world_x"), 0.0) << "the other piece stayed";
}

TEST_F(HeadlessSandboxTest, BadItemListIsRefused) {
    // Each entry brings its own single quotes, so the shell hands over the empty list and the
    // semicolon as one plain argument.
    for (const char* list : {"''", "'orb,,mirror'", "'../x'", "'orb;rm'"}) {
        const std::string cmd = "SOLVANE_ASSETS='" + assets_.string() + "' '" + std::string(SOLVANE_BINARY) +
                                "' --headless --data-dir '" + data_.string() + "' --frames 1 --sandbox-add " + list +
                                " > /dev/null 2>&1";
        // system() returns a wait status, not the exit code, hence the unpacking below.
        const int status = std::system(cmd.c_str());
        EXPECT_EQ(WEXITSTATUS(status), 2) << list;
    }
}

} // namespace sandboxtest

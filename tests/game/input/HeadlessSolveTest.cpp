// The program itself, headless, solving the first shipped level with scripted fingers only: the
// mirror is dragged into place and turned by dial on the background, and the win test fires
// (the run reports one level won). A script that leaves the mirror short wins nothing.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>

namespace inputtest {
namespace {

// Runs the program with a touch script; its stdout.
std::string RunWithScript(const testsupport::TempDir& dir, const std::string& script) {
    std::ofstream(dir / "touch.json") << script;
    const std::string cmd = std::string(SOLVANE_BINARY) + " --headless --frames 600 --data-dir '" + (dir / "data").string() +
                            "' --touch '" + (dir / "touch.json").string() + "' 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 512> buf{};
        while (fgets(buf.data(), buf.size(), p)) out += buf.data();
        pclose(p);
    }
    return out;
}

// The level is ready well before frame 120; the mirror stands at (1.5, -3), its place is
// (-2, 3) turned to 315 (the designers' stored solution).
TEST(HeadlessSolveTest, ScriptedFingersDragAndDialTheFirstLevelToAWin) {
    testsupport::TempDir dir;
    const std::string out = RunWithScript(dir, R"({"steps": [
        {"frame": 120, "drag": 0, "from": {"world": [1.5, -3]}, "to": {"world": [-2, 3]}, "frames": 30},
        {"frame": 160, "orbit": 0, "center": [-2, 3], "radius": 2, "from_deg": 0, "to_deg": -44, "frames": 20}]})");
    EXPECT_NE(out.find("\"levels_won\":1"), std::string::npos) << out;
}

TEST(HeadlessSolveTest, AMirrorLeftUnturnedWinsNothing) {
    testsupport::TempDir dir;
    const std::string out = RunWithScript(dir, R"({"steps": [
        {"frame": 120, "drag": 0, "from": {"world": [1.5, -3]}, "to": {"world": [-2, 3]}, "frames": 30}]})");
    EXPECT_NE(out.find("\"levels_won\":0"), std::string::npos) << out;
}

TEST(HeadlessSolveTest, ABadScriptIsRefusedBeforeTheRunStarts) {
    testsupport::TempDir dir;
    std::ofstream(dir / "touch.json") << R"({"steps": [{"frame": 1, "jump": 0}]})";
    const std::string cmd = std::string(SOLVANE_BINARY) + " --headless --frames 5 --data-dir '" + (dir / "data").string() +
                            "' --touch '" + (dir / "touch.json").string() + "' >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string missing = std::string(SOLVANE_BINARY) + " --headless --frames 5 --touch '" + (dir / "none.json").string() +
                                "' >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(missing.c_str())), 2);
}

} // namespace
} // namespace inputtest

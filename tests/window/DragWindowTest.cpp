// DragWindowTest.cpp: the program in a real X window (Xvfb), played with the mouse through
// xdotool: the first level is won by dragging its mirror into place and turning it by dial on
// the background, and the run's report says so.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// A child process with extra environment entries and its stdout in a file; killed (by its id)
// if still running at the end.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, const std::string& outFile = {}) {
        std::vector<std::string> env = extraEnv;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        std::vector<char*> a, en;
        for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        for (const auto& s : env) en.push_back(const_cast<char*>(s.c_str()));
        en.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!outFile.empty()) posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, a[0], &actions, nullptr, a.data(), en.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGTERM);
            (void)Wait(5s);
            if (!exited_) kill(pid_, SIGKILL), (void)Wait(5s);
        }
    }
    bool Started() const { return pid_ > 0; }
    // Waits for the exit; the exit status, or -1 on time-out.
    int Wait(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

// The design window: 540 x 960 pixels, 80 to a world unit, the level's origin in the middle.
struct Pixel {
    int x, y;
};
Pixel PixelOf(float worldX, float worldY) { return {int(std::lround(270 + 80 * worldX)), int(std::lround(480 - 80 * worldY))}; }

class DragWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string displayFile = (dir_ / "display").string();
        xvfb_ = std::make_unique<Process>(
            std::vector<std::string>{"/bin/sh", "-c", "exec Xvfb -displayfd 3 -screen 0 800x1000x24 -nolisten tcp 3>" + displayFile},
            std::vector<std::string>{});
        ASSERT_TRUE(xvfb_->Started());
        for (int i = 0; i < 250 && display_.empty(); ++i) {
            std::this_thread::sleep_for(20ms);
            std::ifstream in(displayFile);
            std::string n;
            if (in >> n) display_ = ":" + n;
        }
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start (the set-up script installs xvfb and xdotool)";
    }
    void StartGame() {
        game_ = std::make_unique<Process>(
            std::vector<std::string>{SOLVANE_BINARY, "--data-dir", (dir_ / "data").string(), "--frames", "20000"},
            std::vector<std::string>{"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                     "SOLVANE_ASSETS=" SOLVANE_SOURCE_DIR "/assets", "LANG=C"},
            (dir_ / "report").string());
        ASSERT_TRUE(game_->Started());
        ASSERT_EQ(Xdo("search --sync --name Solvane > " + (dir_ / "window").string()), 0);
        std::ifstream in(dir_ / "window");
        in >> window_;
        ASSERT_FALSE(window_.empty());
        std::this_thread::sleep_for(1000ms);
        ASSERT_EQ(Xdo("key --window " + window_ + " Return"), 0);  // closes the privacy notice
        std::this_thread::sleep_for(300ms);
        ASSERT_EQ(Xdo("key --window " + window_ + " Return"), 0);  // the intro's tap to start
        std::this_thread::sleep_for(1500ms);  // start-up and the first level
    }
    int Xdo(const std::string& args) {
        const std::string cmd = "DISPLAY=" + display_ + " timeout 20 xdotool " + args;
        return std::system(cmd.c_str());
    }
    void Move(Pixel p) {
        ASSERT_EQ(Xdo("mousemove --window " + window_ + " " + std::to_string(p.x) + " " + std::to_string(p.y)), 0);
        std::this_thread::sleep_for(30ms);
    }
    // Press at `path`'s first point, move through the rest, release at the last.
    void Stroke(const std::vector<Pixel>& path) {
        Move(path.front());
        ASSERT_EQ(Xdo("mousedown 1"), 0);
        std::this_thread::sleep_for(100ms);
        for (size_t i = 1; i < path.size(); ++i) Move(path[i]);
        std::this_thread::sleep_for(100ms);
        ASSERT_EQ(Xdo("mouseup 1"), 0);
        std::this_thread::sleep_for(400ms);
    }
    // Quits with Esc and returns the run's report line.
    std::string QuitAndReport() {
        int rc = -1;
        for (int i = 0; i < 30 && rc < 0; ++i) {
            (void)Xdo("key --window " + window_ + " Escape");
            rc = game_->Wait(1s);
        }
        EXPECT_EQ(rc, 0);
        std::ifstream in(dir_ / "report");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testsupport::TempDir dir_;
    std::unique_ptr<Process> xvfb_;
    std::unique_ptr<Process> game_;
    std::string display_, window_;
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

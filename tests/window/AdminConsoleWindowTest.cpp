// AdminConsoleWindowTest.cpp: the program in a real X window (Xvfb), driven with xdotool: the
// hidden gesture opens the developers' console, a value typed into the state panel reaches the
// prefs store, and outside the developers' country the same gesture opens nothing.
#include "engine/platform/PrefsStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// A child process started with extra environment entries; killed (by its id) if still running.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
        std::vector<std::string> env = extraEnv;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        std::vector<char*> a, en;
        for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        for (const auto& s : env) en.push_back(const_cast<char*>(s.c_str()));
        en.push_back(nullptr);
        if (posix_spawn(&pid_, a[0], nullptr, nullptr, a.data(), en.data()) != 0) pid_ = -1;
    }
    ~Child() {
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

class AdminConsoleWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A display of our own: Xvfb picks a free number and writes it to the file.
        const std::string displayFile = (dir_ / "display").string();
        xvfb_ = std::make_unique<Child>(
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
    // Writes the country a previous run stored.
    void StoreCountry(const std::string& code) {
        engine::PrefsStore store;
        ASSERT_TRUE(store.Open(dir_ / "data" / "prefs").persistent);
        store.SetString("game.country_code", code);
        ASSERT_TRUE(store.Save().ok);
        store.Close();
    }
    void StartGame() {
        game_ = std::make_unique<Child>(
            std::vector<std::string>{SOLVANE_BINARY, "--data-dir", (dir_ / "data").string(), "--frames", "20000"},
            std::vector<std::string>{"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                     "SOLVANE_ASSETS=" SOLVANE_SOURCE_DIR "/assets", "LANG=C"});
        ASSERT_TRUE(game_->Started());
        ASSERT_EQ(Xdo("search --sync --name Solvane > " + (dir_ / "window").string()), 0);
        std::ifstream in(dir_ / "window");
        in >> window_;
        ASSERT_FALSE(window_.empty());
        std::this_thread::sleep_for(1500ms);  // the first frames: start-up and the first level
    }
    int Xdo(const std::string& args) {
        const std::string cmd = "DISPLAY=" + display_ + " timeout 20 xdotool " + args;
        return std::system(cmd.c_str());
    }
    // A click, then a pause long enough for a few frames of the software-rendered window.
    void ClickAt(int x, int y, std::chrono::milliseconds pause = 250ms) {
        ASSERT_EQ(Xdo("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1"), 0);
        std::this_thread::sleep_for(pause);
    }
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
    // Quits the game with Esc, in order, and waits for the exit. Esc reaches the game only once
    // the console is closed, so it is sent again until the program has gone.
    void Quit() {
        int rc = -1;
        for (int i = 0; i < 30 && rc < 0; ++i) {
            (void)Xdo("key --window " + window_ + " Escape");
            rc = game_->Wait(1s);
        }
        ASSERT_EQ(rc, 0);
    }
    void CloseAndQuit() {
        ClickAt(400, 33, 1s);  // "X"
        Quit();
    }
    engine::PrefsStore& Reopen() {
        EXPECT_TRUE(store_.Open(dir_ / "data" / "prefs").persistent);
        return store_;
    }

    testsupport::TempDir dir_;
    std::unique_ptr<Child> xvfb_;
    std::unique_ptr<Child> game_;
    std::string display_, window_;
    engine::PrefsStore store_;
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

// WindowTestSupport.h: the program in a real X window for tests: a display of its own (Xvfb),
// the game started on it as a child process, and xdotool to click and type into its window.
#pragma once

#include "engine/platform/PrefsStore.h"
#include "engine/render/Image.h"
#include "tests/support/TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace windowtest {

using namespace std::chrono_literals;

// A child process started with extra environment entries, its stdout and stderr optionally into
// a file; killed (by its id) if still running at the end.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, const std::string& outputFile = "") {
        std::vector<std::string> env = extraEnv;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        std::vector<char*> a, en;
        for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        for (const auto& s : env) en.push_back(const_cast<char*>(s.c_str()));
        en.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!outputFile.empty()) {
            posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        if (posix_spawn(&pid_, a[0], &actions, nullptr, a.data(), en.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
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

class WindowTest : public ::testing::Test {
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
    // Writes to the prefs store of the test's data folder, as an earlier run would have left it.
    void StorePrefs(const std::function<void(engine::PrefsStore&)>& write) {
        engine::PrefsStore store;
        ASSERT_TRUE(store.Open(dir_ / "data" / "prefs").persistent);
        write(store);
        ASSERT_TRUE(store.Save().ok);
        store.Close();
    }
    // Writes the country a previous run stored.
    void StoreCountry(const std::string& code) {
        StorePrefs([&](engine::PrefsStore& store) { store.SetString("game.country_code", code); });
    }
    // The game's assets with the shipped configuration of each of `files` edited by `change`
    // (copies under the test's folder; everything else links to the checkout's).
    void AssetsWithConfig(const std::function<void(nlohmann::ordered_json&)>& change,
                          const std::vector<std::string>& files = {"config.android"}) {
        namespace fs = std::filesystem;
        const fs::path repo = fs::path(SOLVANE_SOURCE_DIR) / "assets", assets = dir_.Path() / "assets";
        fs::create_directories(assets / "resources");
        for (const auto& e : fs::directory_iterator(repo))
            if (e.path().filename() != "resources") fs::create_directory_symlink(e.path(), assets / e.path().filename());
        for (const auto& e : fs::directory_iterator(repo / "resources"))
            fs::copy_file(e.path(), assets / "resources" / e.path().filename());
        for (const std::string& file : files) {
            nlohmann::ordered_json config = nlohmann::ordered_json::parse(std::ifstream(repo / "resources" / file));
            change(config);
            std::ofstream(assets / "resources" / file) << config.dump(2);
        }
        assets_ = assets.string();
    }
    // Starts the game on the display with the data folder of this test (and `extraArgs`), its
    // output into the file Output() reads; waits for its window and `settle`.
    void StartGame(const std::vector<std::string>& extraArgs = {}, std::chrono::milliseconds settle = 1500ms) {
        std::vector<std::string> argv{SOLVANE_BINARY, "--data-dir", (dir_ / "data").string(), "--frames", "20000"};
        argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
        std::vector<std::string> env{"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                     "SOLVANE_ASSETS=" + assets_, "LANG=C"};
        env.insert(env.end(), extraEnv_.begin(), extraEnv_.end());
        game_ = std::make_unique<Child>(argv, env, (dir_ / "game.out").string());
        ASSERT_TRUE(game_->Started());
        ASSERT_EQ(Xdo("search --sync --name Solvane > " + (dir_ / "window").string()), 0);
        std::ifstream in(dir_ / "window");
        in >> window_;
        ASSERT_FALSE(window_.empty());
        std::this_thread::sleep_for(settle);  // the first frames: start-up and the first level
    }
    // Everything the game has printed so far (stdout and stderr).
    std::string Output() const {
        std::ifstream in(dir_ / "game.out");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Waits until the output holds `text`; false after `limit`.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit = 10s) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (Output().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // Whether the last "screens: active ..." line (the screen manager's, with --verbose) holds `panel`.
    bool ActiveNow(const std::string& panel) const {
        const std::string out = Output();
        const size_t at = out.rfind("screens: active ");
        if (at == std::string::npos) return false;
        const std::string line = out.substr(at, out.find('\n', at) - at);
        return (" " + line + " ").find(" " + panel + " ") != std::string::npos;
    }
    // Waits until ActiveNow(panel); false after `limit`.
    bool WaitForActive(const std::string& panel, std::chrono::milliseconds limit = 15s) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (ActiveNow(panel)) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // How often the output holds `text`.
    size_t Count(const std::string& text) const {
        const std::string out = Output();
        size_t n = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
        return n;
    }
    // Waits until the output holds `text` at least `n` times; false after `limit`.
    bool WaitForCount(const std::string& text, size_t n, std::chrono::milliseconds limit = 20s) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (Count(text) >= n) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    int Xdo(const std::string& args) {
        const std::string cmd = "DISPLAY=" + display_ + " timeout 20 xdotool " + args;
        return std::system(cmd.c_str());
    }
    // A key (xdotool's name for it) into the game's window, then `pause`.
    void Key(const std::string& key, std::chrono::milliseconds pause = 0ms) {
        ASSERT_EQ(Xdo("key --window " + window_ + " " + key), 0);
        std::this_thread::sleep_for(pause);
    }
    // Past the first run's privacy notice and the start with two presses of Return: the notice
    // takes the first (the second waits for its acceptance, as a slow frame may hold both), the
    // logo ends on the second and the intro it leads to takes it; then the first level is up.
    // Needs --verbose for the notice's lines.
    void PressPastNoticeAndIntro() {
        ASSERT_TRUE(WaitForOutput("privacy.show_prompt")) << Output();
        Key("Return");
        ASSERT_TRUE(WaitForOutput("privacy.user_accept")) << Output();
        std::this_thread::sleep_for(300ms);
        Key("Return");
        ASSERT_TRUE(WaitForCount("level.ready", 1)) << Output();
    }
    // A click, then a pause long enough for a few frames of the software-rendered window.
    void ClickAt(int x, int y, std::chrono::milliseconds pause = 250ms) {
        ASSERT_EQ(Xdo("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1"), 0);
        std::this_thread::sleep_for(pause);
    }
    // The pointer to (x, y) in the window, and a moment for the game to see it.
    void MoveTo(int x, int y) {
        ASSERT_EQ(Xdo("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y)), 0);
        std::this_thread::sleep_for(30ms);
    }
    // A drag: press at the path's first point, move through the rest, release at the last.
    void Stroke(const std::vector<std::pair<int, int>>& path) {
        ASSERT_FALSE(path.empty());
        MoveTo(path.front().first, path.front().second);
        ASSERT_EQ(Xdo("mousedown 1"), 0);
        std::this_thread::sleep_for(100ms);
        for (size_t i = 1; i < path.size(); ++i) MoveTo(path[i].first, path[i].second);
        std::this_thread::sleep_for(100ms);
        ASSERT_EQ(Xdo("mouseup 1"), 0);
        std::this_thread::sleep_for(400ms);
    }
    // The frame the program saves on F12.
    engine::Image Frame() {
        const size_t before = Count("screenshot: ");
        Key("F12");
        EXPECT_TRUE(WaitForCount("screenshot: ", before + 1)) << Output();
        const std::string out = Output();
        const size_t at = out.rfind("screenshot: ") + 12;
        const std::string path = out.substr(at, out.find('\n', at) - at);
        engine::Image image;
        EXPECT_TRUE(engine::LoadPng(path, image).ok) << path;
        return image;
    }
    // Whether the frame has, within 6 pixels of (x, y), a pixel within `tol` of `rgb`.
    static bool Near(const engine::Image& img, int x, int y, int r, int g, int b, int tol = 60) {
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                engine::Rgba8 p = img.At(x + dx, y + dy);
                if (std::abs(p.r - r) < tol && std::abs(p.g - g) < tol && std::abs(p.b - b) < tol) return true;
            }
        return false;
    }
    // Quits the game with Esc, in order, and waits for the exit. Esc reaches the game only once
    // a console over it is closed, so it is sent again until the program has gone.
    void Quit() {
        int rc = -1;
        for (int i = 0; i < 30 && rc < 0; ++i) {
            (void)Xdo("key --window " + window_ + " Escape");
            rc = game_->Wait(1s);
        }
        ASSERT_EQ(rc, 0);
    }
    engine::PrefsStore& Reopen() {
        EXPECT_TRUE(store_.Open(dir_ / "data" / "prefs").persistent);
        return store_;
    }

    testsupport::TempDir dir_;
    std::string assets_ = SOLVANE_SOURCE_DIR "/assets";  // the game's assets
    std::vector<std::string> extraEnv_;                  // more of the game's environment
    std::unique_ptr<Child> xvfb_;
    std::unique_ptr<Child> game_;
    std::string display_, window_;
    engine::PrefsStore store_;
};

} // namespace windowtest

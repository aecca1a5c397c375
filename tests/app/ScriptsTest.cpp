// The README's commands (scripts/run.sh and scripts/test.sh) with cmake, ctest and the package
// tools replaced by recorders on PATH: each script asks for the options it needs whatever the
// other left in the build folder, the test command fails when it finds no test, and the run
// command shows the build's progress and errors (on stderr, keeping stdout for the program).
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace apptest {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::stringstream ss;
    ss << std::ifstream(p, std::ios::binary).rdbuf();
    return ss.str();
}

void WriteScript(const fs::path& p, const std::string& body) {
    std::ofstream(p) << "#!/usr/bin/env bash\n" << body;
    fs::permissions(p, fs::perms::owner_all);
}

class ScriptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bin_);
        fs::create_directories(build_ / "app");
        // cmake: records its arguments; a build prints Ninja-like progress and a compiler error.
        WriteScript(bin_ / "cmake", "echo \"cmake $*\" >> '" + log_.string() + "'\n"
                                    "case \" $* \" in *' --build '*) echo '[1/2] Building CXX object a.o'; "
                                    "echo 'a.cpp:1: error: made up' >&2 ;; esac\n");
        WriteScript(bin_ / "ctest", "echo \"ctest $*\" >> '" + log_.string() + "'\n");
        WriteScript(bin_ / "dpkg-query", "printf 'install ok installed'\n");
        WriteScript(bin_ / "apt-get", "echo \"apt-get $*\" >> '" + log_.string() + "'\n");
        WriteScript(build_ / "app" / "solvane", "echo \"program $*\"\n");
    }
    // Runs a script of the checkout; fills out_ and err_, returns the exit code.
    int RunScript(const std::string& script, const std::string& args = "", const std::string& env = "") {
        const std::string cmd = "cd '" + std::string(SOLVANE_SOURCE_DIR) + "' && env " + env + " PATH='" + bin_.string() +
                                ":/usr/bin:/bin' SOLVANE_BUILD_DIR='" + build_.string() + "' CI=false bash scripts/" + script +
                                " " + args + " > '" + (tmp_ / "out").string() + "' 2> '" + (tmp_ / "err").string() + "'";
        const int status = std::system(cmd.c_str());
        out_ = ReadAll(tmp_ / "out");
        err_ = ReadAll(tmp_ / "err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    testsupport::TempDir tmp_;
    fs::path bin_ = tmp_ / "bin";
    fs::path build_ = tmp_ / "build";
    fs::path log_ = tmp_ / "calls.log";
    std::string out_, err_;
};

TEST_F(ScriptsTest, TestCommandTurnsTheTestsOnAndRefusesToFindNone) {
    ASSERT_EQ(RunScript("run.sh"), 0) << err_;  // the run command first, as a new user would
    ASSERT_EQ(RunScript("test.sh"), 0) << err_;
    const std::string calls = ReadAll(log_);
    const size_t testConfigure = calls.rfind("cmake -S . -B " + build_.string());
    ASSERT_NE(testConfigure, std::string::npos) << calls;
    const std::string configureLine = calls.substr(testConfigure, calls.find('\n', testConfigure) - testConfigure);
    EXPECT_NE(configureLine.find("-DSOLVANE_TESTS=ON"), std::string::npos) << configureLine;
    EXPECT_NE(configureLine.find("-DSOLVANE_BENCH=ON"), std::string::npos) << configureLine;
    EXPECT_NE(calls.find("ctest --test-dir " + build_.string() + " --output-on-failure --no-tests=error"), std::string::npos)
        << calls;
    EXPECT_EQ(calls.find("apt-get"), std::string::npos) << "everything is installed: nothing to fetch";
}

// After the suite, the test command builds and runs the drawing-free engine, framework and game
// test programs under the sanitizers in their own folder, unless told to skip them.
TEST_F(ScriptsTest, TestCommandAlsoRunsTheSanitizerPartUnlessSkipped) {
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "run");
        std::filesystem::remove(log_);
        ASSERT_EQ(RunScript("test.sh", "", skip ? "SOLVANE_SKIP_SANITIZE=1 SOLVANE_SANITIZE_DIR=" + (tmp_ / "san").string()
                                                : "SOLVANE_SANITIZE_DIR=" + (tmp_ / "san").string()),
                  0)
            << err_;
        const std::string calls = ReadAll(log_);
        const bool configured = calls.find("-DSOLVANE_SANITIZE=ON") != std::string::npos;
        const bool ran = calls.find("ctest --test-dir " + (tmp_ / "san").string()) != std::string::npos;
        EXPECT_EQ(configured, !skip) << calls;
        EXPECT_EQ(ran, !skip) << calls;
        if (!skip) {
            EXPECT_NE(calls.find("--target engine_math_tests engine_async_tests"), std::string::npos) << calls;
            EXPECT_NE(calls.find("framework_analytics_tests"), std::string::npos) << calls;
            EXPECT_NE(calls.find("game_board_tests"), std::string::npos) << "the tracer too: " << calls;
            EXPECT_EQ(calls.find("engine_render_tests"), std::string::npos) << "no GL program: " << calls;
        }
    }
}

TEST_F(ScriptsTest, RunCommandShowsTheBuildOnStderrAndRunsTheProgram) {
    ASSERT_EQ(RunScript("run.sh", "trace level.json"), 0) << err_;
    EXPECT_EQ(out_, "program trace level.json\n") << "stdout is the program's alone";
    EXPECT_NE(err_.find("[1/2] Building CXX object a.o"), std::string::npos) << err_;
    EXPECT_NE(err_.find("a.cpp:1: error: made up"), std::string::npos) << err_;
    const std::string calls = ReadAll(log_);
    EXPECT_NE(calls.find("--build " + build_.string()), std::string::npos) << calls;
    EXPECT_NE(calls.find("--target solvane"), std::string::npos) << "the run builds the program only: " << calls;

    ASSERT_EQ(RunScript("run.sh"), 0) << err_;
    EXPECT_EQ(out_, "program \n") << "no arguments: the game";
}

} // namespace
} // namespace apptest

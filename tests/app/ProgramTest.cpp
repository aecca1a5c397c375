// The program as a person runs it: every command prints JSON on stdout, bad input is one line on
// stderr with exit code 2, the terminal shows warnings and errors once in plain text, and an
// installed program finds its assets (or stops, saying where it looked).
#include "tests/game/flow/HeadlessRunFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {
namespace {

namespace fs = std::filesystem;

struct Ran {
    int code = -1;    // exit code
    std::string out;  // stdout
    std::string err;  // stderr
};

// A file that cannot be opened reads as empty text, so callers see a failed comparison and no
// exception.
std::string ReadAll(const fs::path& p) {
    std::stringstream ss;
    ss << std::ifstream(p, std::ios::binary).rdbuf();
    return ss.str();
}

// A final newline adds no extra line: "a\nb\n" gives two lines and empty text gives none. Blank
// lines in between do count, so a test for exactly one line also catches a stray blank one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    for (std::string line; std::getline(ss, line);) out.push_back(line);
    return out;
}

// Runs `<prefix> <program> <args>` from `cwd`.
Ran RunIn(const fs::path& cwd, const std::string& program, const std::string& args, const std::string& prefix = "") {
    // The folder and the counter are shared by all calls, so each run writes its own pair of files
    // and a later run cannot overwrite an earlier one's output.
    static testsupport::TempDir scratch;
    static int n = 0;
    const fs::path out = scratch / ("out" + std::to_string(n) + ".txt");
    // The counter moves on only here, after both names are built, so the two files of a run carry
    // the same number.
    const fs::path err = scratch / ("err" + std::to_string(n++) + ".txt");
    // Only the paths built here are quoted. args goes to the shell as it is and is split there, so
    // callers must quote their own paths. The prefix stands directly before the program, so a
    // variable set or removed by it affects that program alone. The output files are opened after
    // the cd, so their paths must be absolute.
    const std::string cmd = "cd '" + cwd.string() + "' && " + prefix + " '" + program + "' " + args + " > '" + out.string() +
                            "' 2> '" + err.string() + "'";
    const int status = std::system(cmd.c_str());
    Ran r;
    // std::system returns a wait status, not an exit code. A run that did not exit normally
    // becomes -1, which matches no code expected in these tests.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    return r;
}

Ran RunProgram(const std::string& args) { return RunIn(SOLVANE_SOURCE_DIR, SOLVANE_BINARY, args); }

// The path is built from the source folder so that it also works in the tests that run the program
// from another folder.
const std::string kLevel = std::string(SOLVANE_SOURCE_DIR) + "/docs/example_level.json";

TEST(ProgramTest, BadInputIsOneLineAndExitTwo) {
    testsupport::TempDir tmp;
    struct Case {
        std::string args;
        std::string says;  // part of the one line
    };
    // The rows cover unknown words and options, bad numbers, missing or extra arguments and
    // unusable files. "y.PNG.bmp" checks that only the last extension decides the format, and a
    // bare file name that is not a level is reported as an unknown command.
    const Case cases[] = {
        {"bogus", "unknown command 'bogus'"},
        {"README.md", "unknown command 'README.md'"},
        {"--bogus", "unknown option '--bogus'"},
        {"--headless --frames 1 --bogus", "unknown option '--bogus'"},
        {"--headless --frames -1", "--frames must be a whole number"},
        {"trace", "missing LEVEL_FILE"},
        {"trace " + kLevel + " --frames 0", "--frames must be a whole number from 1 to 1000000"},
        {"trace " + kLevel + " --colour red", "unknown option '--colour'"},
        {"trace /no/such/level.json", "cannot read the file"},
        {"trace '" + tmp.Path().string() + "'", "it is a folder"},
        {"screenshot " + kLevel + " '" + (tmp / "y.jpg").string() + "'", "name it *.png"},
        {"screenshot " + kLevel + " '" + (tmp / "y.PNG.bmp").string() + "'", "name it *.png"},
        {kLevel + " --frames 1 extra", "unexpected argument 'extra'"},
        {"--demo", "missing NAME"},
        {"--demo bogus --frames 1", "unknown demo 'bogus'"},
    };
    for (const Case& c : cases) {
        Ran r = RunProgram(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        // Nothing may reach stdout on failure, so a script reading JSON from it never gets half a
        // report.
        EXPECT_EQ(r.out, "") << c.args;
        ASSERT_EQ(Lines(r.err).size(), 1u) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(tmp / "y.jpg")) << "a refused format writes nothing";
}

TEST(ProgramTest, EveryCommandPrintsJsonOnStdout) {
    testsupport::TempDir tmp;
    const std::string png = (tmp / "shot.png").string();
    const std::string cases[] = {
        "trace " + kLevel + " --frames 2",
        "screenshot " + kLevel + " '" + png + "'",
        kLevel + " --frames 2",  // the window command, on the offscreen video driver
        "--demo clickme --frames 3 --data-dir '" + (tmp / "demo").string() + "'",
    };
    for (const std::string& args : cases) {
        Ran r = RunProgram(args);
        EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
        // With exceptions turned off, text that is not JSON gives a discarded value. It is not an
        // object, so the next check fails and prints the output.
        nlohmann::json report = nlohmann::json::parse(r.out, nullptr, false);
        EXPECT_TRUE(report.is_object()) << args << ": " << r.out;
    }
    EXPECT_TRUE(fs::exists(png));
    Ran window = RunProgram(kLevel + " --frames 2");
    auto report = nlohmann::json::parse(window.out, nullptr, false);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["frames"], 2);
    // The report repeats the path exactly as it was given on the command line.
    EXPECT_EQ(report["file"], kLevel);
    EXPECT_GT(report["segments"].get<int>(), 0);
    // The demonstration starts from its initial values in a new data folder.
    Ran demo = RunProgram("--demo clickme --frames 2 --data-dir '" + (tmp / "demo2").string() + "'");
    auto played = nlohmann::json::parse(demo.out, nullptr, false);
    ASSERT_TRUE(played.is_object()) << demo.out << demo.err;
    EXPECT_EQ(played["demo"], "clickme");
    EXPECT_EQ(played["frames"], 2);
    EXPECT_EQ(played["coins"], 0);
    EXPECT_EQ(played["lives"], 5);
}

// A level scene (pieces naming each other) is drawn and shown like a level file, switches driving
// their targets while the frames run; a scene that names an unknown type is bad input.
TEST(ProgramTest, ScreenshotAndWindowTakeALevelSceneAsWellAsALevelFile) {
    testsupport::TempDir tmp;
    const std::string scene = std::string(SOLVANE_SOURCE_DIR) + "/assets/scenes/pieces_05.json";
    const std::string png = (tmp / "scene.png").string();
    Ran r = RunProgram("screenshot " + scene + " '" + png + "' --frames 30");
    ASSERT_EQ(r.code, 0) << r.err;
    auto report = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << r.out;
    EXPECT_GT(report["segments"].get<int>(), 1);
    // The size floor rules out a file that was created but holds hardly any image data.
    EXPECT_GT(fs::file_size(png), 1000u);
    Ran window = RunProgram(scene + " --frames 2");  // the live window, on the offscreen video driver
    ASSERT_EQ(window.code, 0) << window.err;
    // A report without the key reads as 0 segments and fails the comparison.
    EXPECT_GT(nlohmann::json::parse(window.out, nullptr, false).value("segments", 0), 1) << window.out;
    const fs::path broken = tmp / "broken.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program reads it.
    std::ofstream(broken) << R"({"name": "broken", "objects": [{"name": "X", "components": [{"type": "NoSuchPiece"}]}]})";
    Ran bad = RunProgram("screenshot '" + broken.string() + "' '" + (tmp / "b.png").string() + "'");
    EXPECT_EQ(bad.code, 2);
    // The message must name the unknown type, so that whoever wrote the scene can find the object
    // at fault.
    EXPECT_NE(bad.err.find("NoSuchPiece"), std::string::npos) << bad.err;
    EXPECT_EQ(Lines(bad.err).size(), 1u) << bad.err;
}

TEST(ProgramTest, HelpAndVersionGoToStdout) {
    for (const char* args : {"--help", "--version"}) {
        Ran r = RunProgram(args);
        EXPECT_EQ(r.code, 0) << args;
        EXPECT_NE(r.out.find("solvane"), std::string::npos) << args;
        EXPECT_EQ(r.err, "") << args;
    }
}

// A one-frame start-up: warnings and errors once each, in plain text, no information lines.
class TerminalOutputTest : public flowtest::HeadlessRunFixture {};

// Reads the saved stderr of a run without --verbose and checks it line by line, then looks for
// three texts that belong to information output.
TEST_F(TerminalOutputTest, OneFrameRunShowsPlainWarningsAndErrorsOnce) {
    Run("--frames 1");
    const std::string err = flowtest::ReadAll(dir_.Path() / "err.txt");
    std::set<std::string> seen;
    for (const std::string& line : Lines(err)) {
        EXPECT_TRUE(line.starts_with("warning: ") || line.starts_with("error: ") || line.starts_with("solvane")) << line;
        // The log texts may carry colour markup meant for another display; neither an opening
        // colour tag nor a closing tag may reach the terminal.
        EXPECT_EQ(line.find("<color"), std::string::npos) << line;
        EXPECT_EQ(line.find("</"), std::string::npos) << line;
        EXPECT_LE(line.size(), 2100u) << line.substr(0, 200);
        // insert reports false in second when the same line is already in the set, which is how a
        // repeated message is found.
        EXPECT_TRUE(seen.insert(line).second) << "shown twice: " << line;
    }
    EXPECT_EQ(err.find("Successfully loaded Default config settings file"), std::string::npos);
    EXPECT_EQ(err.find("EXPERIMENTS:"), std::string::npos);
    EXPECT_EQ(err.find("config.load_complete"), std::string::npos) << "no configuration dump";
}

TEST_F(TerminalOutputTest, VerboseShowsInformationLinesToo) {
    Run("--frames 1 --verbose");
    const std::string err = flowtest::ReadAll(dir_.Path() / "err.txt");
    // This is the same text that the quiet run must not show. Finding it here proves that the
    // message is really logged, so its absence there means it was filtered.
    EXPECT_NE(err.find("Successfully loaded Default config settings file"), std::string::npos) << err;
    EXPECT_EQ(err.find("<color"), std::string::npos);
}

// ---- Assets and the install --------------------------------------------------------------

TEST(ProgramTest, WithoutAssetsTheProgramSaysWhereItLookedAndStops) {
    testsupport::TempDir tmp;
    // The program is copied alone into an empty folder, which is also the working folder, so
    // neither ./assets nor a folder beside the program exists.
    fs::copy_file(SOLVANE_BINARY, tmp / "solvane");
    for (const std::string& args : {std::string("--headless --frames 1 --data-dir '") + (tmp / "d").string() + "'",
                                    "trace " + kLevel}) {
        // The variable is removed for this run, since a value inherited from the developer's shell
        // could lead to real assets and hide the failure.
        Ran r = RunIn(tmp.Path(), (tmp / "solvane").string(), args, "env -u SOLVANE_ASSETS");
        EXPECT_EQ(r.code, 2) << args;
        ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find("no assets found (looked in ./assets, " + (tmp / "assets").string()), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The data folder was named on the command line, yet it must not be created when the start is
    // refused.
    EXPECT_FALSE(fs::exists(tmp / "d")) << "nothing is written";
    // A wrong setting is named, not silently replaced by another folder.
    Ran r = RunIn(SOLVANE_SOURCE_DIR, SOLVANE_BINARY, "trace " + kLevel, "SOLVANE_ASSETS=/no/such/assets");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("$SOLVANE_ASSETS (/no/such/assets)"), std::string::npos) << r.err;
}

TEST(ProgramTest, InstalledProgramFindsItsAssetsFromAnyFolder) {
    testsupport::TempDir prefix;
    // Installs from the existing build folder into a temporary prefix, so the program must be
    // built first. Only stdout is discarded; install errors still show.
    const std::string install = "cmake --install '" + std::string(SOLVANE_BUILD_DIR) + "' --prefix '" +
                                prefix.Path().string() + "' > /dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    ASSERT_TRUE(fs::is_regular_file(prefix / "bin/solvane"));
    ASSERT_TRUE(fs::is_directory(prefix / "share/solvane/assets/templates"));
    ASSERT_TRUE(fs::is_regular_file(prefix / "share/solvane/assets/identity.json"));
    testsupport::TempDir elsewhere;
    // The working folder is empty and the variable is unset, so neither can supply the assets;
    // they have to be found through the installed layout checked above.
    Ran r = RunIn(elsewhere.Path(), (prefix / "bin/solvane").string(), "trace " + kLevel, "env -u SOLVANE_ASSETS");
    EXPECT_EQ(r.code, 0) << r.err;
    auto report = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << r.out;
    // The trace report is tested for emptiness, not as a number like the window's count. A missing
    // key becomes null, which counts as empty and fails too.
    EXPECT_FALSE(report["segments"].empty());
}

} // namespace
} // namespace apptest

// The program's headless run when storage misbehaves, as separate processes: a data folder that
// cannot be made, no home folder, a full disk, runs killed early, temp files of killed writes.
#include "HeadlessRunFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using flowtest::Json;
namespace fs = std::filesystem;

class HeadlessStorageTest : public flowtest::HeadlessRunFixture {
protected:
    // Runs a shell command line; returns the program's exit code (-1 when it did not exit).
    static int Shell(const std::string& line) {
        int rc = std::system(("bash -c " + Quote(line)).c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    static std::string Quote(const std::string& s) {
        std::string out = "'";
        for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }
    std::string Program() const { return "env SOLVANE_ASSETS=" + Quote(assets_.string()) + " " + Quote(SOLVANE_BINARY); }
    fs::path Out() const { return dir_.Path() / "out.txt"; }
    fs::path Err() const { return dir_.Path() / "err.txt"; }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // Every record of every transmit received, with the transmit's common block.
    struct Sent {
        Json common;
        Json beacon;
    };
    std::vector<Sent> SentRecords() const {
        std::vector<Sent> out;
        for (const auto& r : server_.RequestsTo("/p1")) {
            if (r.method != "POST") continue;
            const Json body = Json::parse(r.body);
            for (const Json& b : body["beacons"]) out.push_back({body["common"], b});
        }
        return out;
    }
};

TEST_F(HeadlessStorageTest, ADataFolderThatCannotBeMadeEndsTheRunWithOneLine) {
    const fs::path file = dir_.Path() / "a-file";
    std::ofstream(file) << "keep me";
    const int rc = Shell(Program() + " --headless --frames 5 --data-dir " + Quote(file.string()) + " >" +
                         Quote(Out().string()) + " 2>" + Quote(Err().string()));
    EXPECT_EQ(rc, 2);
    const auto err = Lines(flowtest::ReadAll(Err()));
    ASSERT_EQ(err.size(), 1u) << flowtest::ReadAll(Err());
    EXPECT_NE(err[0].find("data folder"), std::string::npos) << err[0];
    EXPECT_EQ(flowtest::ReadAll(file), "keep me");
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(HeadlessStorageTest, WithoutAHomeFolderNothingIsWrittenToTheWorkingFolder) {
    const fs::path cwd = dir_.Path() / "cwd";
    fs::create_directories(cwd);
    const int rc = Shell("cd " + Quote(cwd.string()) + " && env -u HOME -u XDG_DATA_HOME " + Program().substr(4) +
                         " --headless --frames 5 >" + Quote(Out().string()) + " 2>" + Quote(Err().string()));
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(Lines(flowtest::ReadAll(Err())).size(), 1u) << flowtest::ReadAll(Err());
    EXPECT_TRUE(fs::is_empty(cwd));
}

// A disk that takes no byte (a file-size limit of 0, which binds root too): the run goes on in
// memory, says so on the terminal and in telemetry, and ends normally.
TEST_F(HeadlessStorageTest, AFullDiskLeavesTheRunInMemoryWithReports) {
    const fs::path both = dir_.Path() / "both.txt";
    // Output goes through a pipe: the limit would stop a file written by the program itself.
    const int rc = Shell("set -o pipefail; bash -c " +
                         Quote("trap '' XFSZ; ulimit -f 0; exec " + Program() + " --headless --frames 90 --data-dir " +
                               Quote(data_.string()) + " 2>&1") +
                         " | cat >" + Quote(both.string()));
    const std::string text = flowtest::ReadAll(both);
    EXPECT_EQ(rc, 0) << text;
    EXPECT_EQ(text.find("terminate"), std::string::npos) << text;
    EXPECT_NE(text.find("Storage: save of curr_level_sets failed"), std::string::npos) << text;
    std::string result;
    for (const auto& l : Lines(text))
        if (l.rfind("{\"frames\"", 0) == 0) result = l;
    ASSERT_FALSE(result.empty()) << text;
    EXPECT_GE(Json::parse(result)["frames"].get<int>(), 90);
    bool reported = false;
    for (const auto& s : SentRecords())
        if (s.beacon["event"] == "storage.failed") reported = true;
    EXPECT_TRUE(reported);
}

// Three runs killed 1.5 s in, then a whole one: one install, one first open, and no record or
// transmit number used twice.
TEST_F(HeadlessStorageTest, RunsKilledEarlyKeepTheirInstallAndNumbers) {
    for (int i = 0; i < 3; ++i)
        (void)Shell("exec 2>/dev/null; timeout -s KILL 1.5 " + Program() + " --headless --data-dir " + Quote(data_.string()) +
                    " >/dev/null 2>&1");
    Run("--frames 60");
    const auto sent = SentRecords();
    ASSERT_FALSE(sent.empty());
    std::set<std::string> installs;
    std::set<int> runs;
    std::map<int, int> recordUses;
    std::set<int64_t> transmits;
    std::map<int64_t, std::string> transmitOfRun;
    int firstOpens = 0;
    for (const auto& s : sent) {
        installs.insert(s.common["install_id"].get<std::string>());
        runs.insert(s.common["run_num"].get<int>());
        ++recordUses[s.beacon["record_num"].get<int>()];
        if (s.beacon["event"] == "app.first_open") ++firstOpens;
    }
    for (const auto& r : server_.RequestsTo("/p1")) {
        if (r.method != "POST") continue;
        const int64_t n = Json::parse(r.body)["beacons"][0]["transmit_num"].get<int64_t>();
        EXPECT_TRUE(transmits.insert(n).second) << "transmit number " << n << " sent twice";
    }
    EXPECT_EQ(installs.size(), 1u);
    EXPECT_EQ(firstOpens, 1);
    EXPECT_GE(runs.size(), 2u);
    for (const auto& [num, uses] : recordUses) EXPECT_EQ(uses, 1) << "record number " << num;
}

TEST_F(HeadlessStorageTest, TempFilesOfKilledWritesAreRemovedAtStart) {
    fs::create_directories(data_);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const fs::path stale = data_ / (".curr_level_sets.json.tmp." + std::to_string(child) + ".0");
    std::ofstream(stale) << "{\"half";
    Run("--frames 5");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(data_ / "curr_level_sets.json"));
}

} // namespace

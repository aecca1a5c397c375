// LevelMapStartupTest.cpp: a headless run makes and loads the level map at start-up, so the
// shipped map of the configured name is saved in the data folder and taken again by later runs.
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

fs::path RepoAssets() {
    const char* a = std::getenv("SOLVANE_ASSETS");
    return a && *a ? fs::path(a) : fs::path(SOLVANE_SOURCE_DIR) / "assets";
}

std::string ReadAll(const fs::path& p) {
    std::stringstream ss;
    ss << std::ifstream(p).rdbuf();
    return ss.str();
}

class LevelMapStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shipped resources, and an identity whose hosts are the loopback server.
        assets_ = dir_.Path() / "assets";
        fs::create_directories(assets_);
        fs::create_directory_symlink(fs::absolute(RepoAssets() / "resources"), assets_ / "resources");
        Json identity = Json::parse(std::ifstream(RepoAssets() / "identity.json"));
        for (auto it = identity["hosts"].begin(); it != identity["hosts"].end(); ++it) it.value() = server_.BaseUrl();
        std::ofstream(assets_ / "identity.json") << identity.dump(2);
        server_.Route("/", {200, R"({"cc":"US"})"});
        server_.Route("/solvane/config.android.json", {403, ""}); // no remote settings
        server_.SetDefault({200, "{}"});
    }
    // Runs `solvane --headless --frames 10`.
    void Run() {
        const fs::path err = dir_.Path() / "err.txt";
        std::string cmd = "SOLVANE_ASSETS='" + assets_.string() + "' '" + std::string(SOLVANE_BINARY) +
                          "' --headless --frames 10 --data-dir '" + data_.string() + "' > /dev/null 2>'" + err.string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    testsupport::TempDir dir_;
    testsupport::LoopbackServer server_;
    fs::path assets_;
    fs::path data_ = dir_.Path() / "data";
};

} // namespace

TEST_F(LevelMapStartupTest, StartUpLoadsTheConfiguredMapAndLaterRunsTakeTheSavedOne) {
    const Json config = Json::parse(std::ifstream(RepoAssets() / "resources" / "config.android"));
    const Json shipped = Json::parse(std::ifstream(RepoAssets() / "resources" / "level_sets.android"));
    const std::string name = config["level_map"].get<std::string>();
    ASSERT_TRUE(shipped.contains(name));

    Run();
    const fs::path saved = data_ / "curr_level_sets.json";
    ASSERT_TRUE(fs::exists(saved));
    Json map = Json::parse(ReadAll(saved));
    EXPECT_EQ(map["level_map_name"], name);
    ASSERT_EQ(map["sets"].size(), shipped[name]["sets"].size());
    EXPECT_EQ(map["sets"][0]["levels"][0]["name"], shipped[name]["sets"][0]["levels"][0]);

    // A slot fixed in the saved map stays: the next run takes the saved map, not the shipped one.
    map["sets"][0]["levels"][0]["name"] = "kept_by_save";
    map["sets"][0]["levels"][0]["collapsed"] = true;
    std::ofstream(saved) << map.dump();
    Run();
    map = Json::parse(ReadAll(saved));
    EXPECT_EQ(map["sets"][0]["levels"][0]["name"], "kept_by_save");
}

// LevelMapStartupTest.cpp: a headless run makes and loads the level map at start-up, so the
// shipped map of the configured name is saved in the data folder and taken again by later runs.
#include "HeadlessRunFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using flowtest::Json;
using flowtest::ReadAll;
using flowtest::RepoAssets;
namespace fs = std::filesystem;

class LevelMapStartupTest : public flowtest::HeadlessRunFixture {
protected:
    // Runs `solvane --headless --frames 10`.
    void Run() { flowtest::HeadlessRunFixture::Run("--frames 10"); }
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

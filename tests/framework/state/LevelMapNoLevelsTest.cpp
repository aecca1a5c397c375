// LevelMapNoLevelsTest.cpp: a map without levels (no sets, or only empty ones), saved or
// shipped, is refused like an unreadable one: the shipped map follows, then the first shipped map,
// and the active level is always a real slot.
#include "framework/state/InfraState.h"
#include "framework/state/LevelMapManager.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"
#include "tests/framework/state/ConfigTestSupport.h"
#include "tests/framework/state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Zantic::Zanlib;
using ojson = nlohmann::ordered_json;

namespace {

class LevelMapNoLevelsTest : public statetest::PrefsFixture {
protected:
    void SetUp() override {
        PrefsFixture::SetUp();
        StorageUtils::SetDataPath(dir_ / "data");
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::create_directories(dir_ / "res");
        TextResources::SetRoot(dir_ / "res");
        TextResources::SetPlatform("android");
        infra_ = std::make_unique<InfraState>();
    }
    void TearDown() override {
        infra_.reset();
        PrefsFixture::TearDown();
    }
    void Ship(const ojson& doc) { std::ofstream(dir_ / "res" / "level_sets.android") << doc.dump(); }
    void Save(const std::string& text) { std::ofstream(dir_ / "data" / "curr_level_sets.json") << text; }
    configtest::EventRecorder events_;
    std::unique_ptr<InfraState> infra_;
};

const ojson kShipped = {{"first", {{"sets", {{{"levels", {"f1", "f2"}}}}}}},
                        {"flat_cool", {{"sets", {{{"name", "A"}, {"levels", {"a1", "a2", "a3"}}}}}}}};

} // namespace

// The saved file that crashed every start: {"level_map_name":"flat_cool","sets":[]}.
TEST_F(LevelMapNoLevelsTest, SavedMapsWithoutLevelsGiveWayToTheShippedMap) {
    const std::string cases[] = {
        R"({"level_map_name":"flat_cool","sets":[]})",
        R"({"level_map_name":"flat_cool","sets":[{"level_map_name":"A","levels":[]}]})",
    };
    for (const std::string& saved : cases) {
        SCOPED_TRACE(saved);
        Save(saved);
        Ship(kShipped);
        LevelMapManager m;
        m.AwakeInit(std::string("flat_cool"));
        EXPECT_EQ(m.LevelMapName(), "flat_cool");
        EXPECT_EQ(m.TotalNumLevels(), 3);
        EXPECT_EQ(m.PeekActiveLevelName(), std::nullopt);  // slot 0: nothing played yet
        infra_->ActiveLevelSetLevelNum = 1;
        EXPECT_EQ(m.PeekActiveLevelName(), "a1");
        EXPECT_TRUE(events_.Has("live_levels.saved_unreadable"));
        // The shipped map replaced the bad file on disk.
        EXPECT_EQ(nlohmann::json::parse(configtest::ReadFile(dir_ / "data" / "curr_level_sets.json"))["sets"].size(), 1u);
        infra_->ActiveLevelSetLevelNum = 0;
    }
}

TEST_F(LevelMapNoLevelsTest, ShippedMapsWithoutLevelsFallBackToTheFirstAndThenToAnEmptySet) {
    struct Case {
        const char* name;
        ojson shipped;
        std::string mapName;  // the map in use afterwards, as saved ("" when nothing is saved)
        int levels;
    };
    const Case cases[] = {
        {"named map without sets", {{"first", kShipped["first"]}, {"flat_cool", {{"sets", ojson::array()}}}}, "first", 2},
        {"named map with an empty set", {{"first", kShipped["first"]}, {"flat_cool", {{"sets", {{{"levels", ojson::array()}}}}}}},
         "first", 2},
        {"named map missing", {{"first", kShipped["first"]}}, "first", 2},
        {"no map has levels", {{"first", {{"sets", ojson::array()}}}}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir_ / "data" / "curr_level_sets.json");
        Ship(c.shipped);
        LevelMapManager m;
        m.AwakeInit(std::string("flat_cool"));
        const auto saved = dir_ / "data" / "curr_level_sets.json";
        if (c.mapName.empty()) {
            EXPECT_FALSE(std::filesystem::exists(saved)) << "the stand-in map is not saved";
        } else {
            EXPECT_EQ(nlohmann::json::parse(configtest::ReadFile(saved))["level_map_name"], c.mapName);
        }
        EXPECT_EQ(m.TotalNumLevels(), c.levels);
        EXPECT_GE(m.NumLevelSets(), 1);
        EXPECT_EQ(infra_->ActiveLevelSetNum.Value(), 1);
        EXPECT_TRUE(events_.Has("live_levels.not_found"));
        (void)m.GetLevelData();  // the facts every level event carries
    }
}

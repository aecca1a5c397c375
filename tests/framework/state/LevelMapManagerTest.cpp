// LevelMapManagerTest.cpp: load paths (saved, legacy, resource, fallback), flat numbers,
// collapse with its save, and a stored active level outside the map.
#include "framework/state/InfraState.h"
#include "framework/state/LevelMapManager.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"
#include "tests/framework/state/ConfigTestSupport.h"
#include "tests/framework/state/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace Zantic::Zanlib;

namespace {

// Each test drives a real LevelMapManager over two temporary folders: `res` holds the shipped maps
// and `data` holds what the manager saves. The fixture sets both paths and creates InfraState
// first; a test then plants any saved files, builds a manager and calls AwakeInit with a map name.
// The manager gets no reference to `infra_`, yet both work on the same active set and level, so
// the tests write through one and read through the other. Sets and levels are numbered from 1.
class LevelMapManagerTest : public statetest::PrefsFixture {
protected:
    void SetUp() override {
        PrefsFixture::SetUp();
        StorageUtils::SetDataPath(dir_ / "data");
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::create_directories(dir_ / "res");
        TextResources::SetRoot(dir_ / "res");
        TextResources::SetPlatform("android");
        nlohmann::ordered_json a = nlohmann::ordered_json::array(), b = nlohmann::ordered_json::array();
        for (int i = 1; i <= 10; ++i) a.push_back("a" + std::to_string(i));
        for (int i = 1; i <= 15; ++i) b.push_back("b" + std::to_string(i));
        // Index 4 is level 5 of set B. Its text offers two names, "x" and "y", so collapsing that
        // slot has to settle on one of them.
        b[4] = "x | y";
        // "first" has one unnamed set of two levels, so a total of 2 instead of 25 shows that this
        // map is in use.
        nlohmann::ordered_json doc = {{"first", {{"sets", {{{"levels", {"f1", "f2"}}}}}}},
                                      {"two", {{"sets", {{{"name", "A"}, {"levels", a}}, {{"name", "B"}, {"subtitle", "s"}, {"levels", b}}}}}}};
        std::ofstream(dir_ / "res" / "level_sets.android") << doc.dump();
        infra_ = std::make_unique<InfraState>();
    }
    void TearDown() override {
        infra_.reset();
        PrefsFixture::TearDown();
    }
    std::string Saved() { return configtest::ReadFile(dir_ / "data" / "curr_level_sets.json"); }
    configtest::EventRecorder events_;
    std::unique_ptr<InfraState> infra_;
};

} // namespace

TEST_F(LevelMapManagerTest, ResourceMapGivesCountsFlatNumbersAndCollapseSaves) {
    LevelMapManager m;
    m.AwakeInit(std::string("two")); // "MAB_" names (full bandit mode) are covered by the bandit's tests
    EXPECT_EQ(m.LevelMapName(), "two");
    EXPECT_EQ(m.mab_mode, MABMode::None);
    EXPECT_EQ(m.TotalNumLevels(), 25);
    EXPECT_EQ(m.NumLevelSets(), 2);
    EXPECT_TRUE(m.HasLevelSets());
    // Set A's 10 levels come before set B, so level 3 of set 2 is 10 + 3 = 13.
    EXPECT_EQ(m.GetFlatLevelNum(3, 2), 13);
    EXPECT_EQ(m.TryGetLevelSetByNum(2)->Name, "B");
    // Valid set numbers are 1 and 2 here. The numbers on either side give an empty result, not an
    // exception.
    EXPECT_FALSE(m.TryGetLevelSetByNum(0));
    EXPECT_FALSE(m.TryGetLevelSetByNum(3));
    auto setA = *m.TryGetLevelSetByNum(1);
    EXPECT_FALSE(m.PeekLevelNameBy1BasedLevelNum(0, setA));
    // Set A ends at level 10, so 11 is the first number past it.
    EXPECT_FALSE(m.GetAndCollapseLevelNameBy1BasedLevelNum(11, setA));
    EXPECT_EQ(m.GetAndCollapseLevelNameBy1BasedLevelNum(2, setA), "a2");
    EXPECT_NE(Saved().find("\"collapsed\":true"), std::string::npos);
    // Slot 5 of set B has not been collapsed yet, so both of its names are still listed.
    EXPECT_TRUE(m.GetAllLevelNames().count("x"));
    EXPECT_TRUE(m.GetAllLevelNames().count("y"));
    // A name that is only one alternative of an open slot has no level number yet, which is
    // reported as -1.
    EXPECT_EQ(m.Get1BasedLevelNumByLevelName("x").first, -1);
    auto setB = *m.TryGetLevelSetByNum(2);
    auto alt = m.GetAndCollapseLevelNameBy1BasedLevelNum(5, setB);
    // The choice is not fixed by a seed, so either name is right.
    EXPECT_TRUE(alt == "x" || alt == "y");
    infra_->ActiveLevelSetNum = 2;
    infra_->ActiveLevelSetLevelNum = 3;
    EXPECT_EQ(infra_->ActiveLevelNumFlat.Value(), 13);
    EXPECT_EQ(m.PeekActiveLevelName(), "b3");
}

TEST_F(LevelMapManagerTest, SavedMapIsTakenOverTheResourceAndCollapsedSlotsStay) {
    {
        // This manager goes out of scope before the next one starts, so the choice can reach the
        // second one only through the saved file.
        LevelMapManager m;
        m.AwakeInit(std::string("two"));
        m.GetAndCollapseLevelNameBy1BasedLevelNum(5, *m.TryGetLevelSetByNum(2));
    }
    // JSON indexes count from 0: sets[1].levels[4] is level 5 of set 2.
    std::string chosen = nlohmann::json::parse(Saved())["sets"][1]["levels"][4]["name"];
    LevelMapManager again;
    again.AwakeInit(std::string("two"));
    EXPECT_EQ(again.PeekLevelNameBy1BasedLevelNum(5, *again.TryGetLevelSetByNum(2)), chosen);
    // AwakeInit may run once per manager.
    EXPECT_THROW(again.AwakeInit(std::string("two")), std::logic_error);
}

TEST_F(LevelMapManagerTest, LegacyFileIsConvertedAndKept) {
    std::ofstream(dir_ / "data" / "curr_levels.json")
        << R"({"level_map_name":"two","levels":[{"name":"L1","collapsed":true},{"name":"L2"}]})";
    LevelMapManager m;
    m.AwakeInit(std::string("two"));
    // The old file lists two levels under the name "two", while the resource has 25, so 2 proves
    // that the old file was read.
    EXPECT_EQ(m.TotalNumLevels(), 2);
    EXPECT_EQ(m.PeekLevelNameBy1BasedLevelNum(1, *m.TryGetLevelSetByNum(1)), "L1");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "curr_levels.json"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "curr_level_sets.json"));
}

TEST_F(LevelMapManagerTest, MissingMapFallsBackToTheFirstUnderItsOwnNameAndTornSaveReadsAsAbsent) {
    // The text stops inside a key and cannot be parsed.
    std::ofstream(dir_ / "data" / "curr_level_sets.json") << "{\"level_map_name\":\"two\",\"se";
    LevelMapManager m;
    m.AwakeInit(std::string("nope"));
    EXPECT_TRUE(events_.Has("live_levels.no_resources"));
    EXPECT_TRUE(events_.Has("live_levels.not_found"));
    EXPECT_EQ(m.TotalNumLevels(), 2);
    EXPECT_EQ(nlohmann::json::parse(Saved())["level_map_name"], "first");
}

TEST_F(LevelMapManagerTest, StoredActiveLevelOutsideTheMapIsClamped) {
    // Both numbers are stored before the manager exists, so AwakeInit meets them as leftovers. Set
    // 7 becomes 2, level 40 becomes 15, and the flat number follows as 10 + 15 = 25.
    infra_->ActiveLevelSetNum = 7;
    infra_->ActiveLevelSetLevelNum = 40;
    LevelMapManager m;
    m.AwakeInit(std::string("two"));
    EXPECT_EQ(infra_->ActiveLevelSetNum.Value(), 2);
    EXPECT_EQ(infra_->ActiveLevelSetLevelNum.Value(), 15);
    EXPECT_EQ(infra_->ActiveLevelNumFlat.Value(), 25);
    EXPECT_TRUE(events_.Has("live_levels.active_out_of_range"));
}

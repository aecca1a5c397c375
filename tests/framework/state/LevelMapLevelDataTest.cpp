// LevelMapLevelDataTest.cpp: the active level's facts: numbers from the framework state, the
// peeked name, the names up to the active slot, the slot's meta record and the empty forms.
#include "framework/state/InfraState.h"
#include "framework/state/LevelMapManager.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"
#include "tests/framework/state/ConfigTestSupport.h"
#include "tests/framework/state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Zantic::Zanlib;
using Json = nlohmann::ordered_json;

namespace {

// Shipped maps: "two" has sets A (a1..a10) and B (b1..b15); "bare" has one set without slots.
class LevelMapLevelDataTest : public statetest::PrefsFixture {
protected:
    void SetUp() override {
        PrefsFixture::SetUp();
        StorageUtils::SetDataPath(dir_ / "data");
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::create_directories(dir_ / "res");
        TextResources::SetRoot(dir_ / "res");
        TextResources::SetPlatform("android");
        Json a = Json::array(), b = Json::array();
        for (int i = 1; i <= 10; ++i) a.push_back("a" + std::to_string(i));
        for (int i = 1; i <= 15; ++i) b.push_back("b" + std::to_string(i));
        Json doc = {{"two", {{"sets", {{{"name", "A"}, {"levels", a}}, {{"name", "B"}, {"levels", b}}}}}},
                    {"bare", {{"sets", {{{"name", "E"}, {"levels", Json::array()}}}}}}};
        std::ofstream(dir_ / "res" / "level_sets.android") << doc.dump();
        infra_ = std::make_unique<InfraState>();
    }
    void TearDown() override {
        infra_.reset();
        PrefsFixture::TearDown();
    }
    configtest::EventRecorder events_;
    std::unique_ptr<InfraState> infra_;
};

} // namespace

TEST_F(LevelMapLevelDataTest, FactsFollowTheActiveSlotAndAreBuiltAfreshOnEveryRequest) {
    infra_->WinLevelCount = 4;
    infra_->SkipLevelCount = 1;
    LevelMapManager m;
    m.AwakeInit(std::string("two"));
    infra_->ActiveLevelSetNum = 2;
    infra_->ActiveLevelSetLevelNum = 3;

    LevelData d = m.GetLevelData();
    EXPECT_EQ(d.LevelNumFlat, 13);
    EXPECT_EQ(d.LevelSetNum, 2);
    EXPECT_EQ(d.LevelSetLevelNum, 3);
    EXPECT_EQ(d.LevelName, "b3");
    EXPECT_EQ(d.AllLevels, "b1|b2|b3");
    EXPECT_EQ(d.MaxLevels, 25);
    EXPECT_EQ(d.WinCount, 4);
    EXPECT_EQ(d.SkipCount, 1);
    EXPECT_EQ(d.Meta.dump(), R"({"type":null,"desc":null,"ver":0})");

    infra_->ActiveLevelSetNum = 1;
    infra_->ActiveLevelSetLevelNum = 1;
    infra_->WinLevelCount = 5;
    d = m.GetLevelData();
    EXPECT_EQ(d.LevelNumFlat, 1);
    EXPECT_EQ(d.LevelName, "a1");
    EXPECT_EQ(d.AllLevels, "a1");
    EXPECT_EQ(d.WinCount, 5);
}

TEST_F(LevelMapLevelDataTest, ReadingTheFactsFixesNoSlot) {
    LevelMapManager m;
    m.AwakeInit(std::string("two"));
    infra_->ActiveLevelSetLevelNum = 2;
    const std::string before = configtest::ReadFile(dir_ / "data" / "curr_level_sets.json");
    EXPECT_EQ(m.GetLevelData().LevelName, "a2");
    EXPECT_EQ(configtest::ReadFile(dir_ / "data" / "curr_level_sets.json"), before);
    EXPECT_EQ(before.find("\"collapsed\":true"), std::string::npos);
}

TEST_F(LevelMapLevelDataTest, MetaIsTheActiveSlotsOwnRecord) {
    // A saved map whose slots the bandit placed: meta carries their type, desc and ver.
    std::ofstream(dir_ / "data" / "curr_level_sets.json")
        << R"({"level_map_name":"two","sets":[{"level_map_name":"A","levels":[)"
           R"({"name":"p1","ver":0,"type":"MAB","desc":"mab_chosen","collapsed":true},)"
           R"({"name":"p2","ver":3,"type":null,"desc":"kept","collapsed":false}]}]})";
    LevelMapManager m;
    m.AwakeInit(std::string("two"));
    struct Case { int slot; const char* meta; const char* all; };
    for (const Case& c : {Case{1, R"({"type":"MAB","desc":"mab_chosen","ver":0})", "p1"},
                          Case{2, R"({"type":null,"desc":"kept","ver":3})", "p1|p2"}}) {
        infra_->ActiveLevelSetLevelNum = c.slot;
        LevelData d = m.GetLevelData();
        EXPECT_EQ(d.Meta.dump(), c.meta) << c.slot;
        EXPECT_EQ(d.AllLevels, c.all) << c.slot;
        EXPECT_EQ(d.MaxLevels, 2);
    }
}

TEST_F(LevelMapLevelDataTest, SlotZeroGivesNoNamesAndTheInvalidLevelRecord) {
    LevelMapManager m;
    m.AwakeInit(std::string("two"));
    ASSERT_EQ(infra_->ActiveLevelSetLevelNum.Value(), 0);
    LevelData d = m.GetLevelData();
    EXPECT_EQ(d.LevelSetNum, 1); // the load starts the first set
    EXPECT_EQ(d.LevelSetLevelNum, 0);
    EXPECT_FALSE(d.LevelName);
    EXPECT_FALSE(d.AllLevels);
    EXPECT_EQ(d.MaxLevels, 25);
    EXPECT_EQ(d.Meta.dump(), R"({"err":"invalid level num"})");
}

TEST_F(LevelMapLevelDataTest, MapWithoutSlotsGivesNoNames) {
    // A shipped map without slots is refused for the first shipped map; when that has none either,
    // the run gets one empty set.
    std::ofstream(dir_ / "res" / "level_sets.android") << R"({"bare":{"sets":[{"name":"E","levels":[]}]}})";
    LevelMapManager m;
    m.AwakeInit(std::string("bare"));
    infra_->ActiveLevelSetLevelNum = 1; // clamped to the empty set's 0
    LevelData d = m.GetLevelData();
    EXPECT_EQ(d.MaxLevels, 0);
    EXPECT_FALSE(d.LevelName);
    EXPECT_FALSE(d.AllLevels);
    EXPECT_EQ(d.Meta.dump(), R"({"err":"invalid level num"})");
}

TEST_F(LevelMapLevelDataTest, NoLoadedMapGivesNullMeta) {
    infra_->ActiveLevelSetNum = 2;
    infra_->ActiveLevelSetLevelNum = 3;
    infra_->ActiveLevelNumFlat = 13;
    LevelMapManager m; // constructed, not loaded
    LevelData d = m.GetLevelData();
    EXPECT_EQ(d.LevelNumFlat, 13);
    EXPECT_EQ(d.LevelSetLevelNum, 3);
    EXPECT_FALSE(d.LevelName);
    EXPECT_FALSE(d.AllLevels);
    EXPECT_EQ(d.MaxLevels, 0);
    EXPECT_TRUE(d.Meta.is_null());
}

TEST_F(LevelMapLevelDataTest, AGoneMapLeavesNoHandlerOnTheFrameworkState) {
    {
        LevelMapManager m;
        m.AwakeInit(std::string("two"));
    }
    // With the map's handlers still subscribed, this change would run them on a freed map.
    infra_->ActiveLevelSetNum = 2;
    infra_->ActiveLevelSetLevelNum = 4;
    EXPECT_EQ(infra_->ActiveLevelSetNum.OnChangeNoParams.Count(), 0u);
    EXPECT_EQ(infra_->ActiveLevelSetLevelNum.OnChangeNoParams.Count(), 0u);
}

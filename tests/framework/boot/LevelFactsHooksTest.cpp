// LevelFactsHooksTest.cpp: the standard hooks read the level map: a level event carries the
// active level's facts in the level block's order (all null while there is no level map), the
// record's meta names the active level, and the touch trail's names come by flat number.
#include "framework/boot/GameCentral.h"
#include "framework/boot/StandardServices.h"
#include "framework/state/LevelMapManager.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"
#include "tests/framework/analytics/AnalyticsTestSupport.h"

#include <filesystem>
#include <fstream>

using namespace Zantic::Zanlib;
using analyticstest::Json;

namespace {

// Builds a small level file in the fixture's temporary directory and installs the standard hooks
// over it. The map itself is not created in SetUp, so a test can also look at the hooks without
// one.
class LevelFactsHooksTest : public analyticstest::TelemetryFixture {
protected:
    void SetUp() override {
        TelemetryFixture::SetUp();
        StorageUtils::SetDataPath(dir_ / "data");
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::create_directories(dir_ / "res");
        TextResources::SetRoot(dir_ / "res");
        TextResources::SetPlatform("android");
        Json a = Json::array(), b = Json::array();
        // The sets differ in size and prefix, so a wrong offset or a wrong set shows in the name.
        // With 10 levels in A and 15 in B, flat number 13 is the third of B, "b3", and the total
        // is 25.
        for (int i = 1; i <= 10; ++i) a.push_back("a" + std::to_string(i));
        for (int i = 1; i <= 15; ++i) b.push_back("b" + std::to_string(i));
        Json doc = {{"two", {{"sets", {{{"name", "A"}, {"levels", a}}, {{"name", "B"}, {"levels", b}}}}}}};
        // The file's extension matches the platform set above. The temporary stream closes at the
        // end of this statement, so the text is on disk before a map is loaded.
        std::ofstream(dir_ / "res" / "level_sets.android") << doc.dump();

        // The standard hooks, sending to the loopback endpoint under the fixture's identity.
        AnalyticsHooks fixture = *AnalyticsHooks::Current();
        InstallStandardHooks();
        AnalyticsHooks h = *AnalyticsHooks::Current();
        h.loggingHost = fixture.loggingHost;
        h.appIdentity = fixture.appIdentity;
        h.configValue = fixture.configValue;
        AnalyticsHooks::Install(h);
        DebugXHooks dh;
        dh.countryCode = [] { return std::optional<std::string>("US"); }; // debug log inactive
        // Comes after InstallStandardHooks, which installs debug-log hooks of its own that would
        // replace these.
        DebugX::SetHooks(dh);
    }
    void TearDown() override {
        // Instance is a plain pointer to the object map_ owns, so it is cleared before that object
        // is freed.
        LevelMapManager::Instance = nullptr;
        map_.reset();
        GameCentral::SetHooks(GameCentralHooks{});
        TelemetryFixture::TearDown();
    }
    // The level map as the level loader makes it: constructed, published, loaded at once.
    void CreateMap() {
        map_ = std::make_unique<LevelMapManager>();
        LevelMapManager::Instance = map_.get();
        // The name must match the top-level key of the document written in SetUp.
        map_->AwakeInit(std::string("two"));
    }
    // The last record received with this event name.
    Json RecordOf(const std::string& event) {
        Settle();
        Json found;
        for (const auto& p : Posts())
            for (const auto& b : p["beacons"])
                if (b["event"] == event) found = b;
        // Stays null when no such record arrived, which the tests assert before reading fields.
        return found;
    }
    std::unique_ptr<LevelMapManager> map_;
};

} // namespace

TEST_F(LevelFactsHooksTest, LevelEventCarriesTheActiveLevelsFactsInBlockOrder) {
    CreateMap();
    // Both numbers count from 1: set 2 is B and its level 3 is b3, which gives the flat number 10
    // + 3 = 13 expected below.
    infra_->ActiveLevelSetNum = 2;
    infra_->ActiveLevelSetLevelNum = 3;
    infra_->WinLevelCount = 4;
    infra_->SkipLevelCount = 1;
    infra_->PlayNum = 7;
    // This fixture does not start the sender; a delay of 0 lets each event go out at once.
    BeaconSender::Activate(0);
    ZanticAnalytics::Level_Start();
    Json record = RecordOf("level.start");
    ASSERT_FALSE(record.is_null());
    // The data travels as a string, and comparing its text checks the key order along with the
    // values. The all_levels entry lists the active set up to the active level, not all 15 names.
    EXPECT_EQ(record["data"].get<std::string>(),
              R"({"level_num":13,"level_set_num":2,"level_set_level_num":3,"level_name":"b3","max_levels":25,)"
              R"("win_count":4,"skip_count":1,"play_num":7,"duration":null,)"
              R"("meta":{"type":null,"desc":null,"ver":0},"all_levels":"b1|b2|b3"})");
    EXPECT_EQ(record["meta"].dump(), R"({"level_num":13,"level_name":"b3","play_num":7})");
    // Reading the facts fixed no slot.
    EXPECT_FALSE(map_->CurrLevels()->sets[1].levels[2].collapsed);
}

TEST_F(LevelFactsHooksTest, WithoutTheLevelMapEveryFactIsNull) {
    infra_->ActiveLevelSetNum = 2;
    infra_->ActiveLevelSetLevelNum = 3;
    // Set by hand because there is no map to derive it from. The record's meta still carries this
    // stored 13, while the level block reports null for it and the name is left out of the meta.
    infra_->ActiveLevelNumFlat = 13;
    infra_->PlayNum = 7;
    BeaconSender::Activate(0);
    ZanticAnalytics::Level_Start();
    Json record = RecordOf("level.start");
    ASSERT_FALSE(record.is_null());
    EXPECT_EQ(record["data"].get<std::string>(),
              R"({"level_num":null,"level_set_num":null,"level_set_level_num":null,"level_name":null,)"
              R"("max_levels":null,"win_count":null,"skip_count":null,"play_num":7,"duration":null,)"
              R"("meta":null,"all_levels":null})");
    EXPECT_EQ(record["meta"].dump(), R"({"level_num":13,"play_num":7})");
    EXPECT_FALSE(AnalyticsHooks::Current()->levelNameByFlatNum(1));
}

TEST_F(LevelFactsHooksTest, NameByFlatNumberWalksTheSetsInMapOrder) {
    CreateMap();
    auto byFlat = AnalyticsHooks::Current()->levelNameByFlatNum;
    struct Case { int32_t flat; std::optional<std::string> name; };
    // Covers both sides of each boundary: 10 ends set A, 11 starts B, 25 is the last level and 26
    // lies past it. Zero and negative numbers give no name.
    for (const Case& c : {Case{1, "a1"}, Case{10, "a10"}, Case{11, "b1"}, Case{13, "b3"}, Case{25, "b15"},
                          Case{26, std::nullopt}, Case{0, std::nullopt}, Case{-4, std::nullopt}})
        EXPECT_EQ(byFlat(c.flat), c.name) << c.flat;
    // A lookup by number must only read: no slot in either set may be fixed by it.
    for (const auto& set : map_->CurrLevels()->sets)
        for (const auto& slot : set.levels) EXPECT_FALSE(slot.collapsed) << slot.name;
}

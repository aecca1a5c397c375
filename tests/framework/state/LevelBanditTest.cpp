// LevelBanditTest.cpp: the level bandit inside the level map: default slots, Thompson placement
// with a fixed seed, scope, lookahead, the swap, alternatives, and its data files fetched from
// the loopback server (stored, 403, garbage, partial files, a refused goal).
#include "framework/base/AsyncUtils.h"
#include "framework/state/InfraState.h"
#include "framework/state/LevelBandit.h"
#include "framework/state/LevelMapManager.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"
#include "tests/framework/base/BaseTestSupport.h"
#include "tests/framework/state/ConfigTestSupport.h"
#include "tests/framework/state/StateTestSupport.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Zantic::Zanlib;
using ojson = nlohmann::ordered_json;

namespace {

// Runs the level bandit through LevelMapManager: a test sets keys, routes and stored files, calls
// Load, then collapses slots by their 1-based number and reads the name, type and desc left in
// them. Load takes a copy of the keys and waits for both data fetches, so the preparation has to
// come first. A desc of "default" marks a slot kept as shipped, while type "MAB" marks a bandit
// choice whose desc tells which data it used. Draws are random, so tests that name a winner give
// it lopsided counts such as 5000 to 0.
const char* kLevels = "/solvane/mab/goal1/data_levels.json";
const char* kVariants = "/solvane/mab/goal1/data_variants.json";

// Three shipped maps serve all tests: "two" has sets A (a1..a10) and B (b1..b4), "dup" has X in
// both slot 2 and slot 5, and "vars" offers x or y in slot 2.
class LevelBanditTest : public statetest::PrefsFixture {
protected:
    void SetUp() override {
        PrefsFixture::SetUp();
        engine::Scheduler::Main().Reset();
        AsyncUtils::InitOnMainThread();
        StorageUtils::SetDataPath(dir_ / "data");
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::create_directories(dir_ / "res");
        TextResources::SetRoot(dir_ / "res");
        // The platform name is the ending of the level set file written below, so the two must
        // agree.
        TextResources::SetPlatform("android");
        ojson a = ojson::array(), b = ojson::array();
        for (int i = 1; i <= 10; ++i) a.push_back("a" + std::to_string(i));
        for (int i = 1; i <= 4; ++i) b.push_back("b" + std::to_string(i));
        ojson doc = {{"two", {{"sets", {{{"name", "A"}, {"levels", a}}, {{"name", "B"}, {"levels", b}}}}}},
                     {"dup", {{"sets", {{{"levels", {"a", "X", "b", "c", "X"}}}}}}},
                     {"vars", {{"sets", {{{"levels", {"p", "x | y", "q"}}}}}}}};
        std::ofstream(dir_ / "res" / "level_sets.android") << doc.dump();
        infra_ = std::make_unique<InfraState>();
        // These values make up the two path constants above: the system name gives /solvane and
        // the goal gives /goal1. Changing one here without the other leaves the routes unmatched.
        keys_.mab_goal = "goal1";
        keys_.dataHost = server_.BaseUrl();
        keys_.systemName = "solvane";
        // Without a route of its own, a test runs as if no data files had been published.
        server_.Route(kLevels, {403, ""});
        server_.Route(kVariants, {403, ""});
        // The generator is shared by the whole process, so seeding it here keeps a test's draws
        // independent of which tests ran before.
        Mab::Seed(11);
    }
    void TearDown() override {
        // The state keeps its values in the prefs store, so it goes before the base fixture's own
        // teardown.
        infra_.reset();
        PrefsFixture::TearDown();
    }
    // Loads `map` with the keys and waits for both fetches.
    std::unique_ptr<LevelMapManager> Load(const std::string& map) {
        auto m = std::make_unique<LevelMapManager>();
        // The manager gets a copy, so later edits of keys_ do not reach it. The keys must be in
        // place before AwakeInit, since the fetches are waited for right after it.
        m->banditKeys = std::make_shared<LevelBanditKeys>(keys_);
        m->AwakeInit(map);
        if (m->Bandit()) {
            // Pump reports that a fetch ended, not that it worked, so tests with failing files can
            // use Load too.
            for (const auto& f : m->Bandit()->Fetches()) EXPECT_TRUE(basetest::Pump(f));
        }
        return m;
    }
    // Reads a slot without collapsing it: set 1, slot 6 is sets[0].levels[5]. Nothing checks the
    // range, and the reference is good only while the manager and its slots stay in place.
    static const SerializedLevelInfo& Slot(const LevelMapManager& m, int set, int n) {
        return m.CurrLevels()->sets[static_cast<size_t>(set - 1)].levels[static_cast<size_t>(n - 1)];
    }
    // The optional is dereferenced unchecked, so num must be a set the loaded map has.
    static LevelSetID Set(const LevelMapManager& m, int num) { return *m.TryGetLevelSetByNum(num); }
    bool DataFile(const std::string& name) { return std::filesystem::exists(dir_ / "data" / (name + ".json")); }

    testsupport::LoopbackServer server_;
    configtest::EventRecorder events_;
    std::unique_ptr<InfraState> infra_;
    LevelBanditKeys keys_;
};

// {"<key>": {name: {alpha, beta}}...}
std::string Tables(const ojson& tables) { return tables.dump(); }
// One level's entry in a table: Counts(9, 0) gives {"alpha": 9, "beta": 0}.
ojson Counts(int alpha, int beta) { return {{"alpha", alpha}, {"beta", beta}}; }

} // namespace

// ---- Default slots ------------------------------------------------------------------------

TEST_F(LevelBanditTest, DefaultCountComesFromTheMapsOwnEntry) {
    // Entries are split by semicolons and looked up by map name, so "two" gets 5 and the entry for
    // "other" is ignored.
    keys_.mab_default_levels = "other=2;two=5";
    // The prefix is removed as often as it occurs, leaving "two", and its presence turns on full
    // mode.
    auto m = Load("MAB_MAB_two");
    EXPECT_EQ(m->LevelMapName(), "two");
    EXPECT_EQ(m->mab_mode, MABMode::Full);
    EXPECT_EQ(m->mab_default_levels, 5);
    // Nothing has been collapsed yet: the load itself marks slots 1 to 5.
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(Slot(*m, 1, n).name, "a" + std::to_string(n));
        EXPECT_EQ(Slot(*m, 1, n).desc, std::optional<std::string>("default")) << n;
    }
    EXPECT_FALSE(Slot(*m, 1, 6).type);
    EXPECT_FALSE(Slot(*m, 2, 2).type); // other sets: when first played
    EXPECT_EQ(m->GetAndCollapseLevelNameBy1BasedLevelNum(2, Set(*m, 2)), "b2");
    EXPECT_EQ(Slot(*m, 2, 2).desc, std::optional<std::string>("default"));
    // Slot 6 is the bandit's; with no data every draw is uniform.
    m->GetAndCollapseLevelNameBy1BasedLevelNum(6, Set(*m, 1));
    EXPECT_EQ(Slot(*m, 1, 6).type, std::optional<std::string>("MAB"));
    EXPECT_EQ(Slot(*m, 1, 6).desc, std::optional<std::string>("mab_not_ready"));
    EXPECT_FALSE(events_.Has("mab.no_default_levels"));
    // 403: the files do not exist; no error.
    EXPECT_FALSE(events_.Has("ex.mab_fetch"));
    // A 403 is final for the load: each file is asked for once, with no retry.
    EXPECT_EQ(server_.RequestsTo(kLevels).size(), 1u);
    EXPECT_EQ(server_.RequestsTo(kVariants).size(), 1u);
}

TEST_F(LevelBanditTest, MapWithoutAnEntryInFullModeReportsAndChoosesFromSlotOne) {
    // An entry that is not a number counts as no entry, so the count is 0 and slot 1 already
    // belongs to the bandit.
    keys_.mab_default_levels = "other=3;two=x";
    auto m = Load("MAB_two");
    auto e = events_.Named("mab.no_default_levels");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].data["err"], "level map two");
    EXPECT_EQ(m->mab_default_levels, 0);
    m->GetAndCollapseLevelNameBy1BasedLevelNum(1, Set(*m, 1));
    EXPECT_EQ(Slot(*m, 1, 1).desc, std::optional<std::string>("mab_not_ready"));
}

TEST_F(LevelBanditTest, DefaultCountBeyondTheFirstSetMarksOnlyThatSet) {
    // Set A has 10 slots, and the 2 left over do not spill into set B at load. Slot 2 of B still
    // becomes a default when played, because its number within its own set is not above 12.
    keys_.mab_default_levels = "two=12";
    auto m = Load("MAB_two");
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(Slot(*m, 1, n).desc, std::optional<std::string>("default")) << n;
    for (int n = 1; n <= 4; ++n) EXPECT_FALSE(Slot(*m, 2, n).type) << n;
    EXPECT_EQ(m->GetAndCollapseLevelNameBy1BasedLevelNum(2, Set(*m, 2)), "b2");
    EXPECT_EQ(Slot(*m, 2, 2).desc, std::optional<std::string>("default"));
}

// ---- Choice -------------------------------------------------------------------------------

TEST_F(LevelBanditTest, StrongCountsWinAlmostAlwaysWithAFixedSeed) {
    // Outer keys are slot numbers. The fetch answers 403, which leaves this stored table in use.
    StorageUtils::SaveStringSync(Tables({{"3", {{"a", Counts(9, 0)}, {"b", Counts(0, 9)}}}}), "MAB_data");
    auto m = Load("MAB_two");
    ASSERT_TRUE(m->Bandit());
    int wins = 0;
    for (int i = 0; i < 400; ++i) {
        // Asking the bandit directly places nothing in the map, so all 400 draws see the same
        // candidates.
        auto [name, method] = m->Bandit()->MAB_ChooseLevel({"b", "a"}, 3, false);
        EXPECT_EQ(method, "mab_data");
        wins += name == "a";
    }
    EXPECT_GT(wins, 380); // 9:0 against 0:9 wins about 99.99% of draws
    // Slot 4 has no table: uniform, and the method says so.
    EXPECT_EQ(m->Bandit()->MAB_ChooseLevel({"a"}, 4, false).second, "mab_not_ready");
    // Slot 3 has a table, but none of the candidates is in it, which is reported differently from
    // having no table.
    EXPECT_EQ(m->Bandit()->MAB_ChooseLevel({"zz"}, 3, false).second, "mab_lvl_no_data");
}

TEST_F(LevelBanditTest, ChoiceFromALaterSlotSwapsTheTwoAndLeavesTheLaterOneOpen) {
    keys_.mab_default_levels = "two=5";
    // Slots 1 to 5 are defaults, so slot 6 chooses among a6 to a10. With a10 winning, slot 6 takes
    // a10 and slot 10 takes a6, so no level is lost or doubled.
    server_.Route(kLevels, {200, Tables({{"6", {{"a10", Counts(5000, 0)}, {"a6", Counts(0, 5000)}}}})});
    auto m = Load("MAB_two");
    EXPECT_TRUE(DataFile("MAB_data"));
    EXPECT_EQ(m->GetAndCollapseLevelNameBy1BasedLevelNum(6, Set(*m, 1)), "a10");
    EXPECT_EQ(Slot(*m, 1, 6).desc, std::optional<std::string>("mab_data"));
    EXPECT_EQ(Slot(*m, 1, 10).name, "a6");
    EXPECT_FALSE(Slot(*m, 1, 10).collapsed);
    EXPECT_FALSE(Slot(*m, 1, 10).type);
    // Placed once: a second collapse returns the stored name.
    EXPECT_EQ(m->GetAndCollapseLevelNameBy1BasedLevelNum(6, Set(*m, 1)), "a10");
}

TEST_F(LevelBanditTest, LookaheadLimitsTheCandidatesToTheFirstOpenSlots) {
    keys_.mab_default_levels = "two=5";
    const std::string data = Tables({{"6", {{"a10", Counts(5000, 0)}}}});
    // With 3, slot 6 sees only slots 6 to 8 and cannot reach a10 in slot 10. With 0 there is no
    // limit.
    for (int lookahead : {3, 0}) {
        // The previous pass left its saved map and bandit data here; loading them would bring back
        // slots that are already placed.
        std::filesystem::remove_all(dir_ / "data");
        std::filesystem::create_directories(dir_ / "data");
        keys_.mab_lookahead = lookahead;
        server_.Route(kLevels, {200, data});
        auto m = Load("MAB_two");
        // Collapsing the defaults first makes slot 6 the first open one, where the lookahead
        // starts counting.
        for (int n = 1; n <= 5; ++n) m->GetAndCollapseLevelNameBy1BasedLevelNum(n, Set(*m, 1));
        std::string got = *m->GetAndCollapseLevelNameBy1BasedLevelNum(6, Set(*m, 1));
        // None of the three reachable levels has counts in the data, so any of them may win.
        if (lookahead == 3) EXPECT_TRUE(got == "a6" || got == "a7" || got == "a8") << got;
        else EXPECT_EQ(got, "a10");
    }
}

TEST_F(LevelBanditTest, GlobalScopeReadsTheGlobalTableForEverySlot) {
    const std::string data = Tables({{"global", {{"a8", Counts(5000, 0)}}}});
    // Only the global table exists. Conditioned scope looks for slot 1's own table, finds none and
    // does not fall back to the global one.
    for (const char* scope : {"global", "conditioned"}) {
        std::filesystem::remove_all(dir_ / "data");
        std::filesystem::create_directories(dir_ / "data");
        keys_.mab_scope = scope;
        server_.Route(kLevels, {200, data});
        auto m = Load("MAB_two");
        EXPECT_EQ(m->Bandit()->MabHighestScope(), std::string(scope) == "global" ? MabScope::Global : MabScope::Conditioned);
        m->GetAndCollapseLevelNameBy1BasedLevelNum(1, Set(*m, 1));
        if (std::string(scope) == "global") {
            EXPECT_EQ(Slot(*m, 1, 1).name, "a8");
            EXPECT_EQ(Slot(*m, 1, 1).desc, std::optional<std::string>("mab_data"));
        } else {
            EXPECT_EQ(Slot(*m, 1, 1).desc, std::optional<std::string>("mab_not_ready")) << scope;
        }
    }
}

TEST_F(LevelBanditTest, SwapNeverRenamesACollapsedSlotOfTheSameName) {
    keys_.mab_default_levels = "dup=2";
    // At slot 3 the open levels are b, c and the X of slot 5. A search for X by name alone would
    // stop at slot 2, which is already played, so the swap must pass over collapsed slots.
    server_.Route(kLevels, {200, Tables({{"3", {{"X", Counts(5000, 0)}, {"b", Counts(0, 5000)}, {"c", Counts(0, 5000)}}}})});
    auto m = Load("MAB_dup");
    EXPECT_EQ(m->GetAndCollapseLevelNameBy1BasedLevelNum(1, Set(*m, 1)), "a");
    EXPECT_EQ(m->GetAndCollapseLevelNameBy1BasedLevelNum(2, Set(*m, 1)), "X");
    EXPECT_EQ(m->GetAndCollapseLevelNameBy1BasedLevelNum(3, Set(*m, 1)), "X"); // from slot 5
    EXPECT_EQ(Slot(*m, 1, 2).name, "X"); // collapsed: untouched
    EXPECT_EQ(Slot(*m, 1, 5).name, "b"); // the candidate's own slot took slot 3's level
}

TEST_F(LevelBanditTest, AlternativesWithoutFullModeUseTheVariantsData) {
    server_.Route(kVariants, {200, Tables({{"2", {{"y", Counts(5000, 0)}, {"x", Counts(0, 5000)}}}})});
    auto m = Load("vars");
    EXPECT_EQ(m->mab_mode, MABMode::None);
    // Full mode is off, but a slot with alternatives still needs the bandit.
    EXPECT_TRUE(m->mab_active);
    EXPECT_EQ(m->GetAndCollapseLevelNameBy1BasedLevelNum(1, Set(*m, 1)), "p");
    EXPECT_FALSE(Slot(*m, 1, 1).type);
    EXPECT_EQ(m->GetAndCollapseLevelNameBy1BasedLevelNum(2, Set(*m, 1)), "y");
    EXPECT_EQ(Slot(*m, 1, 2).type, std::optional<std::string>("MAB"));
    // Variants data has its own method name and its own file, so such a choice can be told from
    // one made with the levels data.
    EXPECT_EQ(Slot(*m, 1, 2).desc, std::optional<std::string>("mab_data_vars_"));
    EXPECT_TRUE(DataFile("MAB_data_vars"));
}

// ---- Data files ---------------------------------------------------------------------------

TEST_F(LevelBanditTest, StoredDataStaysInUseWhenTheFileIsMissing) {
    StorageUtils::SaveStringSync(Tables({{"-1", {{"a2", Counts(3, 4)}}}}), "MAB_data");
    auto m = Load("MAB_two");
    // Key -1 holds the global table.
    ASSERT_EQ(m->Bandit()->LevelsData().count(-1), 1u);
    EXPECT_EQ(m->Bandit()->LevelsData().at(-1).at("a2").beta, 4);
    EXPECT_FALSE(events_.Has("ex.mab_fetch"));
}

TEST_F(LevelBanditTest, FetchUpdatesTheLiveTablesAndStoresThemWithDecimalKeys) {
    StorageUtils::SaveStringSync(Tables({{"-1", {{"old", Counts(1, 1)}}}, {"7", {{"keep", Counts(2, 2)}}}}), "MAB_data");
    // "global" is read as key -1, so this replaces the stored table holding "old", adds slot 3 and
    // leaves slot 7 alone.
    server_.Route(kLevels, {200, Tables({{"global", {{"new", Counts(5, 6)}}}, {"3", {{"a3", Counts(7, 8)}}}})});
    auto m = Load("MAB_two");
    const auto& d = m->Bandit()->LevelsData();
    EXPECT_EQ(d.at(-1).count("old"), 0u); // a table is replaced whole
    EXPECT_EQ(d.at(-1).at("new").alpha, 5);
    EXPECT_EQ(d.at(7).at("keep").alpha, 2); // keys the file lacks keep their tables
    // The stored file is the merged result, not the downloaded text, which is why slot 7 is in it
    // and "global" appears as -1.
    auto stored = nlohmann::json::parse(configtest::ReadFile(dir_ / "data" / "MAB_data.json"));
    EXPECT_EQ(stored["-1"]["new"]["beta"], 6);
    EXPECT_EQ(stored["3"]["a3"]["alpha"], 7);
    EXPECT_EQ(stored["7"]["keep"]["beta"], 2);
}

TEST_F(LevelBanditTest, BadFilesAreReportedAndNotStored) {
    struct Case {
        const char* body;
        bool partial;  // the first member reaches the live table
    };
    // Members are applied in order, so a good "3" is live before the bad second member stops the
    // read. Text that does not parse, or a negative or fractional count inside "3", stops it
    // before anything is applied.
    const Case cases[] = {
        {"{torn", false},
        {R"({"3": {"a3": {"alpha": 1, "beta": 2}}, "4": 5})", true},
        {R"({"3": {"a3": {"alpha": 1, "beta": 2}}, "four": {}})", true},
        {R"({"3": {"a3": {"alpha": -1, "beta": 2}}})", false},
        {R"({"3": {"a3": {"alpha": 1.5, "beta": 2}}})", false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(dir_ / "data");
        std::filesystem::create_directories(dir_ / "data");
        events_.Clear();
        server_.Route(kLevels, {200, c.body});
        auto m = Load("MAB_two");
        // The variants file answers 403, which is not reported, so the one event comes from the
        // levels file.
        EXPECT_EQ(events_.Named("ex.mab_fetch").size(), 1u) << c.body;
        EXPECT_FALSE(DataFile("MAB_data")) << c.body;
        EXPECT_EQ(m->Bandit()->LevelsData().count(3), c.partial ? 1u : 0u) << c.body;
    }
    // A server error is not a missing file.
    events_.Clear();
    // Unlike a 403, this status is reported as a failed fetch.
    server_.Route(kLevels, {500, ""});
    auto m = Load("MAB_two");
    EXPECT_TRUE(events_.Has("ex.mab_fetch"));
}

TEST_F(LevelBanditTest, TornStoredDataIsReportedAndStartsEmpty) {
    // The text ends inside a string, so it cannot parse. Both fetches answer 403, so nothing fills
    // the tables afterwards.
    std::ofstream(dir_ / "data" / "MAB_data.json") << "{\"3\": {\"a";
    auto m = Load("MAB_two");
    EXPECT_TRUE(events_.Has("ex.MAB_data.load"));
    EXPECT_TRUE(m->Bandit()->LevelsData().empty());
    m->GetAndCollapseLevelNameBy1BasedLevelNum(1, Set(*m, 1)); // the bandit goes on
    EXPECT_EQ(Slot(*m, 1, 1).type, std::optional<std::string>("MAB"));
}

TEST_F(LevelBanditTest, GoalThatIsNotAPlainNameNeverBecomesAPath) {
    keys_.mab_goal = "../admin";
    auto m = Load("MAB_two");
    // One event for each of the two files. The goal is refused before a request is made, so the
    // server sees none.
    EXPECT_EQ(events_.Named("ex.mab_fetch").size(), 2u);
    EXPECT_TRUE(server_.Requests().empty());
}

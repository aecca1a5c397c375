// AdminPanelsTest.cpp: the state, configuration and log panels over real parts: state
// properties on the prefs store in a temp folder (read back after a save and a reopen), the
// configuration loader with shipped settings and its sticky file, and the log store.
#include "framework/admin/AdminPanels.h"
#include "framework/admin/AdminUIStyle.h"
#include "framework/base/ProfilingUtils.h"
#include "framework/state/DictStateProperty.h"
#include "framework/state/RCBase.h"
#include "framework/state/StateBase.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"
#include "tests/framework/admin/AdminTestSupport.h"
#include "tests/framework/state/ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Zantic::Zanlib;
using admintest::GuiCall;

namespace {

// The tests drive the admin console as a user would: a panel is registered for a state object, the
// configuration loader or the log service, a GUI pass draws it, and clicks and typing find widgets
// by the text recorded in the last pass. The console has to exist before panels are added, and a
// pass has to run before the first click. An edit is checked first in the live object, then in the
// prefs store or in the sticky JSON file. ConfigPanelTest adds shipped settings to the common
// fixture and loads them only on request, so a test can prepare the sticky file first.
struct GarageState : StateBase {
    explicit GarageState(StateBase* parent) : StateBase("GarageState", parent) {}
    IntStateProperty Cars{this, "garage.cars"};
};

// One property per value type, so a single panel shows every kind of editor. Each key string is
// also the label the tests look up, and the store puts a prefix before it: "level" becomes
// "game.level".
struct TestState : StateBase {
    TestState() : StateBase("TestState") {}
    BoolStateProperty Sound{this, "sound"};
    // The function supplies the default, which is why the field reads "3" before anything is
    // stored.
    IntStateProperty Level{this, "level", [] { return 3; }};
    LongStateProperty Coins{this, "coins"};
    FloatStateProperty Speed{this, "speed"};
    StringStateProperty Nick{this, "nick"};
    DateTimeStateProperty Since{this, "since"};
    DictStateProperty<std::string, int32_t> Scores{this, "scores"};
    // Passing the parent is what gives TestState's panel a "Show GarageState" button.
    GarageState Garage{this};
};

class AdminPanelsTest : public admintest::ConsoleFixture {
protected:
    // The data path is moved under dir_ so that the sticky file lands in dir_/data, where
    // ConfigPanelTest reads and writes it.
    void SetUp() override {
        ConsoleFixture::SetUp();
        StorageUtils::SetDataPath(dir_ / "data");
        // An ofstream does not create missing folders, so the directory must exist before a test
        // writes a file into it.
        std::filesystem::create_directories(dir_ / "data");
    }
    // Saves the store, closes it and opens it again: what the next run reads.
    void ReopenPrefs() {
        // A failed ASSERT here returns from this helper only; the calling test goes on with its
        // own checks.
        ASSERT_TRUE(engine::PrefsStore::Main().Save().ok);
        engine::PrefsStore::Main().Close();
        ASSERT_TRUE(engine::PrefsStore::Main().Open(dir_ / "prefs").persistent);
    }
    // Activates the main panel directly, without the opening gesture. The canvas belongs to a
    // scene object kept in objects_, so the reference is good until TearDown destroys it.
    AdminCanvas& OpenConsole() {
        AdminCanvas& c = MakeConsole();
        c.SetMainPanelActive(true);
        return c;
    }
};

} // namespace

// ---- State panel --------------------------------------------------------------------------

TEST_F(AdminPanelsTest, StatePanelEditsEveryKindOfValueAndTheStoreKeepsIt) {
    TestState state;
    state.Since = DateTime::FromUnixMs(0);
    AdminCanvas& c = OpenConsole();
    AddAdminUIPanel(state);
    // Click searches only what the last pass drew, so the new button needs this pass before it can
    // be found.
    Pass();
    ASSERT_TRUE(Click("Show TestState"));
    EXPECT_TRUE(gui_.Has(GuiCall::Label, "TestState"));
    EXPECT_EQ(FieldNextTo("level"), "3");
    EXPECT_EQ(ButtonNextTo("sound")->text, "False");

    // TypeNextTo picks the field on the label's row and runs two passes: one delivers the text,
    // the next draws the result.
    ASSERT_TRUE(TypeNextTo("level", "12"));
    // 9000000000 is over the 32-bit maximum of 2147483647, so this row shows that the long
    // property keeps all 64 bits.
    ASSERT_TRUE(TypeNextTo("coins", "9000000000"));
    ASSERT_TRUE(TypeNextTo("speed", "2.5"));
    ASSERT_TRUE(TypeNextTo("nick", "zed"));
    ASSERT_TRUE(TypeNextTo("since", "2024-02-29 12:00:00"));
    ASSERT_TRUE(ClickCall(*ButtonNextTo("sound")));
    EXPECT_EQ(state.Level.Value(), 12);
    EXPECT_EQ(state.Coins.Value(), 9000000000LL);
    EXPECT_FLOAT_EQ(state.Speed.Value(), 2.5f);
    EXPECT_EQ(state.Nick.Value(), std::optional<std::string>("zed"));
    EXPECT_TRUE(state.Sound.Value());

    // From here on the checks read what was written to disk, not what the properties hold in
    // memory.
    ReopenPrefs();
    auto& store = engine::PrefsStore::Main();
    EXPECT_EQ(store.GetInt("game.level"), 12);
    // Long values are kept as decimal text under a prefix of their own, unlike the int, float and
    // bool entries.
    EXPECT_EQ(store.GetString("zantic_long_game.coins"), "9000000000");
    // 2.5 has an exact binary form, so plain equality works after the round trip.
    EXPECT_EQ(store.GetFloat("game.speed"), 2.5f);
    EXPECT_EQ(store.GetString("game.nick"), "zed");
    EXPECT_EQ(store.GetInt("game.sound"), 1);
    // Noon on 29 February 2024 is 19782 whole days plus 43200 seconds after the epoch, 1709208000
    // s. The typed time is therefore read as UTC, whatever the machine's time zone.
    EXPECT_EQ(ZanticPrefs::GetDateTime("game.since", DateTime{}).ToUnixMs(), 1709208000000);

    // A value out of its type's range is refused: the field turns red and nothing is stored.
    ASSERT_TRUE(TypeNextTo("level", "99999999999"));
    // 99999999999 does not fit in 32 bits; the earlier 12 must survive, neither clamped nor
    // wrapped.
    EXPECT_EQ(state.Level.Value(), 12);
    (void)c;
}

TEST_F(AdminPanelsTest, DictionaryGroupHasEntriesPlusThreeUnitsAndRemoveSetClearRebuild) {
    TestState state;
    state.Scores.SetValue("anna", 4);
    state.Scores.SetValue("bob", 7);
    OpenConsole();
    AddAdminUIPanel(state);
    Pass();
    ASSERT_TRUE(Click("Show TestState"));
    // The panel just opened is the last one on the modal stack, and the properties' segments are
    // its direct children.
    SegmentPtr panel = AdminCanvas::Get()->ModalsStack().back();
    std::shared_ptr<UISegment> group;
    // Looks at direct children only and keeps the last match; Scores is the one dictionary in
    // TestState.
    for (const auto& k : panel->Children())
        if (std::string(k->TypeName()) == "GroupSegment") group = k;
    ASSERT_TRUE(group);
    EXPECT_FLOAT_EQ(group->Units, 5);  // two entries, the new-entry row and "Clear"
    panel->Units = 1;
    EXPECT_EQ(FieldNextTo("anna"), "4");
    EXPECT_EQ(FieldNextTo("bob"), "7");

    ASSERT_TRUE(TypeNextTo("bob", "8"));
    EXPECT_EQ(state.Scores.GetValue("bob"), 8);
    // Click takes the first button with this text in draw order, and anna's row is drawn before
    // bob's.
    ASSERT_TRUE(Click("Remove"));  // anna's
    EXPECT_FALSE(FieldNextTo("anna").has_value());
    EXPECT_EQ(state.Scores.Count(), 1);

    // The new-entry row: a key field and a value field without labels, then "Set".
    auto fields = gui_.Of(GuiCall::TextField);
    auto set = gui_.Find(GuiCall::Button, "Set");
    ASSERT_TRUE(set);
    std::vector<GuiCall> entry;
    // With no label to search by, the two fields are recognised by sharing the y of "Set", since
    // segments in one horizontal row have the same top edge.
    for (const auto& f : fields)
        if (f.rect.y == set->rect.y) entry.push_back(f);
    // Draw order matters below: entry[0] is the key and entry[1] the value.
    ASSERT_EQ(entry.size(), 2u);
    // One pixel inside the corner is enough to hit the field. The first pass delivers the text and
    // spends the script, the second draws the result. Typing adds no row, so the rectangles
    // recorded before it still fit for the value field.
    gui_.TypeAt(entry[0].rect.x + 1, entry[0].rect.y + 1, "bob");
    Pass();
    Pass();
    gui_.TypeAt(entry[1].rect.x + 1, entry[1].rect.y + 1, "11");
    Pass();
    Pass();
    ASSERT_TRUE(Click("Set"));  // an existing key: its value is replaced
    EXPECT_EQ(state.Scores.GetValue("bob"), 11);
    EXPECT_EQ(FieldNextTo("bob"), "11");
    ReopenPrefs();
    // The whole dictionary is one compact JSON string under one key. A single "bob" shows that
    // "Set" replaced the entry instead of adding a second one, and that anna's removal was saved
    // too.
    EXPECT_EQ(engine::PrefsStore::Main().GetString("game.scores"), "{\"bob\":11}");

    ASSERT_TRUE(Click("Clear"));
    EXPECT_EQ(state.Scores.Count(), 0);
    EXPECT_FALSE(FieldNextTo("bob").has_value());
}

TEST_F(AdminPanelsTest, SubStateOpensAsAFurtherModalAndBackShowsTheParentRebuilt) {
    TestState state;
    OpenConsole();
    AddAdminUIPanel(state);
    Pass();
    ASSERT_TRUE(Click("Show TestState"));
    ASSERT_TRUE(Click("Show GarageState"));
    // The parent's modal stays on the stack beneath the sub-state's.
    EXPECT_EQ(AdminCanvas::Get()->ModalsStack().size(), 2u);
    ASSERT_TRUE(TypeNextTo("garage.cars", "2"));
    EXPECT_EQ(state.Garage.Cars.Value(), 2);
    // Assigned straight to the property, so no GUI event tells the covered panel about it; only a
    // rebuild on return can show 40 instead of the default 3.
    state.Level = 40;  // changed elsewhere while covered
    ASSERT_TRUE(Click("<"));
    EXPECT_TRUE(gui_.Has(GuiCall::Label, "TestState"));
    EXPECT_EQ(FieldNextTo("level"), "40");  // rebuilt from the current values
}

// ---- Configuration panel ------------------------------------------------------------------

namespace {

class ConfigPanelTest : public AdminPanelsTest {
protected:
    // Root and platform together lead the loader to res/config.android, the file written at the
    // end. Each key below exercises one rule for listing or hiding an experiment.
    void SetUp() override {
        AdminPanelsTest::SetUp();
        RemoteConfigBase::ResetProcessState();
        std::filesystem::create_directories(dir_ / "res");
        TextResources::SetRoot(dir_ / "res");
        TextResources::SetPlatform("android");
        infra_->EarliestVersion = std::string("1.0");
        nlohmann::ordered_json keys = configtest::TestKeys();
        // Weights of 1, 0 and 0 make the choice predictable: without a sticky value the first
        // candidate is taken.
        keys["exp_num"] = {{"values", {{{"value", 1}, {"weight", 1}}, {{"value", 2}, {"weight", 0}}, {{"value", 3}, {"weight", 0}}}}};
        keys["feature_on"] = {{"values", {{{"value", true}, {"weight", 1}}, {{"value", false}, {"weight", 0}}}}};
        keys["feature_mode"] = "small";
        keys["feature_name"] = {{"values", {{{"value", "a"}, {"weight", 1}}, {{"value", "b"}, {"weight", 0}}}}};  // irrelevant
        // Two candidates would qualify it for the list, so only the "control" prefix can keep it
        // out.
        keys["control2"] = {{"values", {{{"value", "x"}, {"weight", 1}}, {{"value", "y"}, {"weight", 0}}}}};
        keys["feature_size"] = {{"values", {{{"value", 1.5}, {"weight", 1}}}}};  // one candidate, the value
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load runs.
        std::ofstream(dir_ / "res" / "config.android") << configtest::ShippedWith(keys);
    }
    // RCBase::Loader is a raw pointer to the object loader_ owns, so it is cleared before the
    // loader is destroyed.
    void TearDown() override {
        RCBase::Loader = nullptr;
        loader_.reset();
        AdminPanelsTest::TearDown();
    }
    // Both addresses point at loopback port 1, so the values come from the shipped file and the
    // sticky file, not from a server. Call it after any sticky file has been written.
    void Load() {
        RemoteConfigOptions o;
        o.configUri = "http://127.0.0.1:1/solvane/config.android.json";
        o.mabRootUrl = "http://127.0.0.1:1/";
        o.hostname = "host1";
        o.env = "test";
        o.appVersion = "1.0";
        loader_ = std::make_unique<RemoteConfig<configtest::TestConfig>>(o);
        RCBase::Loader = loader_.get();
        ASSERT_TRUE(PumpUntil([&] { return loader_->LoadTask().IsCompleted(); }));
    }
    // Reads the file afresh on each call, which lets PumpUntil poll it until a change has been
    // saved.
    nlohmann::json Sticky() {
        return nlohmann::json::parse(configtest::ReadFile(dir_ / "data" / "StickyConfigValues.json"));
    }
    std::unique_ptr<RemoteConfig<configtest::TestConfig>> loader_;
};

} // namespace

TEST_F(ConfigPanelTest, ListsExperimentsBySkipRulesAndChangesReachTheConfigAndTheStickyFile) {
    // A sticky value no candidate equals any more (a previous run's choice).
    std::ofstream(dir_ / "data" / "StickyConfigValues.json") << R"({"exp_num":{"value":9}})";
    Load();
    // The stored 9 wins although the candidates are 1, 2 and 3; this is the "removed" state the
    // panel has to cope with.
    ASSERT_EQ(loader_->GetConfig()->exp_num, 9);
    ASSERT_TRUE(loader_->GetConfig()->feature_on);
    AdminCanvas& c = OpenConsole();
    AddAdminUIPanel(*loader_);
    Pass();
    ASSERT_TRUE(Click("Show Config"));
    c.ModalsStack().back()->Units = 1;
    EXPECT_TRUE(gui_.Has(GuiCall::Label, "Config"));
    EXPECT_TRUE(gui_.Has(GuiCall::Label, "exp_num\n(removed val: 9)"));
    EXPECT_TRUE(gui_.Has(GuiCall::Label, "feature_on"));
    EXPECT_FALSE(gui_.Has(GuiCall::Label, "feature_name"));  // irrelevant
    EXPECT_FALSE(gui_.Has(GuiCall::Label, "control2"));      // begins with "control"
    EXPECT_FALSE(gui_.Has(GuiCall::Label, "feature_size"));  // its one candidate is the value
    EXPECT_FALSE(gui_.Has(GuiCall::Label, "feature_mode"));  // not an experiment
    // The removed value: nothing selected, so "<" is disabled and ">" picks the first candidate.
    auto less = ButtonNextTo("exp_num\n(removed val: 9)", 0);
    ASSERT_TRUE(less);
    EXPECT_EQ(less->text, "<");
    // The recorded call has no enabled flag, so the text colour is what tells a disabled button
    // apart.
    EXPECT_EQ(less->style.textColor, AdminUIStyle::DisabledButtonStyle().textColor);
    // Index 1 is the second button right of the label, ">". With nothing selected it moves from 9
    // to the first candidate, 1.
    ASSERT_TRUE(ClickCall(*ButtonNextTo("exp_num\n(removed val: 9)", 1)));
    // The file is saved some time after the click, hence the polling; the live config is checked
    // once the file has caught up.
    ASSERT_TRUE(PumpUntil([&] { return Sticky()["exp_num"]["value"] == 1; }));
    EXPECT_EQ(loader_->GetConfig()->exp_num, 1);
    // The label still carries the old suffix, as its text is not rebuilt while the panel is open,
    // so the lookup must use it. This step goes from 1 to 2.
    ASSERT_TRUE(ClickCall(*ButtonNextTo("exp_num\n(removed val: 9)", 1)));
    ASSERT_TRUE(PumpUntil([&] { return Sticky()["exp_num"]["value"] == 2; }));
    EXPECT_EQ(loader_->GetConfig()->exp_num, 2);

    // A boolean is a toggle.
    auto toggle = ButtonNextTo("feature_on");
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text, "True");
    ASSERT_TRUE(ClickCall(*toggle));
    ASSERT_TRUE(PumpUntil([&] { return Sticky()["feature_on"]["value"] == false; }));
    EXPECT_FALSE(loader_->GetConfig()->feature_on);
    // The selection map must change along with the config object and the file.
    EXPECT_EQ(loader_->SelectedExperimentValues()->at("feature_on"), ConfigValue(false));

    ASSERT_TRUE(Click("Close to apply changes"));
    // The fixture's quit hook only records the source, so the test process keeps running.
    EXPECT_EQ(quits_, std::vector<std::string>{"admin"});

    // Reopening the panel shows the values in force.
    ASSERT_TRUE(Click("<"));
    ASSERT_TRUE(Click("Show Config"));
    // The suffix is gone because the value now in force, 2, is one of the candidates.
    EXPECT_TRUE(gui_.Has(GuiCall::Label, "exp_num"));
    EXPECT_TRUE(gui_.Has(GuiCall::Label, "2"));
    EXPECT_EQ(ButtonNextTo("feature_on")->text, "False");
}

// ---- Log panels ---------------------------------------------------------------------------

TEST_F(AdminPanelsTest, LogPanelsShowASnapshotNewestFirstTakenWhenOpened) {
    AdminCanvas& c = OpenConsole();
    // One call adds three buttons: logs, profilings and spans.
    AddAdminUIPanels(LoggingService::Instance(), "LogsDisplay");
    auto& logs = LoggingService::Instance();
    logs.AddLogRecord("first");
    logs.AddLogRecord("second", std::string("warn"));
    {
        // The inner braces end the section before the panels are opened, so it is already recorded
        // when the profilings are shown.
        auto s = ProfilingUtils::ProfileSection("Admin.Test");
    }
    Pass();
    ASSERT_TRUE(Click("Show Logs"));
    auto area = gui_.Of(GuiCall::TextArea);
    ASSERT_EQ(area.size(), 1u);
    // Records are joined with "\r\n", and the "warn" level is what wraps the second one in orange.
    EXPECT_EQ(area[0].text, "<color=orange>second</color>\r\nfirst");
    // With margins and a gap of 10, a 1 to 19 split of the height gives units of (960 - 30) / 20 =
    // 46.5. The lower part starts at 10 + 46.5 + 10 = 66.5 and is 19 * 46.5 = 883.5 high.
    EXPECT_EQ(area[0].rect, (Rect{10, 66.5f, 520, 883.5f}));  // over the modal's rectangle
    logs.AddLogRecord("third");
    Pass();
    EXPECT_EQ(gui_.Of(GuiCall::TextArea)[0].text, "<color=orange>second</color>\r\nfirst");  // not refreshed while open
    ASSERT_TRUE(Click("<"));
    EXPECT_TRUE(gui_.Of(GuiCall::TextArea).empty());  // hidden with its panel
    ASSERT_TRUE(Click("Show Logs"));
    EXPECT_EQ(gui_.Of(GuiCall::TextArea)[0].text, "third\r\n<color=orange>second</color>\r\nfirst");
    ASSERT_TRUE(Click("<"));
    ASSERT_TRUE(Click("Show Profilings"));
    ASSERT_EQ(gui_.Of(GuiCall::TextArea).size(), 1u);
    // Only the section's name is searched for, as its measured time differs from run to run.
    EXPECT_NE(gui_.Of(GuiCall::TextArea)[0].text.find("Admin.Test"), std::string::npos);
    ASSERT_TRUE(Click("<"));
    ASSERT_TRUE(Click("Show Spans"));
    EXPECT_EQ(gui_.Of(GuiCall::TextArea).size(), 1u);
    (void)c;
}

TEST_F(ConfigPanelTest, TheInfraSegmentHoldsFourRowsOfOneUnitInTheBootstrapsOrder) {
    // The loader must exist before its panel is added below.
    Load();
    TestState state;
    AdminCanvas& c = OpenConsole();
    // The bootstrap's start step, in its order.
    AddAdminUIPanel(*loader_);
    AddAdminUIPanel(state);
    AddAdminUIPanels(LoggingService::Instance(), "LogsDisplay");
    // "Del Data" is there already; the config, the state and the log service add one row each.
    ASSERT_EQ(c.InfraSeg()->Children().size(), 4u);
    Pass();
    // infra is (10, 66.5, 520, 698.8): four rows of (698.8 - 3 gaps of 10) / 4 = 167.2.
    const float rows[] = {66.5f, 243.7f, 420.9f, 598.1f};
    EXPECT_FLOAT_EQ(gui_.Find(GuiCall::Button, "Del Data")->rect.y, rows[0]);
    EXPECT_FLOAT_EQ(gui_.Find(GuiCall::Button, "Show Config")->rect.y, rows[1]);
    EXPECT_FLOAT_EQ(gui_.Find(GuiCall::Button, "Show TestState")->rect.y, rows[2]);
    // The three log buttons share the last row, so the log service takes one unit, not three.
    for (const char* b : {"Show Logs", "Show Profilings", "Show Spans"})
        EXPECT_FLOAT_EQ(gui_.Find(GuiCall::Button, b)->rect.y, rows[3]) << b;
    // The height would differ if one of the rows had a share other than one unit.
    EXPECT_FLOAT_EQ(gui_.Find(GuiCall::Button, "Show Config")->rect.height, 167.2f);
}

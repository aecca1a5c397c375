// ConfigBaseTest.cpp: the key table, the shipped settings, conversions, relevance and the fill's
// value precedence, and the bandit choice.
#include "framework/state/ConfigBase.h"
#include "framework/state/Mab.h"
#include "framework/state/RemoteConfig.h"
#include "tests/framework/state/ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace Zantic::Zanlib;
using configtest::EventRecorder;
using configtest::ShippedWith;
using configtest::TestConfig;
using configtest::TestKeys;

namespace {

// The two keys name each other as their condition, so neither one's relevance can be settled
// first, and a fill of this class has to end in an error.
#define CYCLE_FIELDS(X) X(Bool, cyc_a, RelOn("cyc_b")) X(Bool, cyc_b, RelOn("cyc_a"))
struct CycleConfig : ConfigBase {
    ZAN_CONFIG_CLASS(CycleConfig, ConfigBase, CYCLE_FIELDS)
};
// The condition names a key that is not in the class's table, so the fill finds no field to take
// the dependency's value from.
#define MISSING_FIELDS(X) X(Bool, needs_ghost, RelOn("ghost"))
struct MissingDepConfig : ConfigBase {
    ZAN_CONFIG_CLASS(MissingDepConfig, ConfigBase, MISSING_FIELDS)
};

// Both versions are "1.0", which makes the install count as still on its first version, so the
// weighted draw is allowed to run. The draw always returns r, so a test knows beforehand which
// candidate wins.
FillContext FirstVersion(float r) { return FillContext{std::string("1.0"), "1.0", [r] { return r; }}; }

// Fills a TestConfig from the shipped settings plus `extra`.
struct Filled {
    ConfigData data;
    // The cast is unchecked and relies on Fill's factory making a TestConfig. The object belongs
    // to data.config, so the pointer is good only while this Filled lives;
    // Fill(...).conf()->exp_num works because the temporary lasts to the end of the full
    // expression.
    TestConfig* conf() { return static_cast<TestConfig*>(data.config.get()); }
};
// Runs one whole fill through the same text reader as the shipped settings. The sticky values have
// to be in place before FillConfigObject runs, because the fill both reads them and updates them.
Filled Fill(const nlohmann::ordered_json& extra, bool existingUser = false, const FillContext& ctx = FirstVersion(0.5f),
            const MabData* mab = nullptr, StickyValues sticky = {}) {
    // TestConfig's own keys get a setting first, since the fill throws for a field without one.
    // Members of extra then replace these defaults.
    nlohmann::ordered_json keys = TestKeys();
    for (const auto& [k, v] : extra.items()) keys[k] = v;
    Filled f;
    f.data.configSettings = ReadSimplifiedConfigSettingsJson(ShippedWith(keys));
    *f.data.stickyPropertyValues = std::move(sticky);
    RemoteConfigBase::FillConfigObject([] { return std::make_unique<TestConfig>(); }, f.data, false, existingUser,
                                       nullptr, mab, ctx);
    return f;
}

} // namespace

// ---- Key table and the shipped settings ----

TEST(ConfigBaseTest, TableListsEveryFieldOnceBaseFirstAndConditionsNameKnownKeys) {
    const auto& base = ConfigBase::ClassFields();
    EXPECT_EQ(base.Fields().front().name, "memory_stats_interval");
    EXPECT_EQ(base.Fields().back().name, "gameservices_init");
    const auto& all = TestConfig::ClassFields();
    // The 5 is the number of entries in CONFIGTEST_FIELDS and has to change with that list. The
    // next check relies on the same order: the first derived field sits at index base.Size().
    EXPECT_EQ(all.Size(), base.Size() + 5);
    EXPECT_EQ(all.Fields()[base.Size()].name, "exp_num");
    // Conditions are looked up in the derived table, because a derived field may depend on a base
    // key as well as on one of its own. A name missing here would make the fill throw.
    for (const auto& f : all.Fields())
        for (const auto& c : f.conditions) EXPECT_TRUE(all.Find(c.FieldName)) << f.name << " -> " << c.FieldName;
    const auto* src = base.Find("ads_admob_fail_max_retries");
    ASSERT_TRUE(src);
    ASSERT_EQ(src->conditions.size(), 1u);
    EXPECT_EQ(src->conditions[0].ExpectedValue, ConfigValue(std::string("AdMob")));
    EXPECT_EQ(base.Find("mab_goal")->conditions[0].Contains, "MAB_");
}

// The shipped files also carry the game's keys; the game's tests check those against its Config.
TEST(ConfigBaseTest, ShippedSettingsOfBothPlatformsFillEveryFrameworkKey) {
    for (const char* platform : {"config.android", "config.ios"}) {
        auto text = configtest::ReadFile(configtest::ShippedResources() / platform);
        ConfigData data;
        data.configSettings = ReadSimplifiedConfigSettingsJson(text);
        ASSERT_TRUE(data.configSettings.version) << platform;
        // The recorder has to exist before the fill to catch its events. It is created anew for
        // each platform, so a failed cast on android cannot be counted against ios.
        EventRecorder events;
        ASSERT_NO_THROW(RemoteConfigBase::FillConfigObject([] { return std::make_unique<ConfigBase>(); }, data, false,
                                                           false, nullptr, nullptr, FirstVersion(0.5f)))
            << platform;
        EXPECT_FALSE(events.Has("config.cast_fail")) << platform;
        for (const auto& f : ConfigBase::ClassFields().Fields())
            EXPECT_TRUE(data.configSettings.propSettings.count(f.name)) << platform << ": " << f.name;
        EXPECT_EQ(data.config->level_map, std::string("flat_cool"));
    }
}

// ---- Conversions ----

TEST(ConfigBaseTest, ValuesConvertToTheirFieldTypes) {
    // The pair 2.5 to 2 and 3.5 to 4 pins rounding of halves to the even neighbour; truncation
    // would give 3 for the second, and rounding halves up would give 3 for the first. An absent
    // value stays absent as Text.
    struct Case { FieldType type; ConfigValue in; ConfigValue out; };
    const Case ok[] = {
        {FieldType::Int, int64_t(5), int32_t(5)},          {FieldType::Float, int64_t(5), 5.0f},
        {FieldType::Text, int64_t(5), std::string("5")},   {FieldType::Int, 2.5, int32_t(2)},
        {FieldType::Int, 3.5, int32_t(4)},                 {FieldType::Bool, std::string("tRuE"), true},
        {FieldType::Text, true, std::string("True")},      {FieldType::Text, ConfigValue{}, ConfigValue{}},
        {FieldType::Text, 0.1, std::string("0.1")},        {FieldType::Float, std::string("1.25"), 1.25f},
    };
    for (const auto& c : ok) EXPECT_EQ(ValueAsExpectedType(c.type, c.in), c.out) << ConfigValueText(c.in);
    // The out member is unused here. 1 << 40 is a valid int64_t but exceeds the int32_t range, so
    // it must throw and not wrap. Absent values throw for Bool and Float, unlike for Text above.
    const Case bad[] = {
        {FieldType::Int, std::string("abc"), {}}, {FieldType::Int, int64_t(1) << 40, {}},
        {FieldType::Bool, ConfigValue{}, {}},     {FieldType::Bool, std::string("yes"), {}},
        {FieldType::Float, ConfigValue{}, {}},
    };
    for (const auto& c : bad) EXPECT_THROW(ValueAsExpectedType(c.type, c.in), ConfigCastException) << ConfigValueText(c.in);
    // 0.1f widened to double is about 0.1000000015, so an exact comparison as doubles would call
    // these two different.
    EXPECT_TRUE(AreConfigValuesEqual(0.1f, 0.1));
    EXPECT_TRUE(AreConfigValuesEqual(int32_t(5), int64_t(5)));
    // Absent and empty text are separate values, so a key that was never set is not mistaken for
    // one set to "".
    EXPECT_FALSE(AreConfigValuesEqual(ConfigValue{}, std::string("")));
}

TEST(ConfigBaseTest, FailedConversionIsReportedAndRedrawn) {
    EventRecorder events;
    // Each candidate weighs 0.5, so the running totals are 0.5 and 1.0. The draw 0.1 picks "abc",
    // which is no Bool and is reported; the next draw, 0.9, picks true.
    std::vector<float> draws{0.1f, 0.9f};
    size_t next = 0;
    // The lambda holds draws and next by reference, so both must outlive the fill. The modulo
    // keeps the index in range however many draws the fill makes.
    FillContext ctx{std::string("1.0"), "1.0", [&] { return draws[next++ % draws.size()]; }};
    // The second pair begins with true and not with a string, so nlohmann builds an array of pairs
    // here; if both began with strings, it would build an object.
    auto f = Fill({{"feature_on", {{"abc", 0.5}, {true, 0.5}}}}, false, ctx);
    EXPECT_TRUE(f.conf()->feature_on);
    auto fails = events.Named("config.cast_fail");
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0].data["propValue"], "abc");
    EXPECT_EQ(fails[0].data["expectedType"], "Boolean");
    // A replacement that does not fit its field either fails the fill.
    EXPECT_ANY_THROW(Fill({{"exp_num", "abc"}}));
}

// ---- Relevance ----

TEST(ConfigBaseTest, RelevanceFollowsConditionsAndIrrelevantKeysRecordNullValue) {
    auto on = Fill({{"feature_on", true}, {"feature_size", {1.0, 2.0}}});
    EXPECT_FALSE(on.data.configSettings.propSettings.at("feature_size")->IsIrrelevant);
    // feature_size gets a list of two candidates because single values are not recorded in
    // selectedExperimentValues, which is checked below. Both conditions fail here: feature_on is
    // false, and feature_mode is "small" where feature_name needs "big".
    auto off = Fill({{"feature_on", false}, {"feature_size", {1.0, 2.0}}, {"feature_mode", "small"}});
    EXPECT_TRUE(off.data.configSettings.propSettings.at("feature_size")->IsIrrelevant);
    EXPECT_TRUE(off.data.configSettings.propSettings.at("feature_name")->IsIrrelevant);
    EXPECT_NE(off.conf()->feature_size, 0.0f); // still gets its value
    // The record holds the marker text and not the number that was drawn, although the config
    // object itself still carries that number.
    EXPECT_EQ(off.data.selectedExperimentValues->at("feature_size"), ConfigValue(std::string("NULL_VALUE")));

    RelevantIfAttribute contains = RelContains("k", "MAB_");
    EXPECT_TRUE(contains.DoesDependencyValueMatch(std::string("MAB_main")));
    EXPECT_FALSE(contains.DoesDependencyValueMatch(std::string("main")));
    RelevantIfAttribute notOn{"k", true, {}, std::nullopt};
    EXPECT_TRUE(notOn.DoesDependencyValueMatch(false));
    // RelOn is not a plain truth test: of the three values tried here only false fails, while an
    // absent value matches just as true does.
    EXPECT_TRUE(RelOn("k").DoesDependencyValueMatch(true));
    EXPECT_FALSE(RelOn("k").DoesDependencyValueMatch(false));
    EXPECT_TRUE(RelOn("k").DoesDependencyValueMatch(ConfigValue{})); // none matches an absent expected value
}

TEST(ConfigBaseTest, ConditionCycleAndUnknownConditionKeyFailTheFill) {
    // All three keys get settings, so that neither class fails for a missing setting and the error
    // seen comes from its conditions.
    auto settings = ReadSimplifiedConfigSettingsJson(ShippedWith({{"cyc_a", true}, {"cyc_b", true}, {"needs_ghost", true}}));
    // Returns the error text and not just a flag, so that a cycle and an unknown key can be told
    // apart; an empty result means the fill succeeded.
    auto run = [&](ConfigFactory factory) -> std::string {
        ConfigData d;
        d.configSettings = settings;
        try {
            RemoteConfigBase::FillConfigObject(factory, d, false, false, nullptr, nullptr, FirstVersion(0.5f));
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(run([] { return std::make_unique<CycleConfig>(); }), "Cyclic dependency found");
    EXPECT_EQ(run([] { return std::make_unique<MissingDepConfig>(); }), "Relevancy-setting config property 'ghost' not found");
    ConfigData d;
    d.configSettings = ReadSimplifiedConfigSettingsJson(ShippedWith({}));
    EXPECT_THROW(RemoteConfigBase::FillConfigObject([] { return std::make_unique<TestConfig>(); }, d, false, false,
                                                    nullptr, nullptr, FirstVersion(0.5f)),
                 std::runtime_error); // the test keys have no settings
}

// ---- Value precedence ----

TEST(ConfigBaseTest, FillPrecedenceFirstValueStickyBanditDraw) {
    // Value 1 has weight 0 and is also the first value, so each rule leaves its own trace: 1 means
    // the first value was taken, 2 means a draw.
    const nlohmann::ordered_json exp = {{"exp_num", {{"values", {{{"value", 1}, {"weight", 0}}, {{"value", 2}, {"weight", 1}}}},
                                                     {"useFirstValueForExistingUsers", true}}}};
    // New install on its first version: the draw (weights 0 and 1) gives 2, stored as sticky.
    auto drawn = Fill(exp, false, FirstVersion(0.5f));
    EXPECT_EQ(drawn.conf()->exp_num, 2);
    // The value is stored after conversion to the field's type: the settings text yields int64_t,
    // the sticky entry holds int32_t.
    EXPECT_EQ(drawn.data.stickyPropertyValues->at("exp_num").value, ConfigValue(int32_t(2)));
    EXPECT_EQ(drawn.data.selectedExperimentValues->at("exp_num"), ConfigValue(int32_t(2)));
    // Existing user without a stored value: the first value.
    EXPECT_EQ(Fill(exp, true, FirstVersion(0.5f)).conf()->exp_num, 1);
    // A stored value wins over the first value and the draw.
    StickyValues stored{{"exp_num", {int64_t(7)}}};
    EXPECT_EQ(Fill(exp, true, FirstVersion(0.5f), nullptr, stored).conf()->exp_num, 7);
    // ... unless the setting overrides sticky values.
    nlohmann::ordered_json over = exp;
    over["exp_num"]["overrideSticky"] = true;
    // existingUser is false here, so the first-value rule stays out of the way and the 2 can only
    // come from the draw.
    EXPECT_EQ(Fill(over, false, FirstVersion(0.5f), nullptr, stored).conf()->exp_num, 2);
    // The bandit wins over a stored value.
    MabData mab;
    // Each pair counts successes and failures, which become Beta(201, 1) and Beta(1, 201), with
    // means near 0.995 and 0.005. Even doubled by its value, arm "2" stays far below arm "1", so
    // the result is 1 and not the stored 7.
    mab.segment_experiments = {{"exp_num", {{"1", {200, 0}}, {"2", {0, 200}}}}};
    Mab::Seed(7);
    EXPECT_EQ(Fill(exp, true, FirstVersion(0.5f), &mab, stored).conf()->exp_num, 1);
    // An install that started on an older version gets the control value from the draw.
    FillContext older{std::string("0.9"), "1.0", [] { return 0.5f; }};
    // existingUser is false, so the 1 does not come from the first-value rule. The weights alone
    // would give 2; the older first version makes the draw return the first candidate instead.
    EXPECT_EQ(Fill(exp, false, older).conf()->exp_num, 1);
    // Single values are neither sticky nor recorded, and drop an earlier sticky value.
    auto single = Fill({{"exp_num", 3}}, false, FirstVersion(0.5f), nullptr, stored);
    EXPECT_EQ(single.conf()->exp_num, 3);
    EXPECT_FALSE(single.data.stickyPropertyValues->count("exp_num"));
    EXPECT_FALSE(single.data.selectedExperimentValues->count("exp_num"));
}

TEST(ConfigBaseTest, WeightedDrawResetsZeroWeightsAndFollowsRunningTotals) {
    std::vector<PropValueSetting> zero{{int64_t(1), 0}, {int64_t(2), 0}};
    // When all weights are zero, each of the n candidates gets 1/n, here 0.5. The draw 0.75 lies
    // past the first total of 0.5, so the second value wins.
    EXPECT_EQ(RemoteConfigBase::SelectWeightedRandomValue(zero, FirstVersion(0.75f)), ConfigValue(int64_t(2)));
    // The new weights are written into the caller's vector, so later draws from it see 0.5 and not
    // 0.
    EXPECT_EQ(zero[0].weight, 0.5f);
    std::vector<PropValueSetting> w{{int64_t(1), 0.9f}, {int64_t(2), 0.1f}};
    // The running totals are 0.9 and 1.0: 0.89 stays under the first, 0.91 passes it.
    EXPECT_EQ(RemoteConfigBase::SelectWeightedRandomValue(w, FirstVersion(0.89f)), ConfigValue(int64_t(1)));
    EXPECT_EQ(RemoteConfigBase::SelectWeightedRandomValue(w, FirstVersion(0.91f)), ConfigValue(int64_t(2)));
    FillContext noVersion{std::nullopt, "1.0", [] { return 0.99f; }};
    // 0.99 would pick 2 by the totals. Without a known first version the draw is skipped and the
    // first candidate is returned.
    EXPECT_EQ(RemoteConfigBase::SelectWeightedRandomValue(w, noVersion), ConfigValue(int64_t(1)));
}

// ---- Bandit ----

TEST(ConfigBaseTest, BanditPrefersTheArmWithMoreSuccessesAndDropsUnsupportedValues) {
    // A fixed seed makes the samples repeatable. The loops below share one generator, so an extra
    // sample in an earlier loop shifts the later ones.
    Mab::Seed(12345);
    PropSetting setting("k", std::nullopt, true, false, false, {{int64_t(1), 1}, {int64_t(2), 1}});
    MabData mab;
    mab.segment_experiments = {{"k", {{"1", {9, 0}}, {"2", {0, 9}}, {"5", {1000, 0}}}}};
    int ones = 0;
    for (int i = 0; i < 1000; ++i) ones += RemoteConfigBase::SelectMabValue(mab, "k", setting) == "1";
    // A sample is scaled by its arm's value, so the means are 10/11, about 0.91, against 2/11,
    // about 0.18. If "5" took part, its samples near 5 would win and leave ones close to 0.
    EXPECT_GT(ones, 950); // Beta(10,1) vs 2 x Beta(1,10); the unsupported "5" never wins
    // A candidate missing from the file takes part uniformly.
    MabData partial;
    partial.segment_experiments = {{"k", {{"1", {0, 50}}}}};
    int twos = 0;
    for (int i = 0; i < 200; ++i) twos += RemoteConfigBase::SelectMabValue(partial, "k", setting) == "2";
    // Arm "1" is Beta(1, 51) with mean 1/52, about 0.02, while the unseen arm averages 2 x 0.5 = 1
    // and loses only when its sample is tiny.
    EXPECT_GT(twos, 180);
    // Beta(a, b) has mean a / (a + b).
    double sum = 0;
    for (int i = 0; i < 4000; ++i) sum += Mab::BetaSample(3, 1);
    // One sample deviates by about 0.19, so the mean of 4000 deviates by about 0.003, and the
    // tolerance of 0.02 leaves ample room.
    EXPECT_NEAR(sum / 4000, 0.75, 0.02);
}

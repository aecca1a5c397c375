// ConfigSettingsTest.cpp: the five value forms, their errors, and version comparison.
#include "framework/state/ConfigSettings.h"

#include <gtest/gtest.h>

using namespace Zantic::Zanlib;

namespace {

// The reference points into a record held by s, so s must outlive it. An unknown key throws with
// its name, which fails the test clearly where using end() would be undefined.
const PropSetting& Only(const ConfigSettings& s, const std::string& key) {
    auto it = s.propSettings.find(key);
    if (it == s.propSettings.end()) throw std::runtime_error("no key " + key);
    return *it->second;
}

// An empty result means the text was read without an exception, so callers have to check for a
// message and not merely call this.
std::string ErrorOf(const std::string& json) {
    try {
        ReadSimplifiedConfigSettingsJson(json);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(ConfigSettingsTest, FiveFormsGiveTheirCandidatesAndFlagDefaults) {
    // "dup" is given twice to pin that the later member replaces the earlier one, even with
    // another type. Members that start with an underscore do not become keys.
    auto s = ReadSimplifiedConfigSettingsJson(R"({
        "_version": "1.2", "_comment": "x",
        "scalar": 5,
        "single": {"value": true, "isSticky": true},
        "multi": {"values": [{"value": 1}, {"value": 2.5, "weight": 3}], "useFirstValueForExistingUsers": true},
        "pairs": [[1, 0.9], ["b", 0.1]],
        "list": [1, 2, 3, 4],
        "dup": 1, "dup": "later"
    })");
    EXPECT_EQ(s.version, "1.2");
    EXPECT_FALSE(s.propSettings.count("_comment"));
    EXPECT_FALSE(s.propSettings.count("_version"));

    const auto& scalar = Only(s, "scalar");
    EXPECT_FALSE(scalar.isSticky);
    // A plain value overrides sticky ones, so changing a key from an experiment to a single value
    // takes effect for users who already hold a stored value.
    EXPECT_TRUE(scalar.overrideSticky);
    ASSERT_EQ(scalar.propValueSettings.size(), 1u);
    EXPECT_EQ(scalar.propValueSettings[0].value, ConfigValue(int64_t(5)));
    // A lone candidate carries the full weight of 1, although the scalar form states none.
    EXPECT_EQ(scalar.propValueSettings[0].weight, 1.0f);
    EXPECT_EQ(scalar.experimentName, "scalar");

    const auto& single = Only(s, "single");
    EXPECT_TRUE(single.isSticky);
    // isSticky is set in the text, but overrideSticky keeps the default of the single form:
    // setting one flag does not change the other.
    EXPECT_TRUE(single.overrideSticky);
    EXPECT_EQ(single.propValueSettings[0].value, ConfigValue(true));

    const auto& multi = Only(s, "multi");
    // Several candidates reverse both defaults: the value is kept and a stored one is respected,
    // so a user stays with the value first drawn.
    EXPECT_TRUE(multi.isSticky);
    EXPECT_FALSE(multi.overrideSticky);
    EXPECT_TRUE(multi.useFirstValueForExistingUsers);
    ASSERT_EQ(multi.propValueSettings.size(), 2u);
    // A weight left out in the "values" form is 0, not an equal share. Next to the stated 3, this
    // candidate adds nothing to the running total.
    EXPECT_EQ(multi.propValueSettings[0].weight, 0.0f);
    EXPECT_EQ(multi.propValueSettings[1].value, ConfigValue(2.5));
    EXPECT_EQ(multi.propValueSettings[1].weight, 3.0f);

    const auto& pairs = Only(s, "pairs");
    EXPECT_TRUE(pairs.isSticky);
    EXPECT_FALSE(pairs.overrideSticky);
    // Candidates of one key may differ in type. The reader keeps them as written, and they are
    // converted only when a fill assigns them to a field.
    EXPECT_EQ(pairs.propValueSettings[1].value, ConfigValue(std::string("b")));
    EXPECT_FLOAT_EQ(pairs.propValueSettings[0].weight, 0.9f);

    const auto& list = Only(s, "list");
    ASSERT_EQ(list.propValueSettings.size(), 4u);
    // A list shares the weight equally, 1/4 each. A quarter is exact in binary, so plain equality
    // works here.
    for (const auto& v : list.propValueSettings) EXPECT_EQ(v.weight, 0.25f);
    EXPECT_TRUE(list.isSticky);

    EXPECT_EQ(Only(s, "dup").propValueSettings[0].value, ConfigValue(std::string("later")));
}

TEST(ConfigSettingsTest, MalformedSettingsFailWithTheirMessages) {
    struct Case { const char* json; const char* message; };
    const Case cases[] = {
        {R"({"a": null})", "Unsupported property type in config: Null"},
        {R"({"a": [{"v": 1}]})", "Unsupported array type in config: Object"},
        {R"({"a": [null]})", "Unsupported array type in config: Null"},
        {R"({"a": {"isSticky": true}})", "Either value or values must be set in a property object"},
        {R"({"a": []})", "Empty array"},
        {R"([1, 2])", "must be a JSON object"},
    };
    // Looks for the message as a part of the error, so surrounding detail in the text does not
    // break the test.
    for (const auto& c : cases) EXPECT_NE(ErrorOf(c.json).find(c.message), std::string::npos) << c.json << " -> " << ErrorOf(c.json);
    // Text that is not JSON fails in the parser, whose wording is not pinned here.
    EXPECT_FALSE(ErrorOf("{not json").empty());
}

// Components compare as numbers, so "1.10" is above "1.9" although it sorts lower as text. A
// component that is left out ranks below 0, which puts "1.2" under "1.2.0".
TEST(ConfigSettingsTest, VersionsCompareByComponentsAndMissingRanksLowest) {
    struct Case { const char* a; const char* b; int sign; };
    const Case cases[] = {
        {"1.2", "1.2", 0}, {"1.2", "1.2.0", -1}, {"1.2.0", "1.2", 1}, {"1.10", "1.9", 1},
        {"2.0.0.1", "2.0.0.0", 1}, {"0.9.9", "1.0", -1}, {"1.2.3.4", "1.2.3", 1},
    };
    for (const auto& c : cases) {
        int r = CompareVersionStrings(std::string(c.a), std::string(c.b));
        // Reduces the result to -1, 0 or 1, because only its sign is part of the contract.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    // A version needs two to four components, each a non-negative number; anything else throws and
    // gets no rank.
    for (const char* bad : {"", "1", "1.2.3.4.5", "1.x", "-1.2", "1..2"})
        EXPECT_THROW(CompareVersionStrings(std::string(bad), std::string("1.0")), std::invalid_argument) << bad;
    // Only a missing component ranks lowest. A missing version throws, so callers must deal with
    // nullopt before they compare.
    EXPECT_THROW(CompareVersionStrings(std::nullopt, std::string("1.0")), std::invalid_argument);
}

TEST(ConfigSettingsTest, StoredSettingsRoundTripWithSharedRecords) {
    auto s = ReadSimplifiedConfigSettingsJson(R"({"_version":"3.1","a":[[1,0.5],[2,0.5]],"b":"x"})");
    // Going through dump and parse tests the stored text itself and not just the JSON object in
    // memory.
    ConfigSettings back = nlohmann::json::parse(nlohmann::json(s).dump()).get<ConfigSettings>();
    EXPECT_EQ(back.version, "3.1");
    EXPECT_EQ(back.propSettings.at("a")->propValueSettings[1].value, ConfigValue(int64_t(2)));
    EXPECT_TRUE(back.propSettings.at("a")->isSticky);
    ConfigSettings copy = s.Clone();
    // Marking the record through the copy also marks it in s. Code that needs an independent
    // setting has to copy the PropSetting too.
    copy.propSettings.at("a")->IsIrrelevant = true;
    EXPECT_TRUE(s.propSettings.at("a")->IsIrrelevant); // copies share their PropSetting records
}

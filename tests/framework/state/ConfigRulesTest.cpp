// ConfigRulesTest.cpp: the values a key accepts beyond its type (ranges and text forms), and the
// table forms they read.
#include "framework/state/ConfigBase.h"
#include "framework/state/ConfigForms.h"

#include <gtest/gtest.h>

using namespace Zantic::Zanlib;

namespace {

// Runs each text through both checks, because the two forms look alike but differ: country numbers
// take fractions and refuse spaces around a name, while map counts trim spaces and take whole
// numbers only. Both accept empty text and a closing semicolon, and both refuse a repeated key.
TEST(ConfigFormsTest, CountryNumbersAndMapCounts) {
    struct Case {
        const char* text;
        bool countryNumbers;
        bool mapCounts;
    } cases[] = {
        {"", true, true},
        {"US=20;GB=10;", true, true},
        {"US=2.5", true, false},
        {"main=10", true, true},
        {" main = 10 ; alt=4", false, true},  // spaces: the ad value would read " main "
        {"{\"US\":2.5,\"default\":0.5}", false, false},
        {"US=20;US=30", false, false},
        {"US", false, false},
        {"US=", false, false},
        {"=5", false, false},
        {"US=abc", false, false},
        {"US=-1", false, false},
        {"US=inf", false, false},
        {"US=1=2", false, false},
        {"main=1.5", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCountryNumbersText(c.text), c.countryNumbers) << c.text;
        EXPECT_EQ(IsMapCountsText(c.text), c.mapCounts) << c.text;
    }
    EXPECT_EQ(ParseCountryNumbers("US=20;GB=10;"), (std::map<std::string, float>{{"GB", 10.0f}, {"US", 20.0f}}));
    // The names come back trimmed, so " main " is stored under "main" and a lookup by the plain
    // name finds it.
    EXPECT_EQ(ParseMapCounts(" main = 10 ;alt=4"), (std::map<std::string, int>{{"alt", 4}, {"main", 10}}));
    // The ad value's own reading skips bad parts and keeps the good ones.
    EXPECT_EQ(ParseCountryNumbersLenient("US=20;bad;GB=x;FR=1"), (std::map<std::string, float>{{"FR", 1.0f}, {"US", 20.0f}}));
}

// A rule is checked after conversion: 2.5 becomes 2 for mab_lookahead and passes, while "abc"
// fails before any range is looked at. Zero may be accepted where a small positive number is not:
// touch_flush_interval_ms takes 0 and -1 but refuses 1.
TEST(ConfigRulesTest, KeysAcceptOnlyValuesOfTheirRule) {
    struct Case {
        const char* key;
        ConfigValue value;
        bool accepted;
    } cases[] = {
        {"beacon_flush_interval_ms", int64_t(-1), false},
        {"beacon_flush_interval_ms", int64_t(0), true},  // no loop: every record flushes
        {"beacon_flush_interval_ms", int64_t(5000), true},
        {"beacon_timeout_ms", int64_t(-5), false},
        {"beacon_timeout_ms", int64_t(999), false},
        {"beacon_timeout_ms", int64_t(10000), true},
        {"touch_flush_interval_ms", int64_t(1), false},
        {"touch_flush_interval_ms", int64_t(0), true},   // off
        {"touch_flush_interval_ms", int64_t(-1), true},  // off too
        {"touch_flush_interval_ms", int64_t(5000), true},
        {"mab_lookahead", int64_t(-3), false},
        {"mab_lookahead", int64_t(0), true},
        {"mab_lookahead", int64_t(3), true},
        {"mab_lookahead", 2.5, true},                    // converts to 2
        {"mab_lookahead", std::string("abc"), false},    // does not convert
        {"ecpms", std::string("US=2.5"), true},
        {"ecpms", std::string("{\"US\":2.5,\"default\":0.5}"), false},
        {"ecpms", std::monostate{}, true},
        {"mab_default_levels", std::string("main=10"), true},
        {"mab_default_levels", std::string("main"), false},
        {"idle_sec", 30.0, true},                        // a key without a rule: its type only
        {"idle_sec", std::string("soon"), false},
    };
    const ConfigFieldTable& table = ConfigBase::ClassFields();
    for (const auto& c : cases) {
        const ConfigFieldDesc* f = table.Find(c.key);
        // Find returns a null pointer for an unknown key, and the pointer is used below. The
        // assertion ends the whole test, so the cases after a misspelt key do not run.
        ASSERT_TRUE(f) << c.key;
        // Declared inside the loop so that the reason for one refusal cannot carry over to the
        // next case.
        std::string why;
        EXPECT_EQ(f->Accepts(c.value, &why), c.accepted) << c.key << " = " << ConfigValueText(c.value);
        // The reason is filled in exactly when the value is refused, so a caller can rely on
        // having a text to report.
        EXPECT_EQ(why.empty(), c.accepted) << c.key << ": " << why;
    }
}

} // namespace

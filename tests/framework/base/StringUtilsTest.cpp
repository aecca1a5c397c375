// String helpers: capping, splitting and locale-independent parsing.
#include "framework/base/StringUtils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace Zantic::Zanlib;

namespace {

using Strings = std::vector<std::string>;

// Feeds the string helpers small tables of input and expected output. They report bad text in
// different ways: the number array parsers throw, while ToFloat and ToInt return an empty
// optional. The last test changes the C locale of the whole process, parses under it, and puts the
// saved locale back before it ends.
TEST(StringUtils, IsNullOrEmpty) {
    EXPECT_TRUE(IsNullOrEmpty(std::optional<std::string>{}));
    EXPECT_TRUE(IsNullOrEmpty(std::string()));
    EXPECT_TRUE(IsNullOrEmpty(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(IsNullOrEmpty(std::string(" ")));
}

TEST(StringUtils, CapLength) {
    struct Case { std::string in; int max; std::string suffix; std::string out; };
    // The limit includes the suffix: ten characters capped at 8 with a four-character suffix keep
    // 8 - 4 = 4 of the text. At a limit of 4 just the suffix is left, and text that already fits
    // comes back unchanged.
    const Case cases[] = {
        {"abcdefghij", 8, " ...", "abcd ..."},
        {"abcdefgh", 8, " ...", "abcdefgh"},
        {"abcdefghij", 4, " ...", " ..."},
        {"abcdef", 3, "~", "ab~"},
        // Characters, not bytes: the cut keeps whole code points.
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 5, "..", "\u00e9\u00e9\u00e9.."},
    };
    for (const auto& c : cases) EXPECT_EQ(CapLength(c.in, c.max, c.suffix), c.out) << c.in;
    // A cut to 2 with the default suffix throws, yet the same limit is accepted below because that
    // text needs no cut.
    EXPECT_THROW(CapLength("abcdefghij", 2), std::out_of_range);
    EXPECT_EQ(CapLength("ab", 2), "ab");
}

TEST(StringUtils, ParseAsStringArray) {
    struct Case { std::string in; bool trim, removeEmpty; Strings out; };
    // Empty pieces are removed before trimming: the lone space in the first case survives the
    // removal and is then trimmed to an empty string, while the piece between two adjacent commas
    // is gone.
    const Case cases[] = {
        {"a, ,b,,c ", true, true, {"a", "", "b", "c"}},
        {"a, ,b,,c ", false, true, {"a", " ", "b", "c "}},
        {"a,,b", true, false, {"a", "", "b"}},
        {"", true, true, {}},
        {",", true, false, {"", ""}},
        {" x ", true, true, {"x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseAsStringArray(c.in, c.trim, c.removeEmpty), c.out) << c.in;
}

TEST(StringUtils, ParseNumberArrays) {
    EXPECT_EQ(ParseAsIntArray("1, 2,3,,"), (std::vector<int32_t>{1, 2, 3}));
    // Spaces separate numbers just as commas do, and a leading plus is accepted.
    EXPECT_EQ(ParseAsIntArray("-4 +5"), (std::vector<int32_t>{-4, 5}));
    EXPECT_EQ(ParseAsLongArray("9000000000, -1"), (std::vector<int64_t>{9000000000LL, -1}));
    EXPECT_TRUE(ParseAsIntArray(" , ").empty());
    EXPECT_THROW(ParseAsIntArray("1, x"), std::invalid_argument);
    EXPECT_THROW(ParseAsIntArray("1.5"), std::invalid_argument);
    // 9000000000 exceeds the 32-bit maximum of 2147483647 and throws out_of_range, while text that
    // is not a whole number throws invalid_argument. The 64-bit parser above accepts the same
    // number.
    EXPECT_THROW(ParseAsIntArray("9000000000"), std::out_of_range);
}

TEST(StringUtils, SplitOnceAndSplitLast) {
    // The two helpers differ in whether they cut at the first or the last separator; without one,
    // the whole text comes back as a single piece.
    EXPECT_EQ(SplitOnce("a-b-c", '-'), (Strings{"a", "b-c"}));
    EXPECT_EQ(SplitLast("a-b-c", '-'), (Strings{"a-b", "c"}));
    EXPECT_EQ(SplitOnce("abc", '-'), (Strings{"abc"}));
    EXPECT_EQ(SplitLast("abc", '-'), (Strings{"abc"}));
    EXPECT_EQ(SplitOnce("-", '-'), (Strings{"", ""}));
}

TEST(StringUtils, ToFloatAndToInt) {
    struct FloatCase { const char* in; std::optional<float> out; };
    // Outer spaces are ignored, but the rest of the text must be used up: "1.5x" gives no value
    // and not 1.5.
    const FloatCase floats[] = {
        {"1.5", 1.5f}, {" -2.25 ", -2.25f}, {"+3", 3.0f}, {"1e3", 1000.0f},
        {"1,5", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"1.5x", std::nullopt},
    };
    for (const auto& c : floats) EXPECT_EQ(ToFloat(c.in), c.out) << c.in;

    struct IntCase { const char* in; std::optional<int32_t> out; };
    // 2147483648 is one above the 32-bit maximum, so overflow gives no value and not a wrapped
    // one.
    const IntCase ints[] = {
        {"42", 42}, {" -7", -7}, {"+8", 8}, {"2147483647", 2147483647},
        {"2147483648", std::nullopt}, {"4.0", std::nullopt}, {"+-1", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : ints) EXPECT_EQ(ToInt(c.in), c.out) << c.in;
}

// Under a comma-decimal C locale numbers still read with a dot, as settings files write them.
TEST(StringUtils, ParsingIgnoresACommaDecimalLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale call may overwrite the text behind the returned
    // pointer.
    std::string saved = previous ? previous : "C";
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    bool switched = false;
    for (const char* loc : candidates) {
        // setlocale returns null and changes nothing when a locale is not installed, so the first
        // available candidate is used.
        if (std::setlocale(LC_ALL, loc)) { switched = true; break; }
    }
    if (switched) { EXPECT_STREQ(std::localeconv()->decimal_point, ","); }
    EXPECT_EQ(ToFloat("0.25"), 0.25f);
    EXPECT_EQ(ToFloat("0,25"), std::nullopt);
    EXPECT_EQ(ParseAsIntArray("1,2"), (std::vector<int32_t>{1, 2}));
    std::setlocale(LC_ALL, saved.c_str());
    // GTEST_SKIP leaves the test at once, so it comes after the checks and after the locale is
    // restored.
    if (!switched) GTEST_SKIP() << "no comma-decimal locale installed; parsed under the C locale only";
}

} // namespace

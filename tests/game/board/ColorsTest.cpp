/*
 * Pins down the board's colours: the palette and its ids, the range checks, the text and HTML
 * parsers, and the mixing of weighted colours. Tables of cases are walked in loops, with
 * SCOPED_TRACE naming the row that failed. Computed colours go through ExpectColor, which allows a
 * small tolerance, while two routes to the same palette colour are compared exactly.
 */
#include "game/board/Colors.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Solvane;
using engine::Color;

namespace {

// Compares channel by channel, so a failure tells which one is off. The tolerance absorbs float
// rounding in values such as 1/3 or 128/255.
void ExpectColor(Color actual, Color expected, float eps = 1e-5f) {
    EXPECT_NEAR(actual.r, expected.r, eps);
    EXPECT_NEAR(actual.g, expected.g, eps);
    EXPECT_NEAR(actual.b, expected.b, eps);
    EXPECT_NEAR(actual.a, expected.a, eps);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Palette and ids
// ---------------------------------------------------------------------------------------------

TEST(Colors, EveryIdHasItsColourAndName) {
    // A null hex marks black and white, whose negative ids have no place in the palette.
    struct Case { ColorID id; int value; Color expected; const char* name; const char* hex; };
    const Case cases[] = {
        {ColorID::Black, -2, {0, 0, 0, 1}, "Black", nullptr},
        {ColorID::White, -1, {1, 1, 1, 1}, "White", nullptr},
        {ColorID::Red, 0, {1, 0, 0, 1}, "Red", "#ff0000"},
        {ColorID::Orange, 1, {1, 128 / 255.0f, 0, 1}, "Orange", "#ff8000"},
        {ColorID::Yellow, 2, {1, 1, 0, 1}, "Yellow", "#ffff00"},
        {ColorID::Green, 3, {0, 1, 0, 1}, "Green", "#00ff00"},
        {ColorID::Cyan, 4, {0, 1, 1, 1}, "Cyan", "#00ffff"},
        {ColorID::Blue, 5, {0, 0, 1, 1}, "Blue", "#0000ff"},
        {ColorID::Violet, 6, {128 / 255.0f, 0, 1, 1}, "Violet", "#8000ff"},
        {ColorID::Magenta, 7, {1, 0, 1, 1}, "Magenta", "#ff00ff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.id), c.value);
        EXPECT_EQ(ColorIdName(c.id), c.name);
        EXPECT_TRUE(IsValidColorId(c.value));
        ExpectColor(Colors::GetByID(c.id), c.expected);
        // The enum and the integer overload have to agree exactly.
        EXPECT_EQ(Colors::GetByID(c.id), Colors::GetByID(c.value));
        // The id doubles as the palette index here, so -2 and -1 must be kept out of these
        // lookups.
        if (c.hex) {
            EXPECT_EQ(Colors::PalletHex()[c.value], c.hex);
            EXPECT_EQ(Colors::Pallet()[c.value], Colors::GetByID(c.value));
            // With a palette index given, the second argument must not alter the colour.
            EXPECT_EQ(Colors::GetColor(c.value, 123.0f), Colors::GetByID(c.value));
        }
    }
    EXPECT_EQ(Colors::kPalletSize, 8);
}

TEST(Colors, IdsOutsideTheRangeAreRejected) {
    // -3 and 8 are the nearest neighbours of the valid range -2..7; the int extremes catch range
    // arithmetic that would overflow.
    for (int id : {-3, 8, 12, 99, -100, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(IsValidColorId(id));
        EXPECT_THROW(Colors::GetByID(id), std::out_of_range);
        EXPECT_THROW(Colors::GetByID(static_cast<ColorID>(id)), std::out_of_range);
        // The name lookup answers a bad id with an empty name, where the colour lookup throws.
        EXPECT_EQ(ColorIdName(static_cast<ColorID>(id)), "");
    }
    // The palette index has no black or white.
    EXPECT_THROW(Colors::GetColor(-1), std::out_of_range);
    EXPECT_THROW(Colors::GetColor(-2), std::out_of_range);
    EXPECT_THROW(Colors::GetColor(8), std::out_of_range);
}

// ---------------------------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------------------------

TEST(Colors, TryParseWordsAndIntegers) {
    // An empty raw means TryParse must refuse the text: words are case-sensitive, the whole string
    // must be the number, one sign is allowed, and a value too large for int is no match.
    struct Case { const char* text; std::optional<int> raw; std::optional<int> checked; };
    const Case cases[] = {
        {"white", -1, -1},   {"black", -2, -2},   {"3", 3, 3},
        {"12", 12, 12},      {"-2", -2, -2},      {"+7", 7, 7},
        {"White", {}, {}},   {"BLACK", {}, {}},   {"", {}, {}},
        {"3x", {}, {}},      {" 3", {}, {}},      {"3.0", {}, {}},
        {"+", {}, {}},       {"+-3", {}, {}},     {"99999999999", {}, {}},
        {"-3", -3, {}},      {"8", 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto raw = Colors::TryParse(c.text);
        // Stops on a mismatch, so the dereferences below run only when both sides hold a value.
        ASSERT_EQ(raw.has_value(), c.raw.has_value());
        if (raw) { EXPECT_EQ(static_cast<int>(*raw), *c.raw); }
        // The checked reader keeps only -2..7.
        auto checked = Colors::ParseColorId(c.text);
        // For "8" the raw parse yields 8, but 8 is no valid id, so the checked reader must return
        // nothing.
        const bool inRange = c.raw && IsValidColorId(*c.raw);
        ASSERT_EQ(checked.has_value(), inRange);
        if (checked) { EXPECT_EQ(static_cast<int>(*checked), *c.raw); }
    }
}

TEST(Colors, GetPalletParsesHtmlColoursAndZeroesTheRest) {
    // Each input keeps its position in the result, even when it cannot be parsed. "#abc" doubles
    // its digits to aa, bb, cc, and the fourth pair of "#00FF0080" is the alpha, 0x80 = 128.
    auto out = Colors::GetPallet({"#ff0000", "nope", "#00FF0080", "#abc", "#12345", "ff0000", "#gg0000"});
    ASSERT_EQ(out.size(), 7u);
    ExpectColor(out[0], {1, 0, 0, 1});
    ExpectColor(out[1], {0, 0, 0, 0});
    ExpectColor(out[2], {0, 1, 0, 128 / 255.0f});
    ExpectColor(out[3], {0xaa / 255.0f, 0xbb / 255.0f, 0xcc / 255.0f, 1});
    // Wrong length, missing '#' and non-hex digits all give zero in every channel, alpha included.
    for (int i = 4; i < 7; ++i) ExpectColor(out[i], {0, 0, 0, 0});
}

// ---------------------------------------------------------------------------------------------
// Mixing
// ---------------------------------------------------------------------------------------------

TEST(Colors, MixIsTheWeightedMeanAtFullBrightness) {
    // The mean is scaled until its largest channel is 1. Red 3 and green 1 average to (0.75, 0.25,
    // 0), and dividing by 0.75 gives (1, 1/3, 0). A lone dim blue therefore comes out fully
    // bright, and no shares or no total weight gives opaque black.
    struct Case { const char* name; ColorShares shares; Color expected; };
    const Case cases[] = {
        {"empty", {}, {0, 0, 0, 1}},
        {"red and yellow", {{ColorID::Red, 1}, {ColorID::Yellow, 1}}, {1, 0.5f, 0, 1}},
        {"red and blue", {{ColorID::Red, 1}, {ColorID::Blue, 1}}, {1, 0, 1, 1}},
        {"weighted", {{ColorID::Red, 3}, {ColorID::Green, 1}}, {1, 1 / 3.0f, 0, 1}},
        {"dim blue", {{ColorID::Blue, 0.25f}}, {0, 0, 1, 1}},
        {"white and red", {{ColorID::White, 1}, {ColorID::Red, 1}}, {1, 0.5f, 0.5f, 1}},
        {"no weight", {{ColorID::Red, 0}}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectColor(Colors::Mix(c.shares), c.expected);
    }
}

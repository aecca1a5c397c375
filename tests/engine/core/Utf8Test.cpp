// Utf8: well-formed text passes unchanged; each ill-formed part becomes one U+FFFD.
#include "engine/core/Utf8.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Utf8::IsValid;
using engine::Utf8::Repair;

const std::string R = "\xEF\xBF\xBD";

TEST(Utf8Test, RepairByCase) {
    struct Case {
        std::string in;
        bool valid;
        std::string out;
    };
    const Case cases[] = {
        {"", true, ""},
        {"plain ascii", true, "plain ascii"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\xFF" "b", false, "a" + R + "b"},                    // a byte that never starts a sequence
        {"\xC0\xAF", false, R + R},                             // overlong '/'
        {"\xE0\x80\xAF", false, R + R + R},                     // overlong three-byte form
        {"\xED\xA0\x80", false, R + R + R},                     // a surrogate
        {"\xF4\x90\x80\x80", false, R + R + R + R},             // above U+10FFFF
        {"\xE2\x82", false, R},                                 // cut short: one part
        {"\xE2\x82" "A", false, R + "A"},                       // broken by ASCII, which is kept
        {"\xF0\x9F\x98" "\xF0\x9F\x98\x80", false, R + "\xF0\x9F\x98\x80"},
        {"\x80\x80", false, R + R},                             // stray continuation bytes
        {"id=%FF\xFF", false, "id=%FF" + R},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValid(c.in), c.valid) << c.in;
        EXPECT_EQ(Repair(c.in), c.out) << c.in;
        // Whatever came in, the repaired text is accepted by the JSON writer.
        EXPECT_TRUE(IsValid(Repair(c.in)));
        EXPECT_NO_THROW((void)nlohmann::json(Repair(c.in)).dump()) << c.in;
    }
}

TEST(Utf8Test, EveryByteAloneAndAfterALeadRepairsToValidText) {
    for (int a = 0; a < 256; ++a) {
        for (int b : {0x00, 0x41, 0x80, 0xBF, 0xC3, 0xFF}) {
            std::string s{static_cast<char>(a), static_cast<char>(b)};
            EXPECT_TRUE(IsValid(Repair(s))) << a << " " << b;
        }
    }
}

TEST(Utf8Test, TruncateCutsBeforeACharacter) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    struct Case {
        std::string in;
        size_t max;
        std::string out;
    };
    const Case cases[] = {
        {"abc", 5, "abc"},           {"abc", 2, "ab"},          {"a" + euro, 4, "a" + euro},
        {"a" + euro, 3, "a"},        {"a" + euro, 2, "a"},      {"a" + euro, 1, "a"},
        {euro + euro, 5, euro},      {"", 0, ""},               {euro, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::Utf8::Truncate(c.in, c.max), c.out) << c.in << " " << c.max;
        EXPECT_TRUE(IsValid(engine::Utf8::Truncate(c.in, c.max)));
    }
}

} // namespace

// Stored encodings: each round-trips through the real store across a reopen and sits under
// the exact store key other installs wrote.
#include "framework/state/ZanticPrefs.h"
#include "tests/framework/state/StateTestSupport.h"

#include <functional>
#include <limits>

using namespace Zantic::Zanlib;

namespace {

// Gone is -1, a number GetEnum does not hand back: the last row of the table stores Gone, and the
// read returns Green, the default passed in.
enum class Color32 : int32_t { Red = 0, Green = 1, Gone = -1 };

class ZanticPrefsTest : public statetest::PrefsFixture {};

// One row of the encoding table. All rows are written into the same store before the single
// reopen, so each needs a key of its own; a shared key would let a later row overwrite an earlier
// one.
struct EncodingCase {
    const char* what;
    std::function<void()> write;
    // The full key in the store, prefixes included, spelled out as a literal so that a changed
    // prefix fails the test instead of moving along with the code.
    const char* storeKey;
    engine::PrefKind kind;
    std::function<void()> check;  // runs after the reopen
};

TEST_F(ZanticPrefsTest, EveryEncodingRoundTripsUnderItsStoreKey) {
    // The odd 123 ms at the end would expose an encoding that rounds to whole seconds.
    const DateTime when = DateTime::FromUnixMs(1700000000123);
    // Apart from the last row, the default given to each read differs from the stored value, so a
    // lost key shows up as a failure and cannot pass by luck.
    const std::vector<EncodingCase> cases = {
        {"bool true", [] { ZanticPrefs::SetBool("b1", true); }, "b1", engine::PrefKind::Int,
         [] { EXPECT_TRUE(ZanticPrefs::GetBool("b1", false)); EXPECT_EQ(ZanticPrefs::GetInt("b1", 9), 1); }},
        {"bool false", [] { ZanticPrefs::SetBool("b0", false); }, "b0", engine::PrefKind::Int,
         [] { EXPECT_FALSE(ZanticPrefs::GetBool("b0", true)); EXPECT_EQ(ZanticPrefs::GetInt("b0", 9), 0); }},
        {"int", [] { ZanticPrefs::SetInt("i", -42); }, "i", engine::PrefKind::Int,
         [] { EXPECT_EQ(ZanticPrefs::GetInt("i", 0), -42); }},
        {"float", [] { ZanticPrefs::SetFloat("f", 0.1f); }, "f", engine::PrefKind::Float,
         [] { EXPECT_EQ(ZanticPrefs::GetFloat("f", 0), 0.1f); }},
        {"string", [] { ZanticPrefs::SetString("s", "hello"); }, "s", engine::PrefKind::String,
         [] { EXPECT_EQ(ZanticPrefs::GetString("s", "x"), "hello"); }},
        {"empty string", [] { ZanticPrefs::SetString("se", ""); }, "se", engine::PrefKind::String,
         [] { EXPECT_EQ(ZanticPrefs::GetString("se", "x"), std::string()); }},
        {"null string", [] { ZanticPrefs::SetString("sn", std::nullopt); }, "sn", engine::PrefKind::String,
         [] { EXPECT_EQ(ZanticPrefs::GetString("sn", "x"), std::nullopt);
              // Null is kept as a marker text, which is how it stays distinct from an absent key:
              // the read gives nullopt and not the default "x". Reading the engine store directly
              // shows the raw text.
              EXPECT_EQ(engine::PrefsStore::Main().GetString("sn"), "__NULL_VAL__"); }},
        {"long", [] { ZanticPrefs::SetLong("a", -5); }, "zantic_long_a", engine::PrefKind::String,
         [] { EXPECT_EQ(ZanticPrefs::GetLong("a", 0), -5);
              // A long is held as decimal text in a String entry, so the full 64-bit range fits,
              // as the next row checks with the largest value.
              EXPECT_EQ(engine::PrefsStore::Main().GetString("zantic_long_a"), "-5"); }},
        {"long max", [] { ZanticPrefs::SetLong("lm", std::numeric_limits<int64_t>::max()); }, "zantic_long_lm",
         engine::PrefKind::String, [] { EXPECT_EQ(ZanticPrefs::GetLong("lm", 0), std::numeric_limits<int64_t>::max()); }},
        {"date-time", [when] { ZanticPrefs::SetDateTime("d", when); }, "zantic_long_zantic_datetime_d",
         engine::PrefKind::String, [when] {
             DateTime back = ZanticPrefs::GetDateTime("d", {});
             // The kind travels in the top bits of the packed number and must be masked off again,
             // so the ticks come back equal to the original ones. The key has two prefixes because
             // the packed value is stored as a long.
             EXPECT_EQ(back.ticks, when.ticks);
             EXPECT_EQ(back.kind, DateTimeKind::Utc);
             EXPECT_EQ(back.ToUnixMs(), 1700000000123);
             // UTC kind sets bit 62 over the ticks.
             EXPECT_EQ(engine::PrefsStore::Main().GetString("zantic_long_zantic_datetime_d"),
                       std::to_string(when.ticks | 0x4000000000000000LL)); }},
        {"enum", [] { ZanticPrefs::SetEnum("e", Color32::Green); }, "zantic_enum_e", engine::PrefKind::Int,
         [] { EXPECT_EQ(ZanticPrefs::GetEnum("e", Color32::Red), Color32::Green); }},
        {"enum -1 member", [] { ZanticPrefs::SetEnum("em", Color32::Gone); }, "zantic_enum_em", engine::PrefKind::Int,
         [] { EXPECT_EQ(ZanticPrefs::GetEnum("em", Color32::Green), Color32::Green); }},
    };
    for (auto& c : cases) c.write();
    // Closing and opening the store between writes and checks makes the values come from disk, not
    // from memory.
    Reopen();
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A value could round-trip through its own getter and still sit under another key or kind.
        // Asking the store itself rules that out.
        EXPECT_EQ(Store().KindOf(c.storeKey), c.kind);
        c.check();
    }
}

TEST_F(ZanticPrefsTest, AbsentAndForeignValuesReadAsDefaults) {
    // Written straight to the store, past the bool encoding. A present 2 reads as false even with
    // a default of true, so the default counts for absent keys and not for odd values.
    Store().SetInt("two", 2);
    EXPECT_FALSE(ZanticPrefs::GetBool("two", true));   // only exactly 1 is true
    EXPECT_TRUE(ZanticPrefs::GetBool("absent", true));
    EXPECT_FALSE(ZanticPrefs::GetBool("absent", false));
    ZanticPrefs::SetLong("a", -5);
    Store().SetInt("a", 3);
    EXPECT_EQ(ZanticPrefs::GetLong("a", 0), -5);       // int under the plain key is separate
    // The whole text must be a number in range. "12abc" does not give 12, "1.5" does not give 1, a
    // leading space is refused, and the 20-digit value is beyond the 64-bit maximum of
    // 9223372036854775807, which has 19 digits.
    for (const char* text : {"12abc", "", " 5", "99999999999999999999", "1.5"}) {
        Store().SetString("zantic_long_t", text);
        EXPECT_EQ(ZanticPrefs::GetLong("t", 7), 7) << text;
    }
    const DateTime x = DateTime::FromUnixMs(5);
    EXPECT_EQ(ZanticPrefs::GetDateTime("d", x), x);
    // SetLong adds "zantic_long_" to this name, which lands on the very key GetDateTime("m")
    // reads. A stored -1 there counts as no date and gives the default.
    ZanticPrefs::SetLong("zantic_datetime_m", -1);
    EXPECT_EQ(ZanticPrefs::GetDateTime("m", x), x);
    Store().SetInt("zantic_enum_n", 77);                // names no member: cast through
    // The enum has a fixed underlying type, so holding 77 is valid C++ although no member has that
    // value.
    EXPECT_EQ(static_cast<int32_t>(ZanticPrefs::GetEnum("n", Color32::Red)), 77);
    EXPECT_EQ(ZanticPrefs::GetString("nothing", std::nullopt), std::nullopt);
    EXPECT_EQ(ZanticPrefs::GetString("nothing", "d"), "d");
}

TEST_F(ZanticPrefsTest, LocalDateTimePacksNegativeAndReadsBackLocal) {
    DateTime utc = DateTime::FromUnixMs(1600000000000);
    // A UTC value already packs with bit 62 set; adding bit 63 makes FromBinary read it as Local.
    // Bit 63 is also the sign bit, so the packed number is negative.
    DateTime local = DateTime::FromBinary(utc.ToBinary() | static_cast<int64_t>(0x8000000000000000ULL));
    ASSERT_EQ(local.kind, DateTimeKind::Local);
    ZanticPrefs::SetDateTime("loc", local);
    // A minus sign at the front is normal for local times, so a reader must not take negative
    // numbers in general for a missing date; of these, the tests treat -1 as absent.
    EXPECT_EQ(Store().GetString("zantic_long_zantic_datetime_loc").value().front(), '-');
    Reopen();
    DateTime back = ZanticPrefs::GetDateTime("loc", {});
    EXPECT_EQ(back.kind, DateTimeKind::Local);
    EXPECT_EQ(back.ticks, local.ticks);
    // Converting back must reach the instant the test started from, whatever time zone the machine
    // runs in.
    EXPECT_EQ(back.ToUniversalTime().ticks, utc.ticks);
}

} // namespace

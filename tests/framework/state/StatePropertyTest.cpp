// State properties, the state tree and dictionaries over the real prefs store.
#include "framework/state/DictStateProperty.h"
#include "framework/state/InfraState.h"
#include "framework/state/StateBase.h"
#include "tests/framework/state/StateTestSupport.h"

#include <cmath>
#include <limits>

using namespace Zantic::Zanlib;

namespace {

// Runs typed state properties, a small state tree and string-keyed dictionaries against the
// process-wide prefs store. Properties built with a null parent are tested alone, and what they
// persist is checked by reading the raw store keys. The tree tests build a root whose child states
// receive it as their parent, then look properties up by name from the root. Where a value must
// survive a restart, the test reopens the store and builds new property objects, because the old
// ones hold their values in memory.
class StatePropertyTest : public statetest::PrefsFixture {};

TEST_F(StatePropertyTest, InitialValueIsReadButNeverWritten) {
    // Reading a default must not store it. ValueSet would then answer true for a value nobody set,
    // and the stored copy would win over a later default.
    IntStateProperty p(nullptr, "wins", [] { return 999; });
    EXPECT_EQ(p.Value(), 999);
    EXPECT_FALSE(Store().HasKey("game.wins"));
    EXPECT_FALSE(p.ValueSet());
}

TEST_F(StatePropertyTest, SetBeforeReadWritesAndRaisesBothEvents) {
    IntStateProperty p(nullptr, "wins", [] { return 999; });
    std::vector<std::pair<int, int>> changes;
    int plain = 0;
    p.OnChange.Subscribe([&](int o, int n) { changes.emplace_back(o, n); });
    p.OnChangeNoParams.Subscribe([&] { ++plain; });
    // The property has not been read yet, so the event gives 0 as the old value and not the
    // initialiser's 999. Comparing with the initialiser would make this assignment look equal and
    // skip both the write and the events.
    p = 999;
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 999}}));
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(Store().GetInt("game.wins"), 999);
    p = 999;  // cached and equal: nothing
    EXPECT_EQ(plain, 1);
    EXPECT_TRUE(p.ValueSet());
}

TEST_F(StatePropertyTest, StoredKeysFollowLegacyNameAndTypePrefix) {
    BoolStateProperty music(nullptr, "music.enabled");
    // The last argument is the whole store key, so this value goes without the "game." prefix that
    // music gets.
    BoolStateProperty audio(nullptr, "audio.enabled", {}, PersistTiming::OnQuit, {}, "audio.enabled");
    LongStateProperty ms(nullptr, "game_ms");
    DateTimeStateProperty when(nullptr, "seen");
    music = true;
    audio = true;
    ms = int64_t{42};
    when = DateTime::FromUnixMs(1);
    EXPECT_EQ(Store().GetInt("game.music.enabled"), 1);
    EXPECT_EQ(Store().GetInt("audio.enabled"), 1);
    // A 64-bit value is kept as decimal text under its own prefix. The date's key nests a second
    // prefix inside the long one.
    EXPECT_EQ(Store().GetString("zantic_long_game.game_ms"), "42");
    EXPECT_TRUE(Store().HasKey("zantic_long_zantic_datetime_game.seen"));
    Reopen();
    LongStateProperty ms2(nullptr, "game_ms");
    DateTimeStateProperty when2(nullptr, "seen");
    EXPECT_TRUE(ms2.ValueSet());   // tested under the prefixed store key
    EXPECT_TRUE(when2.ValueSet());
    EXPECT_EQ(ms2.Value(), 42);
}

TEST_F(StatePropertyTest, EqualityRulesSuppressEvents) {
    int events = 0;
    FloatStateProperty f(nullptr, "f");
    f.OnChangeNoParams.Subscribe([&] { ++events; });
    // NaN raises 1 and the second NaN counts as equal, although NaN == NaN is false in C++. Then
    // 0.0 raises 2 and -0.0 equals it. A plain != would raise an event on every NaN assignment.
    f = std::nanf("");
    f = std::nanf("");
    f = 0.0f;
    f = -0.0f;
    EXPECT_EQ(events, 2);
    DateTimeStateProperty d(nullptr, "d");
    d.OnChangeNoParams.Subscribe([&] { ++events; });
    DateTime a{DateTime::kUnixEpochTicks, DateTimeKind::Utc};
    d = a;
    // Equal ticks with another kind count as equal, so the total goes only from 2 to 3.
    d = DateTime{a.ticks, DateTimeKind::Unspecified};
    EXPECT_EQ(events, 3);
    StringStateProperty s(nullptr, "s");
    s.OnChangeNoParams.Subscribe([&] { ++events; });
    s = std::optional<std::string>();          // null over default null, before a read: raises
    s = std::optional<std::string>("");        // "" differs from null
    s = std::optional<std::string>("");
    EXPECT_EQ(events, 5);
}

TEST_F(StatePropertyTest, IntArithmeticAndBind) {
    IntStateProperty p(nullptr, "n");
    p = 4;
    // A refused subtraction must leave the value alone: 4 - 5 would fall below zero, so 4 stays.
    // Taking exactly 4 is allowed and ends at 0.
    EXPECT_FALSE(p.SubtractIfPossible(5));
    EXPECT_EQ(p.Value(), 4);
    EXPECT_TRUE(p.SubtractIfPossible(4));
    EXPECT_EQ(p.Value(), 0);
    int events = 0;
    p.OnChangeNoParams.Subscribe([&] { ++events; });
    EXPECT_TRUE(p.SubtractIfPossible(0));
    EXPECT_EQ(events, 0);
    p = 3;
    std::vector<int> seen;
    // Bind calls the handler at once with the current 3, then again on the change to 4.
    p.Bind([&](int v) { seen.push_back(v); });
    p.Add(1);
    EXPECT_EQ(seen, (std::vector<int>{3, 4}));
    p = std::numeric_limits<int32_t>::max();
    // Adding wraps round: 2147483647 + 1 gives -2147483648. A plain int sum could not promise
    // this, as signed overflow is undefined in C++.
    p.Add(1);
    EXPECT_EQ(p.Value(), std::numeric_limits<int32_t>::min());
}

TEST_F(StatePropertyTest, NeverTimingLeavesTheStoreAlone) {
    // With Never, this 7 is neither read (the value is the initialiser's 1) nor overwritten when 5
    // is set.
    Store().SetInt("game.n", 7);
    IntStateProperty p(nullptr, "n", [] { return 1; }, PersistTiming::Never);
    EXPECT_EQ(p.Value(), 1);
    p = 5;
    EXPECT_EQ(Store().GetInt("game.n"), 7);
}

TEST_F(StatePropertyTest, FixerCorrectsFirstReadWithoutEvent) {
    Store().SetInt("game.level", -3);
    int events = 0;
    // The fixer gets the stored -3 and returns 0, which is both the value read and the value put
    // back in the store. Subscribers are not told, so code that needs the corrected value has to
    // read it.
    IntStateProperty p(nullptr, "level", {}, PersistTiming::OnQuit, [](int v) { return v < 0 ? 0 : v; });
    p.OnChangeNoParams.Subscribe([&] { ++events; });
    EXPECT_EQ(p.Value(), 0);
    EXPECT_EQ(Store().GetInt("game.level"), 0);
    EXPECT_EQ(events, 0);
}

TEST_F(StatePropertyTest, ThrowingHandlerStopsLaterHandlersAfterTheWrite) {
    IntStateProperty p(nullptr, "n");
    bool plain = false;
    p.OnChange.Subscribe([](int, int) { throw std::runtime_error("handler"); });
    p.OnChangeNoParams.Subscribe([&] { plain = true; });
    // The store is written first, then OnChange runs, then OnChangeNoParams. The throw therefore
    // leaves 2 stored, skips the plain event and reaches the code that made the assignment.
    EXPECT_THROW(p = 2, std::runtime_error);
    EXPECT_EQ(Store().GetInt("game.n"), 2);
    EXPECT_FALSE(plain);
}

TEST_F(StatePropertyTest, WrongKindInStoreReadsAsAbsent) {
    Store().SetString("game.n", "oops");
    Store().SetInt("game.other", 5);
    IntStateProperty p(nullptr, "n", [] { return 11; });
    IntStateProperty other(nullptr, "other");
    // A string under an int property's key counts as no value, so the initialiser answers.
    EXPECT_EQ(p.Value(), 11);
    EXPECT_EQ(other.Value(), 5);
}

// ---- State tree ---------------------------------------------------------------------------

struct SideState : StateBase {
    explicit SideState(StateBase* parent) : StateBase("SideState", parent) {}
    IntStateProperty Coins{this, "coins"};
    StringStateProperty Nick{this, "nick"};
};

// Declaration order matters: members are built from top to bottom, and the lookup test expects
// Side after Infra so that Coins is the last int property in the tree.
struct State : StateBase {
    State() : StateBase("State") {}
    BoolStateProperty Flag{this, "flag"};
    InfraState Infra{this};
    SideState Side{this};
};

TEST_F(StatePropertyTest, TreeLookupsGoByNameDepthFirst) {
    State root;
    EXPECT_EQ(StateBase::GetRootState(), &root);
    EXPECT_EQ(&root.GetProp("sessions_seen"), &root.Infra.SessionsSeen);
    // This property has two names: lookups use "sessions_seen", while its setting name is
    // "last_session_num".
    EXPECT_EQ(root.Infra.SessionsSeen.SettingName(), "last_session_num");
    EXPECT_EQ(&root.GetSingleProp<int32_t>("coins"), &root.Side.Coins);
    EXPECT_EQ(root.Infra.StateProperties().front(), &root.Infra.CountryCode);
    EXPECT_EQ(root.Infra.StateProperties().back(), &root.Infra.RecordMode_ShowScreens);
    EXPECT_EQ(root.Infra.StateProperties().size(), 46u);
    try { root.GetSingleProp<int32_t>("flag"); FAIL(); }
    catch (const InvalidOperationError& e) { EXPECT_STREQ(e.what(), "State property 'flag' is not of type 'Int32'"); }
    try { root.GetSingleProp<int32_t>("attribution_data"); FAIL(); }
    catch (const InvalidOperationError& e) { EXPECT_STREQ(e.what(), "State property 'attribution_data' is not of type 'Int32'"); }
    try { root.GetProp("nope"); FAIL(); }
    catch (const InvalidOperationError& e) { EXPECT_STREQ(e.what(), "State property 'nope' was not found"); }
    // A second root is refused while it is being built, and the first must stay registered.
    EXPECT_THROW(State second, InvalidOperationError);
    EXPECT_EQ(StateBase::GetRootState(), &root);
    // The reference gets a name and no state, so it has to find the property through the
    // registered root.
    IntStatePropertyRef ref("coins");
    EXPECT_EQ(&ref.StateProperty(), &root.Side.Coins);
    auto ints = root.GetSingleStateProperties<int32_t>();
    EXPECT_EQ(ints.back(), &root.Side.Coins);
}

TEST_F(StatePropertyTest, OverridesFromTexts) {
    State root;
    // Texts are converted to the property's type, and upper-case "TRUE" is accepted. The string
    // property stays null, and the unusable "x" leaves play_num reading 0 without stopping the
    // call.
    root.SetStateValuesFromStrings({{"coins", "12"}, {"nick", "bob"}, {"flag", "TRUE"}, {"play_num", "x"}});
    EXPECT_EQ(root.Side.Coins.Value(), 12);
    EXPECT_EQ(root.Side.Nick.Value(), std::nullopt);
    EXPECT_TRUE(root.Flag.Value());
    EXPECT_EQ(root.Infra.PlayNum.Value(), 0);
    // Entries are applied in the order given and not rolled back: coins becomes 1, "missing"
    // throws, and flag is never reached, so it stays true.
    EXPECT_THROW(root.SetStateValuesFromStrings({{"coins", "1"}, {"missing", "2"}, {"flag", "false"}}),
                 InvalidOperationError);
    EXPECT_EQ(root.Side.Coins.Value(), 1);
    EXPECT_TRUE(root.Flag.Value());
}

// ---- Dictionaries -------------------------------------------------------------------------

TEST_F(StatePropertyTest, DictionaryStoredFormAndRoundTrip) {
    {
        DictStateProperty<std::string, int32_t> d(nullptr, "counts");
        EXPECT_EQ(d.Count(), 0);
        EXPECT_FALSE(Store().HasKey("game.counts"));
        d.SetValue("a", 2);
        EXPECT_EQ(Store().GetString("game.counts"), "{\"a\":2}");
        d.SetValues({{"a", 2}, {"b", 3}});
        EXPECT_EQ(d.GetValue("missing"), 0);
    }
    Reopen();
    DictStateProperty<std::string, int32_t> d(nullptr, "counts");
    EXPECT_EQ(d.GetValue("b"), 3);
    d.Remove("a");
    // Removing the last entry leaves a marker text in the store, not "{}" and not an absent key.
    d.Remove("b");
    EXPECT_EQ(Store().GetString("game.counts"), "__NULL_VAL__");
}

TEST_F(StatePropertyTest, UnparsableDictionaryStartsEmptyAndKeepsOtherValues) {
    // Broken JSON, an array, a value of the wrong type and a JSON null must all read as empty. The
    // dictionary is built anew on each pass so that it reads the text just stored.
    for (const char* bad : {"{not json", "[1,2]", "{\"a\":\"text\"}", "null"}) {
        Store().SetString("game.counts", bad);
        Store().SetInt("game.other", 9);
        DictStateProperty<std::string, int32_t> d(nullptr, "counts");
        EXPECT_EQ(d.Count(), 0) << bad;
        IntStateProperty other(nullptr, "other");
        EXPECT_EQ(other.Value(), 9);
    }
    EXPECT_NO_THROW({ State root; });
}

} // namespace

// WidgetsTest.cpp: the input widgets: the number filter and its parse in the C locale, integer
// truncation and range, dates, the list selection's paging, the bool toggle's row, and the
// choice of widget by type with its refusals.
#include "framework/admin/AdminUIStyle.h"
#include "framework/admin/UISegmentExtensions.h"
#include "framework/base/ExceptionWithData.h"
#include "tests/framework/admin/RecordingGui.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace Zantic::Zanlib;
using admintest::GuiCall;
using admintest::RecordingGui;

namespace {

// A root of 400 x 40 holding one widget row.
struct Panel {
    // The tree that each test appends its widgets to. Pass() draws it, so a widget appended later
    // shows up only from the next pass on.
    SegmentPtr root;
    RecordingGui gui;
    // The recorder gets the same 400 x 40 as the root, so shares of the row come out as exact
    // numbers: half of it is 200 and a tenth is 40.
    Panel() {
        SegmentOptions o;
        o.outerRect = Rect{0, 0, 400, 40};
        o.isRoot = true;
        root = UISegment::Make(o);
        gui.width = 400;
        gui.height = 40;
    }
    void Pass() { gui.Pass(*root); }
    // The one text field of the pass.
    GuiCall Field() {
        // The count check is not fatal. With no field drawn the caller gets a default GuiCall, so
        // the test goes on and reports its other failures instead of reading past the end of an
        // empty vector.
        auto f = gui.Of(GuiCall::TextField);
        EXPECT_EQ(f.size(), 1u);
        return f.empty() ? GuiCall{} : f[0];
    }
    // Types `text` into the field, then draws one more pass (the field then shows the filtered text).
    void Type(const std::string& text) {
        // The first pass lets the widget take the typed text and run its filter and callback; the
        // second records the field as it looks afterwards. With a single pass, Field() and Red()
        // could still describe the state before the filter.
        gui.TypeIntoField(0, text);
        Pass();
        Pass();
    }
    // Judges by the background colour alone and from the last pass drawn, so a Pass() or Type()
    // has to come first. It needs the invalid style's background to differ from that of a valid
    // field.
    bool Red() { return Field().style.background == AdminUIStyle::InvalidTextFieldStyle().background; }
};

// The values have gaps so that a value cannot be mistaken for a position in the list: Green is 5
// but stands second.
enum class Color3 : int32_t { Red = 0, Green = 5, Blue = 9 };

} // namespace

// ---- Numbers ------------------------------------------------------------------------------

TEST(NumberInput, FilterAndParseTable) {
    struct Case {
        const char* typed;
        const char* shown;    // the field's text after the filter
        bool red;             // invalid
        std::vector<double> delivered;
    };
    // The filter works on single characters: the comma, "e", plus sign and spaces go, while
    // digits, points and minus signs stay. So "1,5" becomes 15, not 1.5, and "1e3" becomes 13.
    // What is left may still be no number ("1.2.3", "--1"): the text then stays as it is, the
    // field turns red and nothing is delivered.
    const std::vector<Case> cases = {
        {"1,5", "15", false, {15}},
        {"1e3", "13", false, {13}},
        {"-", "-", true, {}},
        {"", "", true, {}},
        {"2.50", "2.50", false, {2.5}},
        {".5", ".5", false, {0.5}},
        {"3.", "3.", false, {3}},
        {"1.2.3", "1.2.3", true, {}},
        {"--1", "--1", true, {}},
        {" 4 ", "4", false, {4}},
        {"+4", "4", false, {4}},
        {"0", "0", false, {}},  // equal to the value shown: no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new panel for each row, starting from 0. With a shared one, the value left by the row
        // before would decide whether the next counts as a change.
        Panel p;
        std::vector<double> got;
        UISegmentExtensions::AppendDoubleInput(*p.root, "n", 0, [&](double d) { got.push_back(d); });
        p.Pass();
        EXPECT_EQ(p.Field().text, "0");
        p.Type(c.typed);
        EXPECT_EQ(p.Field().text, c.shown);
        EXPECT_EQ(p.Red(), c.red);
        // Type() draws two passes, so comparing the whole vector also proves that a redraw does
        // not deliver the same number again.
        EXPECT_EQ(got, c.delivered);
    }
}

TEST(NumberInput, AMinusAloneIsRedThenCompletedDelivers) {
    Panel p;
    std::vector<double> got;
    UISegmentExtensions::AppendDoubleInput(*p.root, std::nullopt, 7, [&](double d) { got.push_back(d); });
    p.Pass();
    p.Type("-");
    EXPECT_TRUE(p.Red());
    EXPECT_TRUE(got.empty());
    // Typing replaces the whole text. Were it added to the "-" already there, the field would hold
    // "--2" and stay red.
    p.Type("-2");
    EXPECT_FALSE(p.Red());
    EXPECT_EQ(got, std::vector<double>{-2});
    p.Type("-2x");  // filtered back to the same number: nothing new
    EXPECT_EQ(got, std::vector<double>{-2});
}

TEST(NumberInput, ParsesInTheCLocaleWhateverTheProcessLocale) {
    // Only "C" and "C.utf8" exist on the test machine; the parse never consults the locale, so
    // a comma locale (where a locale-bound parser would stop at ".") gives the same answer.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string at once, because a later setlocale call may overwrite the storage the
    // returned pointer refers to.
    std::string saved = old ? old : "C";
    // For a locale that is not installed, setlocale returns null and changes nothing, so the two
    // checks below have to hold in either case.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(ParseInvariantDouble("1.25"), 1.25);
    // The parser itself refuses a comma. Dropping it, as in the "1,5" row of the filter table, is
    // the work of the widget's filter, which runs before the parse.
    EXPECT_EQ(ParseInvariantDouble("1,25"), std::nullopt);
    // The locale belongs to the whole process, so it is put back before other tests run.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberInput, ValuesShowInFixedNotationSoTheFilterCannotChangeThem) {
    struct Case {
        double value;
        const char* shown;
    };
    // Exponent notation would not survive the filter: "1e+20" would turn into "120", another
    // number, and "1e-05" into "1-05", which is no number at all. Fixed notation holds only
    // characters that the filter keeps.
    for (Case c : {Case{1e20, "100000000000000000000"}, Case{1e-5, "0.00001"}, Case{-2.5, "-2.5"}, Case{15, "15"}}) {
        Panel p;
        int changes = 0;
        UISegmentExtensions::AppendDoubleInput(*p.root, "n", c.value, [&](double) { ++changes; });
        p.Pass();
        // The second pass would catch a field that takes its own drawn text for an edit.
        p.Pass();
        EXPECT_EQ(p.Field().text, c.shown);
        EXPECT_FALSE(p.Red());
        EXPECT_EQ(changes, 0) << "an untouched field must not change the value";
    }
}

TEST(NumberInput, IntegerInputTruncatesAndRefusesNumbersBeyondItsRange) {
    Panel p;
    std::vector<int32_t> got;
    // The callback reads the value with std::get<int32_t>, which throws if any other type is
    // delivered, so each delivery also checks that the double was turned into an int32_t.
    UISegmentExtensions::AppendInput(*p.root, AdminType::Int32(), "Int32 level", int32_t(1),
                                     [&](const AdminValue& v) { got.push_back(std::get<int32_t>(v)); });
    p.Pass();
    p.Type("3.7");
    p.Type("3.2");  // the double changed: delivered again, still 3
    p.Type("-3.9");
    // Truncation goes towards zero: 3.7 and 3.2 both give 3, and -3.9 gives -3, where rounding
    // down would give -4. Changes are detected on the double before truncation, hence the repeated
    // 3.
    EXPECT_EQ(got, (std::vector<int32_t>{3, 3, -3}));
    p.Type("99999999999");
    EXPECT_TRUE(p.Red());
    // The largest int32_t has an exact double, so the upper bound itself is accepted.
    p.Type("2147483647");
    EXPECT_FALSE(p.Red());
    EXPECT_EQ(got.back(), 2147483647);
    // Three truncated numbers and the maximum make four; the number beyond the range was not
    // delivered, not even clamped.
    EXPECT_EQ(got.size(), 4u);

    Panel q;
    std::vector<int64_t> longs;
    // The 64-bit input goes through a double as well, which holds only 53 significant bits. Just
    // below 2^63 doubles lie 1024 apart, so the largest int64_t rounds up to 2^63 and falls out of
    // range, unlike the int32_t maximum above.
    UISegmentExtensions::AppendInput(*q.root, AdminType::Int64(), std::nullopt, int64_t(0),
                                     [&](const AdminValue& v) { longs.push_back(std::get<int64_t>(v)); });
    q.Pass();
    q.Type("9223372036854775807");  // reads as 2^63: beyond the range
    EXPECT_TRUE(q.Red());
    q.Type("-12.9");
    EXPECT_EQ(longs, std::vector<int64_t>{-12});

    Panel f;
    std::vector<float> floats;
    UISegmentExtensions::AppendInput(*f.root, AdminType::Float(), std::nullopt, 0.5f,
                                     [&](const AdminValue& v) { floats.push_back(std::get<float>(v)); });
    f.Pass();
    EXPECT_EQ(f.Field().text, "0.5");
    // A 1 with forty zeros is 1e40: a fine double, but above the largest float of about 3.4e38.
    // The range check is therefore that of the target type, not of the parser.
    f.Type("1" + std::string(40, '0'));  // beyond a float
    EXPECT_TRUE(f.Red());
    f.Type("0.1");
    // Compared as floats: 0.1f widened to a double is not equal to 0.1, so the expected value has
    // to be narrowed in the same way.
    EXPECT_EQ(floats, std::vector<float>{0.1f});
}

// ---- Dates --------------------------------------------------------------------------------

TEST(DateTimeInput, ParseTable) {
    struct Case {
        const char* text;
        bool ok;
        const char* shownBack;  // text form of the parsed value
        DateTimeKind kind;
    };
    // The accepted rows show a date alone (midnight), a space or "T" before the time, optional
    // seconds, a fraction of seven digits and a closing "Z", which overrides the kind passed in.
    // The text form cuts the fraction off: 59.9999999 shows as 59 and does not round up into the
    // year 10000. Refused are days the calendar lacks (2023 is no leap year), hour 24, one-digit
    // months, year 0 and trailing text.
    const std::vector<Case> cases = {
        {"2024-02-29 10:00:00", true, "2024-02-29 10:00:00", DateTimeKind::Local},
        {"2024-02-29", true, "2024-02-29 00:00:00", DateTimeKind::Local},
        {"2024-02-29T23:59", true, "2024-02-29 23:59:00", DateTimeKind::Local},
        {"2024-01-02T03:04:05Z", true, "2024-01-02 03:04:05", DateTimeKind::Utc},
        {"0001-01-01 00:00:00", true, "0001-01-01 00:00:00", DateTimeKind::Local},
        {"9999-12-31 23:59:59.9999999", true, "9999-12-31 23:59:59", DateTimeKind::Local},
        {"2023-02-29", false, "", DateTimeKind::Local},
        {"2024-04-31", false, "", DateTimeKind::Local},
        {"2024-13-01", false, "", DateTimeKind::Local},
        {"2024-01-01 24:00", false, "", DateTimeKind::Local},
        {"2024-1-01", false, "", DateTimeKind::Local},
        {"2024-01-01 10:00:00 junk", false, "", DateTimeKind::Local},
        {"0000-01-01", false, "", DateTimeKind::Local},
        {"", false, "", DateTimeKind::Local},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = ParseInvariantDateTime(c.text, DateTimeKind::Local);
        ASSERT_EQ(d.has_value(), c.ok);
        // A refused row has no value to compare; its shownBack and kind are only placeholders.
        if (!d) continue;
        EXPECT_EQ(AdminValueText(*d), c.shownBack);
        EXPECT_EQ(d->kind, c.kind);
    }
    // Ticks agree with the Unix clock.
    EXPECT_EQ(ParseInvariantDateTime("1970-01-01 00:00:00Z")->ticks, DateTime::kUnixEpochTicks);
    // The half second has to survive as 500 ms, although the text form does not show it.
    EXPECT_EQ(ParseInvariantDateTime("2024-01-02T03:04:05.5Z")->ToUnixMs(), 1704164645500);
}

TEST(DateTimeInput, BadTextTurnsRedAndKeepsTheLastGoodValue) {
    Panel p;
    std::vector<DateTime> got;
    const DateTime start = DateTime::FromUnixMs(0);
    UISegmentExtensions::AppendDateTimeInput(*p.root, "When", start, [&](DateTime d) { got.push_back(d); });
    p.Pass();
    EXPECT_EQ(p.Field().text, "1970-01-01 00:00:00");
    // Well formed, but February has no 30th day. The callback stays silent, so the caller keeps
    // the value it had.
    p.Type("1970-02-30 00:00:00");
    EXPECT_TRUE(p.Red());
    EXPECT_TRUE(got.empty());
    p.Type("1970-01-02 00:00:00");
    EXPECT_FALSE(p.Red());
    ASSERT_EQ(got.size(), 1u);
    // One day is 24 x 60 x 60 x 1000 = 86400000 ms.
    EXPECT_EQ(got[0].ToUnixMs(), 86400000);
    EXPECT_EQ(got[0].kind, DateTimeKind::Utc);  // typed without "Z": the shown value's kind
}

// ---- List selection -----------------------------------------------------------------------

TEST(ListSelect, PagesWithoutWrapAndStartsEmptyWhenTheInitialItemIsMissing) {
    Panel p;
    std::vector<std::pair<std::string, int>> got;
    // The items may mix types, here a string and an int32_t. The initial "zz" matches neither, so
    // the selection starts at index -1 and the item label is empty.
    UISegmentExtensions::AppendListSelect(*p.root, "pick", {AdminValue(std::string("a")), AdminValue(int32_t(2))},
                                          AdminValue(std::string("zz")),
                                          [&](const AdminValue& v, int i) { got.emplace_back(AdminValueText(v), i); });
    p.Pass();
    auto disabled = AdminUIStyle::DisabledButtonStyle().textColor;
    auto enabled = AdminUIStyle::ButtonStyle().textColor;
    EXPECT_EQ(p.gui.Find(GuiCall::Label, "", 0)->style.background, AdminUIStyle::ListSelectionItemStyle().background);
    // At -1 there is nothing before the selection, so "<" looks disabled, while ">" can still move
    // to index 0.
    EXPECT_EQ(p.gui.Find(GuiCall::Button, "<")->style.textColor, disabled);
    EXPECT_EQ(p.gui.Find(GuiCall::Button, ">")->style.textColor, enabled);
    // A disabled arrow differs only in its style: the recorder still finds and clicks it, so the
    // widget itself has to ignore the click.
    ASSERT_TRUE(p.gui.Click(*p.root, "<"));  // from -1 "<" does nothing
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(p.gui.Click(*p.root, ">"));
    ASSERT_TRUE(p.gui.Click(*p.root, ">"));
    ASSERT_TRUE(p.gui.Click(*p.root, ">"));  // at the end: no wrap
    p.Pass();
    EXPECT_TRUE(p.gui.Has(GuiCall::Label, "2"));
    EXPECT_EQ(p.gui.Find(GuiCall::Button, ">")->style.textColor, disabled);
    ASSERT_TRUE(p.gui.Click(*p.root, "<"));
    // Five clicks, three deliveries: "<" at -1 is ignored, ">" gives index 0, ">" gives 1, the
    // third ">" is ignored at the end, and "<" goes back to 0.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"a", 0}, {"2", 1}, {"a", 0}}));

    // Label 5, "<" 1, item 3, ">" 1 of a 400-wide row.
    p.Pass();
    // The shares add up to 10, so one share is 400 / 10 = 40: the label takes 5 x 40 = 200, each
    // arrow 40 and the item 3 x 40 = 120.
    EXPECT_FLOAT_EQ(p.gui.Find(GuiCall::Label, "pick")->rect.width, 200);
    EXPECT_FLOAT_EQ(p.gui.Find(GuiCall::Button, "<")->rect.width, 40);
    EXPECT_FLOAT_EQ(p.gui.Find(GuiCall::Label, "a")->rect.width, 120);
}

TEST(ListSelect, OneItemSelectedHasBothArrowsDisabledAndClicksDeliverNothing) {
    Panel p;
    int calls = 0;
    // The only item is both first and last, so neither arrow has anywhere to go and the callback
    // must stay silent.
    UISegmentExtensions::AppendListSelect(*p.root, std::nullopt, {AdminValue(true)}, AdminValue(true),
                                          [&](const AdminValue&, int) { ++calls; });
    p.Pass();
    auto disabled = AdminUIStyle::DisabledButtonStyle().textColor;
    EXPECT_EQ(p.gui.Find(GuiCall::Button, "<")->style.textColor, disabled);
    EXPECT_EQ(p.gui.Find(GuiCall::Button, ">")->style.textColor, disabled);
    EXPECT_TRUE(p.gui.Has(GuiCall::Label, "True"));
    ASSERT_TRUE(p.gui.Click(*p.root, "<"));
    ASSERT_TRUE(p.gui.Click(*p.root, ">"));
    EXPECT_EQ(calls, 0);
}

// ---- Bool and text ------------------------------------------------------------------------

TEST(BoolInput, WithoutANameStillHasALabelCellAndToggles) {
    Panel p;
    std::vector<bool> got;
    UISegmentExtensions::AppendBoolInput(*p.root, std::nullopt, false, [&](bool b) { got.push_back(b); });
    p.Pass();
    auto toggle = p.gui.Find(GuiCall::Button, "False");
    ASSERT_TRUE(toggle);
    // The button starts at x = 200 although no name was given: the empty label keeps its half, so
    // toggles with and without names line up.
    EXPECT_EQ(toggle->rect, (Rect{200, 0, 200, 40}));  // half the row
    EXPECT_TRUE(p.gui.Has(GuiCall::Label, ""));
    ASSERT_TRUE(p.gui.Click(*p.root, "False"));
    // The caption is the current value, so after the first click the button has to be looked for
    // as "True".
    p.Pass();
    ASSERT_TRUE(p.gui.Click(*p.root, "True"));
    EXPECT_EQ(got, (std::vector<bool>{true, false}));
}

TEST(TextInput, DeliversEachNewText) {
    Panel p;
    std::vector<std::string> got;
    UISegmentExtensions::AppendTextInput(*p.root, "Name", "abc", [&](const std::string& s) { got.push_back(s); });
    p.Pass();
    EXPECT_EQ(p.Field().text, "abc");
    p.Type("abcd");
    p.Type("abcd");
    // Typing the same text a second time is no change, so only one delivery is expected.
    EXPECT_EQ(got, std::vector<std::string>{"abcd"});
    EXPECT_EQ(p.Field().text, "abcd");
}

// ---- By type ------------------------------------------------------------------------------

TEST(AppendInput, ChoosesTheWidgetByType) {
    AdminEnums::Register<Color3>("Color3", {{"Red", Color3::Red}, {"Green", Color3::Green}, {"Blue", Color3::Blue}});
    struct Case {
        AdminType type;
        AdminValue initial;
        GuiCall::Kind control;
        const char* shown;
    };
    // An enum value carries this pointer beside its number. The type has to be registered before
    // the lookup, and without a result the table below could not be built.
    const AdminEnumInfo* colors = AdminEnums::Find(typeid(Color3));
    ASSERT_TRUE(colors);
    // Each row names the control that shows the value: a text field for numbers, dates and
    // strings, the toggle's button for a bool, and the item label of a list selection for an
    // enumeration. The number 5 shows as "Green" because it is matched by value, not by position.
    const std::vector<Case> cases = {
        {AdminType::Int32(), int32_t(5), GuiCall::TextField, "5"},
        {AdminType::Int64(), int64_t(-7), GuiCall::TextField, "-7"},
        {AdminType::Double(), 2.25, GuiCall::TextField, "2.25"},
        {AdminType::DateTime(), DateTime::FromUnixMs(0), GuiCall::TextField, "1970-01-01 00:00:00"},
        {AdminType::String(), std::string("hi"), GuiCall::TextField, "hi"},
        {AdminType::String(), std::monostate{}, GuiCall::TextField, ""},  // a null text
        {AdminType::Bool(), true, GuiCall::Button, "True"},
        {AdminTypeOf<Color3>(), AdminEnumValue{colors, 5}, GuiCall::Label, "Green"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.name);
        Panel p;
        // An empty callback is enough here, since the rows are only drawn and never changed.
        UISegmentExtensions::AppendInput(*p.root, c.type, "x", c.initial, {});
        p.Pass();
        EXPECT_TRUE(p.gui.Has(c.control, c.shown));
    }
    // Enumerations page in declaration order.
    Panel p;
    std::vector<std::string> got;
    UISegmentExtensions::AppendInput(*p.root, AdminTypeOf<Color3>(), "c", AdminEnumValue{colors, 0},
                                     [&](const AdminValue& v) { got.push_back(AdminValueText(v)); });
    p.Pass();
    ASSERT_TRUE(p.gui.Click(*p.root, ">"));
    ASSERT_TRUE(p.gui.Click(*p.root, ">"));
    // Two steps from Red (0) give the second and third entries, with values 5 and 9, so paging
    // moves through the list and does not count the value up.
    EXPECT_EQ(got, (std::vector<std::string>{"Green", "Blue"}));
}

TEST(AppendInput, UnsupportedTypeAndWrongInitialValueThrowBeforeAppending) {
    Panel p;
    try {
        UISegmentExtensions::AppendInput(*p.root, AdminType::Unsupported("Int32[]"), "arr", std::monostate{}, {});
        // Reached only if nothing was thrown; FAIL then leaves the test.
        FAIL() << "no throw";
    } catch (const ExceptionWithData& e) {
        EXPECT_STREQ(e.what(), "Invalid input type");
        // The exception carries the name and type of the refused input as data, beside its fixed
        // message.
        EXPECT_EQ(e.DataObj["name"], "arr");
        EXPECT_EQ(e.DataObj["type"], "Int32[]");
    }
    EXPECT_THROW(UISegmentExtensions::AppendInput(*p.root, AdminType::Int32(), "n", std::monostate{}, {}),
                 std::invalid_argument);  // a number without a value
    EXPECT_THROW(UISegmentExtensions::AppendInput(*p.root, AdminType::Bool(), "b", int32_t(1), {}),
                 std::invalid_argument);
    // 1.0 is a double while the type asks for a float. Even between number types the initial value
    // is not converted; it has to hold exactly the matching type.
    EXPECT_THROW(UISegmentExtensions::AppendInput(*p.root, AdminType::Float(), "f", 1.0, {}), std::invalid_argument);
    // All four refusals used this one panel, so an empty root proves that the checks run before
    // anything is appended and no half-built row is left behind.
    EXPECT_TRUE(p.root->Children().empty());
}

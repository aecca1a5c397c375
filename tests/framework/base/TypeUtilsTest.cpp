// Type helpers: public members by name, evaluation with a fallback, null checks.
#include "framework/base/TypeUtils.h"

#include <gtest/gtest.h>

using namespace Zantic::Zanlib;

namespace {

// Checks the helpers that turn an object's listed members into JSON or a query string, then those
// that handle failing calls and null values. A type lists its own members: PublicFields and
// PublicProperties return tuples that pair a name with a way to read the value, and the output
// follows the tuple's order. AdEvent mixes value types, with an empty optional and a null pointer
// as its two forms of none.
struct AdEvent {
    std::string network = "net work&co";
    std::optional<double> revenue;
    int count = 3;
    bool rewarded = true;
    const char* note = nullptr;

    static constexpr auto PublicFields() {
        return std::make_tuple(Field("network", &AdEvent::network), Field("revenue", &AdEvent::revenue),
                               Field("count", &AdEvent::count), Field("rewarded", &AdEvent::rewarded),
                               Field("note", &AdEvent::note));
    }
    static constexpr auto PublicProperties() {
        return std::make_tuple(Property("doubled", [](const AdEvent& e) { return e.count * 2; }),
                               Property("label", [](const AdEvent& e) { return e.network + "!"; }));
    }
};

TEST(TypeUtils, FieldsToDictKeepsOrderAndNoneValues) {
    AdEvent e;
    auto dict = ObjectPublicFieldsToDict(e);
    EXPECT_EQ(dict.dump(), R"({"network":"net work&co","revenue":null,"count":3,"rewarded":true,"note":null})");
    e.revenue = 0.5;
    EXPECT_EQ(ObjectPublicFieldsToDict(e)["revenue"], 0.5);
}

TEST(TypeUtils, QueryStringSkipsNoneAndEncodesValues) {
    AdEvent e;
    // The ampersand is escaped so that it cannot be read as a separator, and the bool is written
    // with a capital letter, unlike in JSON.
    EXPECT_EQ(ObjectPublicFieldsToQueryString(e), "network=net+work%26co&count=3&rewarded=True");
    e.revenue = 0.1;
    e.network = "a/b=c";
    // Escapes use lower-case hex digits, and revenue appears in its declared place once it has a
    // value.
    EXPECT_EQ(ObjectPublicFieldsToQueryString(e), "network=a%2fb%3dc&revenue=0.1&count=3&rewarded=True");
}

struct Scaled {
    float scale = 0.1f;
    static constexpr auto PublicFields() { return std::make_tuple(Field("scale", &Scaled::scale)); }
};

TEST(TypeUtils, FloatsUseTheirShortestText) {
    // 0.1f widened to double is about 0.100000001490116, so the text must be made from the float
    // itself.
    EXPECT_EQ(ObjectPublicFieldsToQueryString(Scaled{}), "scale=0.1");
    EXPECT_EQ(ObjectPublicFieldsToDict(Scaled{}).dump(), R"({"scale":0.1})");
}

TEST(TypeUtils, PropertiesToDictReadsGetters) {
    AdEvent e;
    // Computed from the defaults, 3 * 2 = 6; the ampersand stays as it is because JSON needs no
    // URL escape for it.
    EXPECT_EQ(ObjectPublicPropertiesToDict(e).dump(), R"({"doubled":6,"label":"net work&co!"})");
}

TEST(TypeUtils, UrlEncodeQueryValue) {
    EXPECT_EQ(UrlEncodeQueryValue("Az09-_.!*()"), "Az09-_.!*()");
    // Escaping works on bytes, so the two UTF-8 bytes of one letter become two escapes.
    EXPECT_EQ(UrlEncodeQueryValue("a b\n\xc3\xa9"), "a+b%0a%c3%a9");
}

TEST(ExceptionUtils, TryEvaluateSwallowsEveryFailure) {
    EXPECT_EQ(ExceptionUtils::TryEvaluate([] { return 5; }, -1), 5);
    // Throws an int, so a handler for std::exception alone would not be enough.
    EXPECT_EQ(ExceptionUtils::TryEvaluate([]() -> int { throw 42; }, -1), -1);
    // Starts out non-null, so the null check after the successful call proves that an old error is
    // cleared.
    std::exception_ptr error = std::make_exception_ptr(1);
    EXPECT_EQ(ExceptionUtils::TryEvaluate([] { return 5; }, -1, error), 5);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(ExceptionUtils::TryEvaluate([]() -> int { throw std::logic_error("boom"); }, -1, error), -1);
    ASSERT_NE(error, nullptr);
    try {
        std::rethrow_exception(error);
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "boom");
    }
}

TEST(ThrowIfNull, PassesValuesAndThrowsForNone) {
    int x = 1;
    EXPECT_EQ(ThrowIfNull(&x, "missing"), &x);
    EXPECT_EQ(*ThrowIfNull(std::optional<int>(4), "missing"), 4);
    try {
        ThrowIfNull(static_cast<int*>(nullptr), "missing");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "missing");
    }
    // An exception object passed in place of a text is thrown with its own type.
    EXPECT_THROW(ThrowIfNull(std::optional<int>{}, std::out_of_range("oor")), std::out_of_range);
}

} // namespace

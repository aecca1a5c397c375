// JsonInput: every outside JSON text is refused when it is too large, nested too deep or not
// JSON, and the document of an accepted text can be copied, dumped and destroyed safely.
#include "engine/core/JsonInput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::JsonInput;
using engine::JsonKind;
using engine::JsonRefusalReason;

std::string Nested(int depth, char open = '[', char close = ']') {
    return std::string(static_cast<size_t>(depth), open) + std::string(static_cast<size_t>(depth), close);
}

TEST(JsonInputTest, NestingDepthByCase) {
    struct Case {
        const char* text;
        int depth;
    };
    const Case cases[] = {
        {"1", 0},
        {"{}", 1},
        {R"({"a":[1,{"b":[]}]})", 4},
        {R"({"a":"[[[[{{{{"})", 1},        // brackets inside a string do not count
        {R"({"a":"\"[[[[", "b":[]})", 2},  // nor after an escaped quote
        {R"(["\\", [[]]])", 3},            // an escaped backslash ends before the quote
        {"[[],[],[[]]]", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonInput::NestingDepth(c.text, 100), c.depth) << c.text;
    // The scan stops once the limit is passed.
    EXPECT_EQ(JsonInput::NestingDepth(Nested(1000), 10), 11);
}

TEST(JsonInputTest, DepthLimitPerKind) {
    for (JsonKind kind : {JsonKind::LevelFile, JsonKind::Settings, JsonKind::StickyValues, JsonKind::BanditData,
                          JsonKind::LevelMap, JsonKind::StoredValue, JsonKind::ServiceReply, JsonKind::LinkPayload}) {
        const int limit = JsonInput::LimitsOf(kind).maxDepth;
        EXPECT_TRUE(JsonInput::Parse(Nested(limit), kind).Ok()) << JsonInput::NameOf(kind);
        auto deeper = JsonInput::Parse(Nested(limit + 1, '{', '}'), kind);
        ASSERT_FALSE(deeper.Ok()) << JsonInput::NameOf(kind);
        EXPECT_EQ(deeper.Error().reason, JsonRefusalReason::TooDeep);
        EXPECT_NE(deeper.Error().message.find(JsonInput::NameOf(kind)), std::string::npos) << deeper.Error().message;
    }
}

// The shape that took the trace command down: a record nesting 60,000 arrays.
TEST(JsonInputTest, SixtyThousandNestedArraysAreRefusedWithoutParsing) {
    std::string text = R"({"level_data":{"items":[],"record":)" + Nested(60000) + "}}";
    auto doc = JsonInput::ParseOrdered(text, JsonKind::LevelFile);
    ASSERT_FALSE(doc.Ok());
    EXPECT_EQ(doc.Error().reason, JsonRefusalReason::TooDeep);
    EXPECT_EQ(doc.Error().message, "the level file is nested deeper than 16 levels");
}

TEST(JsonInputTest, SizeLimitPerKind) {
    const size_t limit = JsonInput::LimitsOf(JsonKind::ServiceReply).maxBytes;
    std::string fits = "\"" + std::string(limit - 2, 'a') + "\"";
    EXPECT_TRUE(JsonInput::Parse(fits, JsonKind::ServiceReply).Ok());
    auto over = JsonInput::Parse(fits + " ", JsonKind::ServiceReply);
    ASSERT_FALSE(over.Ok());
    EXPECT_EQ(over.Error().reason, JsonRefusalReason::TooLarge);
    EXPECT_NE(over.Error().message.find("larger than"), std::string::npos);
}

TEST(JsonInputTest, NotJsonIsOneLineOfValidText) {
    struct Case {
        const char* text;
    };
    const Case cases[] = {{""}, {"{"}, {"{\"a\":1,}"}, {"[1e99999]"}, {"\"\xFF\xFE\""}, {"{\"a\":\n\n x}"}};
    for (const Case& c : cases) {
        auto doc = JsonInput::Parse(c.text, JsonKind::Settings);
        ASSERT_FALSE(doc.Ok()) << c.text;
        EXPECT_EQ(doc.Error().reason, JsonRefusalReason::NotJson) << c.text;
        const std::string& m = doc.Error().message;
        EXPECT_EQ(m.rfind("the settings is not valid JSON: ", 0), 0u) << m;
        EXPECT_EQ(m.find('\n'), std::string::npos) << m;
        // The message can go into an event: it must dump.
        EXPECT_NO_THROW((void)nlohmann::json(m).dump()) << c.text;
    }
}

TEST(JsonInputTest, ThrowingFormIsALibraryException) {
    try {
        (void)JsonInput::ParseOrderedOrThrow(Nested(100), JsonKind::LevelMap);
        FAIL() << "no throw";
    } catch (const nlohmann::json::exception& e) {
        const auto* mine = dynamic_cast<const engine::JsonInputError*>(&e);
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->Reason(), JsonRefusalReason::TooDeep);
        EXPECT_STREQ(e.what(), "the level map is nested deeper than 16 levels");
    }
    auto ok = JsonInput::ParseOrThrow(R"({"a":[1,2]})", JsonKind::Settings);
    EXPECT_EQ(ok["a"][1], 2);
}

TEST(JsonInputTest, OrderedDocumentKeepsMemberOrder) {
    auto doc = JsonInput::ParseOrdered(R"({"z":1,"a":2})", JsonKind::Settings);
    ASSERT_TRUE(doc.Ok());
    EXPECT_EQ(doc->dump(), R"({"z":1,"a":2})");
}

// At the limit, the document's copies and dumps (recursive in the library) stay safe.
TEST(JsonInputTest, DocumentAtTheLimitCopiesAndDumps) {
    const int limit = JsonInput::LimitsOf(JsonKind::Settings).maxDepth;
    auto doc = JsonInput::Parse(Nested(limit), JsonKind::Settings);
    ASSERT_TRUE(doc.Ok());
    nlohmann::json copy = *doc;
    EXPECT_EQ(copy.dump(), Nested(limit));
}

} // namespace

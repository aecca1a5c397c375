// HttpUtilsTest.cpp: requests against the loopback server.
#include "framework/base/HttpUtils.h"

#include "tests/framework/base/BaseTestSupport.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace Zantic::Zanlib;
using basetest::Pump;
using testsupport::LoopbackServer;
using testsupport::ScriptedReply;

namespace {

// Sends requests through HttpUtils::HttpReq to a loopback server and checks both ends: what the
// server recorded and how the returned task finished. Where the reply matters, a test registers a
// scripted reply by path first, then starts the request and runs Pump on the task before it reads
// a result or failure. Error cases go through Failure, which turns a faulted task into an optional
// exception, while log_ shows which failures were also warned about. The time-out table and the
// query string tests send nothing and call their helpers directly.
struct Geo {
    std::string cc;
};
// Found by nlohmann's argument-dependent lookup, so it must stay in the same namespace as Geo.
// at() throws when "cc" is absent, which makes such a reply a failed parse rather than an empty
// Geo.
void from_json(const nlohmann::json& j, Geo& g) { j.at("cc").get_to(g.cc); }

class HttpUtilsTest : public ::testing::Test {
protected:
    // The main scheduler is shared by all tests, so it is reset before each one. The thread
    // running the test is then registered as the main thread.
    void SetUp() override {
        engine::Scheduler::Main().Reset();
        AsyncUtils::InitOnMainThread();
    }
    // The failure of a finished task, as an HttpRequestException (fails the test otherwise).
    template <typename T> static std::optional<HttpRequestException> Failure(const engine::Task<T>& t) {
        try {
            // std::rethrow_exception needs a non-null pointer, so call this only for a task that
            // has failed.
            std::rethrow_exception(t.Exception());
        } catch (const HttpRequestException& e) {
            return e;
        } catch (...) {
        }
        // Another exception type gives an empty optional. ResultTypePicksTextDroppedOrParsed
        // relies on this to tell a parser failure from an HTTP one.
        return std::nullopt;
    }
    // GoogleTest builds a new fixture for each test, so routes and recorded requests never carry
    // over.
    LoopbackServer server_;
    basetest::LogRecorder log_;
};

// ---- What goes on the wire ----

TEST_F(HttpUtilsTest, GetWithoutContentCarriesJsonContentTypeAndNoBody) {
    server_.Route("/cfg", {200, "hello"});
    auto t = HttpUtils::HttpReq<std::string>(server_.BaseUrl() + "/cfg?a=1&b=x+y");
    ASSERT_TRUE(Pump(t));
    EXPECT_EQ(t.Result(), "hello");
    // Recorded requests are looked up by path alone; the query string is not part of the key.
    auto reqs = server_.RequestsTo("/cfg");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(reqs[0].body, "");
    EXPECT_EQ(reqs[0].Param("a"), "1");
    // The query is decoded as form data, where '+' stands for a space.
    EXPECT_EQ(reqs[0].Param("b"), "x y");
}

// Text goes out byte for byte, without being quoted again. ordered_json keeps insertion order, so
// "z" stays before "a", while std::map sorts its keys and gives "a" before "b". The ordered value
// runs with both onWorker settings and must give the same bytes.
TEST_F(HttpUtilsTest, BodiesAreSentAsGivenTextOrCompactJsonOnEitherThread) {
    nlohmann::ordered_json ordered;
    ordered["z"] = 1;
    ordered["a"] = {{"k", "v w"}};
    struct Case {
        HttpContent content;
        bool onWorker;
        std::string expected;
    } cases[] = {
        {HttpContent(std::string("\"already text\" ü")), false, "\"already text\" ü"},
        {HttpContent(ordered), false, R"({"z":1,"a":{"k":"v w"}})"},
        {HttpContent(ordered), true, R"({"z":1,"a":{"k":"v w"}})"},
        {HttpContent::Json(std::map<std::string, int>{{"b", 2}, {"a", 1}}), true, R"({"a":1,"b":2})"},
    };
    for (auto& c : cases) {
        // Without this the second round would find two requests to /p1 and fail the size check.
        server_.ClearRequests();
        auto t = HttpUtils::HttpReq<HttpNoResult>(server_.BaseUrl() + "/p1", "POST", c.content, 5000, std::nullopt,
                                                  "beacon", std::nullopt, c.onWorker);
        ASSERT_TRUE(Pump(t));
        ASSERT_TRUE(t.IsSucceeded()) << c.expected;
        auto reqs = server_.RequestsTo("/p1");
        ASSERT_EQ(reqs.size(), 1u);
        EXPECT_EQ(reqs[0].method, "POST");
        EXPECT_EQ(reqs[0].body, c.expected);
        EXPECT_EQ(reqs[0].Header("Content-Type"), "application/json");
    }
}

TEST_F(HttpUtilsTest, ExtraHeadersFollowContentTypeOncePerValue) {
    HttpHeaders headers = {{"X-One", {"a", "b"}}, {"X-Two", {"c"}}};
    auto t = HttpUtils::HttpReq<std::string>(server_.BaseUrl() + "/h", "GET", {}, 5000, headers);
    ASSERT_TRUE(Pump(t));
    auto reqs = server_.RequestsTo("/h");
    ASSERT_EQ(reqs.size(), 1u);
    std::vector<std::string> ones;
    // Headers are a multimap, so a repeated name gives a range of entries rather than one value.
    for (auto [it, end] = reqs[0].headers.equal_range("X-One"); it != end; ++it) ones.push_back(it->second);
    // cpp-httplib may merge repeated headers; either way both values arrive in order.
    std::string joined;
    for (auto& v : ones) joined += (joined.empty() ? "" : ",") + v;
    // Two separate headers join to "a,b"; a single merged one may already read "a, b".
    EXPECT_TRUE(joined == "a,b" || joined == "a, b") << joined;
    EXPECT_EQ(reqs[0].Header("X-Two"), "c");
}

// ---- Outcomes ----

TEST_F(HttpUtilsTest, ErrorStatusFailsWithCodeAndMessageWithoutQuery) {
    server_.Route("/missing", {404, "nope"});
    std::string url = server_.BaseUrl() + "/missing?secret=abc";
    auto t = HttpUtils::HttpReq<std::string>(url);
    ASSERT_TRUE(Pump(t));
    auto e = Failure(t);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->ResponseCode(), 404);
    // Url() keeps the query, but the message built below ends at /missing, so the secret parameter
    // stays out of what().
    EXPECT_EQ(e->Url(), url);
    EXPECT_GE(e->ReqDurationMs(), 0.0);
    // The duration differs on each run, so it is read back from the exception and formatted with
    // the same "{}" to match digit for digit.
    std::string expected = "HTTP error: HTTP/1.1 404 Not Found (responseCode: 404, reqDuration: " +
                           fmt::format("{}", e->ReqDurationMs()) + ", url: " + server_.BaseUrl() + "/missing)";
    EXPECT_EQ(std::string(e->what()), expected);
    EXPECT_EQ(e->ToString(), "Zantic::Zanlib::HttpRequestException: " + expected);
    // The warning names the full URL.
    EXPECT_EQ(log_.Find("warn", "Failed to send request to " + url + ": ").size(), 1u);
}

// The list of expected codes changes only the logging: 403 is listed and leaves no warning, 500 is
// not and leaves one. Both requests still fail with their code.
TEST_F(HttpUtilsTest, ExpectedCodesFailSilentlyOthersWarn) {
    server_.Route("/forbidden", {403, ""});
    server_.Route("/broken", {500, ""});
    std::vector<int64_t> expected = {400, 403};
    auto quiet = HttpUtils::HttpReq<std::string>(server_.BaseUrl() + "/forbidden", "GET", {}, 5000, std::nullopt,
                                                 std::nullopt, expected);
    auto loud = HttpUtils::HttpReq<std::string>(server_.BaseUrl() + "/broken", "GET", {}, 5000, std::nullopt,
                                                std::nullopt, expected);
    ASSERT_TRUE(Pump(quiet));
    ASSERT_TRUE(Pump(loud));
    EXPECT_EQ(Failure(quiet)->ResponseCode(), 403);
    EXPECT_EQ(Failure(loud)->ResponseCode(), 500);
    EXPECT_TRUE(log_.Find("warn", "/forbidden").empty());
    EXPECT_EQ(log_.Find("warn", "/broken").size(), 1u);
}

// The template argument decides what happens to the body. Geo is parsed as JSON, whereas
// HttpNoResult and the call without a type argument ignore the body, so text that is not JSON
// still succeeds for them.
TEST_F(HttpUtilsTest, ResultTypePicksTextDroppedOrParsed) {
    server_.Route("/geo", {200, R"({"cc":"DE"})"});
    server_.Route("/text", {200, "not json at all"});
    auto parsed = HttpUtils::HttpReq<Geo>(server_.BaseUrl() + "/geo", "GET", {}, 10000, std::nullopt, "geo",
                                          std::nullopt, true);
    auto dropped = HttpUtils::HttpReq<HttpNoResult>(server_.BaseUrl() + "/text");
    auto voidReq = HttpUtils::HttpReq(server_.BaseUrl() + "/text", "POST", HttpContent("x"));
    auto badParse = HttpUtils::HttpReq<Geo>(server_.BaseUrl() + "/text");
    ASSERT_TRUE(Pump(parsed) && Pump(dropped) && Pump(voidReq) && Pump(badParse));
    EXPECT_EQ(parsed.Result().cc, "DE");
    EXPECT_TRUE(dropped.IsSucceeded());
    EXPECT_TRUE(voidReq.IsSucceeded());
    ASSERT_TRUE(badParse.IsFaulted());
    EXPECT_FALSE(Failure(badParse).has_value()); // the parser's own failure passes through
    // Three requests go to /text, but only the one that could not be parsed warns.
    EXPECT_EQ(log_.Find("warn", "/text").size(), 1u);
}

TEST_F(HttpUtilsTest, DroppedConnectionIsNetworkErrorWithCodeZero) {
    ScriptedReply drop;
    drop.drop = true;
    server_.Route("/drop", drop);
    auto t = HttpUtils::HttpReq<std::string>(server_.BaseUrl() + "/drop");
    ASSERT_TRUE(Pump(t));
    auto e = Failure(t);
    ASSERT_TRUE(e.has_value());
    // Code 0 means that no HTTP status was received.
    EXPECT_EQ(e->ResponseCode(), 0);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(e->what()).rfind("Network error: ", 0), 0u) << e->what();
}

TEST_F(HttpUtilsTest, TimeoutBelowOneSecondStillLimitsTheRequest) {
    ScriptedReply slow{200, "late"};
    // The limit of 999 ms counts as one second, so a reply held back for 1500 ms arrives too late.
    slow.delayMs = 1500;
    server_.Route("/slow", slow);
    auto t = HttpUtils::HttpReq<std::string>(server_.BaseUrl() + "/slow", "GET", {}, 999);
    ASSERT_TRUE(Pump(t));
    auto e = Failure(t);
    ASSERT_TRUE(e.has_value()) << "a sub-second time-out must not mean no time-out";
    EXPECT_EQ(e->ResponseCode(), 0);
    EXPECT_NE(std::string(e->what()).find("Network error: "), std::string::npos);
}

// Milliseconds are cut down to whole seconds, then raised to at least 1: 1999 gives 1, not 2, and
// 0 or -5 also give 1.
TEST_F(HttpUtilsTest, TimeoutsAreWholeSecondsAtLeastOne) {
    struct Case {
        int32_t ms;
        int32_t seconds;
    } cases[] = {{-5, 1}, {0, 1}, {999, 1}, {1000, 1}, {1999, 1}, {5000, 5}, {10000, 10}};
    for (auto c : cases) EXPECT_EQ(HttpUtils::TimeoutSeconds(c.ms), c.seconds) << c.ms;
}

TEST_F(HttpUtilsTest, CompletesOnTheMainThread) {
    server_.Route("/t", {200, "ok"});
    std::thread::id resumedOn;
    nlohmann::json value = {{"a", 1}};
    HttpContent content(value);
    std::string url = server_.BaseUrl() + "/t";
    // The coroutine reads its captures through the lambda object, so the lambda is kept in a named
    // variable that outlives the task.
    auto body = [&]() -> engine::Task<void> {
        co_await HttpUtils::HttpReq<std::string>(url, "POST", content, 5000, std::nullopt, "t", std::nullopt, true);
        // Runs on whichever thread resumes the coroutine. The request was started with its worker
        // flag on, so this shows that control comes back to the main thread.
        resumedOn = std::this_thread::get_id();
    };
    auto t = body();
    ASSERT_TRUE(Pump(t));
    EXPECT_TRUE(t.IsSucceeded());
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST_F(HttpUtilsTest, PlainHttpToOtherHostsIsRefusedWithoutTraffic) {
    auto t = HttpUtils::HttpReq<std::string>("http://config.example.invalid:8080/values.json");
    ASSERT_TRUE(Pump(t));
    auto e = Failure(t);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->ResponseCode(), 0);
    // The refusal also carries code 0, so the word "loopback" is what tells it from another
    // network error.
    EXPECT_NE(std::string(e->what()).find("loopback"), std::string::npos) << e->what();
}

// ---- Query strings ----

TEST(DictionaryToQueryString, SkipsNoneAndFormEscapesValuesOnly) {
    // An entry without a value is left out whole, with no "b=" in its place. The '&' inside "1&2"
    // becomes %26, giving 1%262.
    std::vector<std::pair<std::string, std::optional<std::string>>> dict = {
        {"a", "x y"}, {"b", std::nullopt}, {"c", "1&2"}};
    EXPECT_EQ(HttpUtils::DictionaryToQueryString(dict), "a=x+y&c=1%262");
    EXPECT_EQ(HttpUtils::DictionaryToQueryString(std::vector<std::pair<std::string, std::string>>{}), "");
    // Names are written as given, so a caller must pass names that need no escaping.
    std::vector<std::pair<std::string, std::string>> rawName = {{"k&ey", "v"}};
    EXPECT_EQ(HttpUtils::DictionaryToQueryString(rawName), "k&ey=v");
    std::vector<std::pair<std::string, int>> numbers = {{"n", 42}, {"m", -1}};
    EXPECT_EQ(HttpUtils::DictionaryToQueryString(numbers), "n=42&m=-1");
}

// Letters, digits and -_.~*() pass unchanged, and a space becomes '+', so a real plus must become
// %2b. Escaping works on bytes: é is two bytes in UTF-8 and gives two escapes.
TEST(DictionaryToQueryString, EscapesEveryReservedByteInLowerCaseHex) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"@&;:<>=?", "%40%26%3b%3a%3c%3e%3d%3f"},
        {"\"'/\\!#%+", "%22%27%2f%5c%21%23%25%2b"},
        {"$,{}|^[]`", "%24%2c%7b%7d%7c%5e%5b%5d%60"},
        {"aZ09-_.~*()", "aZ09-_.~*()"},
        {"\t\x7f", "%09%7f"},
        {"é", "%c3%a9"},
        {"a b", "a+b"},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpUtils::UrlEscape(c.in), c.out) << c.in;
}

} // namespace

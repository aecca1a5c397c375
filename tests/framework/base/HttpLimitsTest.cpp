// HttpLimitsTest.cpp: what the network may hand us: reply size limits (announced or streamed),
// connections kept for the next request, and hosts that can never resolve.
#include "engine/platform/HttpClient.h"
#include "framework/base/HttpUtils.h"

#include "tests/framework/base/BaseTestSupport.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Zantic::Zanlib;
using basetest::Pump;
using testsupport::LoopbackServer;
using testsupport::ScriptedReply;

namespace {

class HttpLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Scheduler::Main().Reset();
        AsyncUtils::InitOnMainThread();
    }
    // The request's failure message, or "" when it succeeded.
    static std::string FailureOf(const engine::Task<std::string>& t) {
        if (t.IsSucceeded()) return "";
        try {
            std::rethrow_exception(t.Exception());
        } catch (const HttpRequestException& e) {
            return e.ResponseCode() == 0 ? std::string(e.what()) : "unexpected code " + std::to_string(e.ResponseCode());
        } catch (const std::exception& e) {
            return std::string("not an HTTP failure: ") + e.what();
        }
    }
    LoopbackServer server_;
    basetest::LogRecorder log_;
};

TEST_F(HttpLimitsTest, ARepliesOverItsLimitFailsAnnouncedOrStreamed) {
    constexpr size_t kMiB = 1024 * 1024;
    struct Case {
        const char* name;
        size_t bytes;
        bool chunked;
        size_t limit;
        bool ok;
    } cases[] = {
        {"announced, over", 2 * kMiB, false, kMiB, false},
        {"streamed, over", 2 * kMiB, true, kMiB, false},
        {"announced, at the limit", kMiB, false, kMiB, true},
        {"streamed, at the limit", kMiB, true, kMiB, true},
        {"service reply, one byte over", 64 * 1024 + 1, false, HttpReplyLimit::ServiceReply(), false},
        {"settings of 3 MiB", 3 * kMiB, true, HttpReplyLimit::Settings(), true},
        {"settings of 30 MiB", 30 * kMiB, true, HttpReplyLimit::Settings(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedReply reply{200, std::string(c.bytes, 'x')};
        reply.chunked = c.chunked;
        server_.Route("/big", reply);
        auto t = HttpUtils::HttpReq<std::string>(server_.BaseUrl() + "/big", "GET", {}, 20000, std::nullopt, std::nullopt,
                                                 std::nullopt, false, c.limit);
        ASSERT_TRUE(Pump(t));
        if (c.ok) {
            EXPECT_EQ(FailureOf(t), "");
            EXPECT_EQ(t.IsSucceeded() ? t.Result().size() : 0u, c.bytes);
        } else {
            EXPECT_NE(FailureOf(t).find("limit of " + std::to_string(c.limit) + " bytes"), std::string::npos)
                << FailureOf(t);
        }
    }
}

// Requests to one host share connections instead of opening one each.
TEST_F(HttpLimitsTest, ConnectionsAreReused) {
    LoopbackServer keeping(true);  // keeps connections open, as a real server does
    const size_t before = engine::HttpConnectionsOpened();
    constexpr int kRequests = 20;
    for (int i = 0; i < kRequests; ++i) {
        auto t = HttpUtils::HttpReq<std::string>(keeping.BaseUrl() + "/p1", "POST", HttpContent(std::string("{}")));
        ASSERT_TRUE(Pump(t));
        ASSERT_TRUE(t.IsSucceeded());
    }
    // A client that never reuses opens 20.
    EXPECT_LE(keeping.Connections(), 2u);
    EXPECT_LE(engine::HttpConnectionsOpened() - before, 2u);
}

// A name under .invalid never resolves: the request fails at once, without a lookup or a connection.
TEST_F(HttpLimitsTest, HostsUnderInvalidFailAtOnceWithoutALookup) {
    const size_t before = engine::HttpConnectionsOpened();
    const auto start = std::chrono::steady_clock::now();
    auto t = HttpUtils::HttpReq<std::string>("https://logging.solvane.invalid:443/p1");
    ASSERT_TRUE(Pump(t));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_NE(FailureOf(t).find(".invalid"), std::string::npos) << FailureOf(t);
    EXPECT_EQ(engine::HttpConnectionsOpened(), before);
}

} // namespace

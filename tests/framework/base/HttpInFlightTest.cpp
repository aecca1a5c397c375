// HttpInFlightTest.cpp: a coroutine waiting on a real web request ends one way or another: it runs
// on when the request completes or fails, and it is destroyed, request and all, when the request
// can no longer complete (its completion dropped by a scheduler reset, the client shut down with
// the transfer still running). Nothing stays suspended holding the request while the request
// holds it: the live coroutine frames come back to where they were, and the request is freed.
#include "engine/platform/HttpClient.h"
#include "framework/base/HttpUtils.h"
#include "framework/base/WebRequestAwaiter.h"

#include "tests/framework/base/BaseTestSupport.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Zantic::Zanlib;
using testsupport::LoopbackServer;
using testsupport::ScriptedReply;

namespace {

// Waits on a request through its operation's task, holding the request the way callers do.
engine::Task<int64_t> AwaitThroughTask(std::shared_ptr<engine::HttpRequest> req) {
    co_await req->AsTask();
    co_return req->ResponseCode();
}

// Holds the server's reply to "/held" until released (or a safety bound passes).
class Gate {
public:
    void Release() {
        std::lock_guard lock(mu_);
        open_ = true;
        cv_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mu_);
        cv_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; });
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool open_ = false;
};

class HttpInFlightTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Scheduler::Main().Reset();
        AsyncUtils::InitOnMainThread();
    }
    void TearDown() override { engine::Scheduler::Main().Reset(); }
    basetest::LogRecorder log_;
};

// The four ends of a request with two coroutines waiting on it: the framework's request path
// (HttpUtils, awaiting the operation directly) and one awaiting the operation's task.
TEST_F(HttpInFlightTest, AWaitingCoroutineEndsWithItsRequestWhicheverWayItEnds) {
    enum class Outcome { Succeeds, Fails, Dropped };
    struct Case {
        const char* name;
        std::string path;                        // "/held" waits at the server until released
        std::function<void()> end;               // after the requests reached the server
        Outcome outcome;
    };
    auto gate = std::make_shared<Gate>();
    LoopbackServer server;
    // Opened before the server goes, so it never waits on a held reply.
    struct OpenAtEnd {
        std::shared_ptr<Gate> gate;
        ~OpenAtEnd() { gate->Release(); }
    } openAtEnd{gate};
    server.Route("/ok", ScriptedReply{200, "fine"});
    server.Route("/fail", ScriptedReply{503, "later"});
    ScriptedReply held{200, "late"};
    held.hold = [gate] { gate->Wait(); };
    server.Route("/held", held);
    const std::vector<Case> cases = {
        {"the request completes", "/ok", [] {}, Outcome::Succeeds},
        {"the request fails", "/fail", [] {}, Outcome::Fails},
        {"its completion is dropped by a scheduler reset", "/ok", [] { engine::Scheduler::Main().Reset(); },
         Outcome::Dropped},
        {"the client shuts down with it in flight", "/held", [] { engine::ShutdownHttpClient(); }, Outcome::Dropped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        const size_t framesBefore = engine::LiveTaskFrames();
        engine::Task<std::string> viaFramework =
            HttpUtils::HttpReq<std::string>(server.BaseUrl() + c.path, "GET", {}, 20000, std::nullopt, "in flight");
        std::weak_ptr<engine::HttpRequest> request;
        engine::Task<int64_t> viaTask;
        {
            auto req = engine::HttpRequest::Create(server.BaseUrl() + c.path);
            req->SetTimeoutSeconds(20);
            req->Send();
            request = req;
            viaTask = AwaitThroughTask(std::move(req));
        }
        ASSERT_GT(engine::LiveTaskFrames(), framesBefore);
        ASSERT_TRUE(server.WaitForRequests(2, 10000));
        if (c.outcome == Outcome::Dropped) {
            // No frame runs here, so a reply's completion is posted and waits, unrun, for `end`.
            if (c.path == "/ok")
                for (int i = 0; i < 1000 && engine::HttpRequestsInFlight() > 0; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            c.end();
        }
        if (c.outcome != Outcome::Dropped) {
            ASSERT_TRUE(basetest::Pump(viaFramework));
            ASSERT_TRUE(basetest::Pump(viaTask));
        }
        switch (c.outcome) {
        case Outcome::Succeeds:
            EXPECT_EQ(viaFramework.Result(), "fine");
            EXPECT_EQ(viaTask.Result(), 200);
            break;
        case Outcome::Fails:
            EXPECT_THROW(viaFramework.Result(), HttpRequestException);
            EXPECT_EQ(viaTask.Result(), 503);
            break;
        case Outcome::Dropped:
            EXPECT_FALSE(viaFramework.IsCompleted());
            EXPECT_FALSE(viaTask.IsCompleted());
            break;
        }
        EXPECT_EQ(engine::LiveTaskFrames(), framesBefore);
        EXPECT_TRUE(request.expired());
    }
}

// After a shutdown the client starts again at the next request.
TEST_F(HttpInFlightTest, TheClientServesAgainAfterAShutdown) {
    LoopbackServer server;
    server.Route("/ok", ScriptedReply{200, "again"});
    engine::ShutdownHttpClient();
    engine::ShutdownHttpClient(); // a second shutdown finds nothing to stop
    EXPECT_EQ(engine::HttpRequestsInFlight(), 0u);
    auto t = HttpUtils::HttpReq<std::string>(server.BaseUrl() + "/ok", "GET", {}, 20000);
    ASSERT_TRUE(basetest::Pump(t));
    EXPECT_EQ(t.Result(), "again");
}

} // namespace

// BeaconCarryOverTest.cpp: the quit's flush against the loopback logging endpoint: records queued
// at quit reach the server on quit, or, when it is down or too slow, on the next run with the
// common block of the run that made them; a damaged kept file is removed without harm.
#include "framework/analytics/BeaconCarryOver.h"
#include "tests/framework/analytics/AnalyticsTestSupport.h"

#include <fstream>
#include <string>
#include <vector>

using namespace Zantic::Zanlib;
using analyticstest::Json;

namespace {

class BeaconCarryOverTest : public analyticstest::TelemetryFixture {
protected:
    // Queues records that wait for the next flush (not urgent, a long interval).
    void Track(const std::vector<std::string>& events) {
        for (const auto& e : events) BeaconSender::TrackBeacon("info", e, Json{{"n", e}}, BeaconSender::DEFAULT_MODULE, false);
        PumpFrames(1);
    }
    // Runs the quit's flush to its end, moving the clock so its bound can pass.
    void Quit(int32_t boundMs) {
        engine::Task<void> quitting = BeaconSender::FlushForQuit(boundMs);
        for (int i = 0; i < 2000 && !quitting.IsCompleted(); ++i) {
            engine::Scheduler::Main().WaitForPosted(std::chrono::milliseconds(5));
            Frame(0.01);
        }
        ASSERT_TRUE(quitting.IsCompleted());
        EXPECT_FALSE(quitting.IsFaulted());
    }
    // A new run of the same install: a fresh sender and run numbering over the same disk.
    void NextRun() {
        BeaconSender::ResetForTests();
        InfraStateLogic::ResetForNewRun();
        infra_.reset();
        infra_ = std::make_unique<InfraState>();
        InfraStateLogic::MarkRunStart("1.3.0", StartUnixMs + 3'600'000);
    }
    // Flushes until nothing waits (each flush sends one transmit).
    void FlushAll() {
        for (int guard = 0; guard < 10 && BeaconSender::QueuedCount() > 0; ++guard) {
            engine::Task<void> t = BeaconSender::Flush();
            ASSERT_TRUE(PumpUntil([&] { return t.IsCompleted(); }));
        }
        ASSERT_TRUE(Settle());
    }
    std::filesystem::path KeptFile() const { return dir_ / (std::string(BeaconCarryOver::kObjectName) + ".json"); }
    // Every record the server took, in order, as (event, run_num of its transmit).
    std::vector<std::pair<std::string, int>> Delivered() const {
        std::vector<std::pair<std::string, int>> out;
        for (const Json& t : Posts())
            for (const Json& b : t["beacons"]) out.emplace_back(b["event"].get<std::string>(), t["common"]["run_num"].get<int>());
        return out;
    }
};

using Delivery = std::vector<std::pair<std::string, int>>;

TEST_F(BeaconCarryOverTest, RecordsQueuedAtQuitReachTheServerOnQuit) {
    BeaconSender::Activate(60'000);
    ASSERT_TRUE(Settle());
    Track({"a", "b", "c"});
    ASSERT_TRUE(Posts().empty());
    Quit(3000);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Delivered(), (Delivery{{"a", 0}, {"b", 0}, {"c", 0}}));
    EXPECT_EQ(BeaconSender::QueuedCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(KeptFile()));
}

// Down at quit (nothing listens), or answering only after the quit's bound: the records are kept,
// and the next run sends them first, under their own run's block, each exactly once.
TEST_F(BeaconCarryOverTest, RecordsTheServerDidNotTakeAtQuitReachItOnTheNextRun) {
    struct Case {
        const char* name;
        std::function<void()> breakServer;
    };
    const std::vector<Case> cases = {
        {"nothing listens",
         [this] {
             InstallHooks([](AnalyticsHooks& h) { h.loggingHost = [] { return std::string("http://127.0.0.1:1"); }; });
         }},
        {"the server answers 503", [this] { server_.SetDefault({503, "busy"}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(KeptFile());
        server_.ClearRequests();
        server_.SetDefault({200, ""});
        InstallHooks();
        NextRun();
        const int firstRun = InfraStateLogic::CurrentRunNumber();
        BeaconSender::Activate(60'000);
        ASSERT_TRUE(Settle());
        c.breakServer();
        Track({"a", "b"});
        Quit(3000);
        ASSERT_TRUE(std::filesystem::exists(KeptFile()));

        server_.ClearRequests();
        server_.SetDefault({200, ""});
        InstallHooks();
        NextRun();
        Track({"later"});  // queued in the new run before activation
        BeaconSender::Activate(0);
        ASSERT_TRUE(PumpPosts(1));
        FlushAll();
        const Delivery got = Delivered();
        EXPECT_EQ(got, (Delivery{{"a", firstRun}, {"b", firstRun}, {"later", firstRun + 1}}));
        const Json kept = Posts().front()["beacons"][0];
        EXPECT_GE(kept["failed_transmits"].get<int>(), 1);  // the quit's attempt is counted
        EXPECT_FALSE(std::filesystem::exists(KeptFile()));
        EXPECT_EQ(BeaconSender::QueuedCount(), 0);
    }
}

// A post still under way when the quit's bound passes: the records are kept, and when the post
// then succeeds in this run they leave the kept file, so no later run sends them again.
TEST_F(BeaconCarryOverTest, APostThatSucceedsAfterTheBoundTakesItsRecordsOutOfTheKeptFile) {
    BeaconSender::Activate(60'000);
    ASSERT_TRUE(Settle());
    server_.SetDefault({200, "", "application/json", 1500});
    Track({"slow"});
    Quit(100);
    EXPECT_TRUE(std::filesystem::exists(KeptFile()));
    ASSERT_TRUE(PumpUntil([&] { return !std::filesystem::exists(KeptFile()); }));
    EXPECT_EQ(Delivered(), (Delivery{{"slow", 0}}));
    EXPECT_EQ(BeaconSender::QueuedCount(), 0);
    NextRun();
    BeaconSender::Activate(0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Delivered().size(), 1u);
}

// A kept file that is not what a quit writes is removed and sends nothing; the run's own records
// still leave.
TEST_F(BeaconCarryOverTest, ADamagedKeptFileIsRemovedAndSendsNothing) {
    const std::vector<std::string> damaged = {
        "not json",
        R"({"groups":[{"common":7,"beacons":[]}]})",
        R"({"groups":[{"common":{},"beacons":[{"event":5}]}]})",
        R"({"groups":{}})",
        std::string(200, '[') + std::string(200, ']'),
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text.substr(0, 60));
        server_.ClearRequests();
        { std::ofstream(KeptFile()) << text; }
        NextRun();
        Track({"own"});
        BeaconSender::Activate(0);
        ASSERT_TRUE(PumpPosts(1));
        EXPECT_EQ(Delivered().size(), 1u);
        EXPECT_EQ(Delivered().front().first, "own");
        EXPECT_FALSE(std::filesystem::exists(KeptFile()));
    }
}

} // namespace

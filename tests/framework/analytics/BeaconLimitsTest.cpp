// BeaconLimitsTest.cpp: what a bad batch or record must not do to the telemetry queue: a server
// that refuses large bodies (413), records that cannot be written, data that is far too long.
#include "tests/framework/analytics/AnalyticsTestSupport.h"

#include <atomic>
#include <map>
#include <set>

using namespace Zantic::Zanlib;
using analyticstest::Json;

namespace {

class BeaconLimitsTest : public analyticstest::TelemetryFixture {
protected:
    // The server answers 413 to any POST body longer than `limit` bytes.
    void RefuseBodiesOver(size_t limit) {
        server_.SetHandler([this, limit](const testsupport::RecordedRequest& r) -> std::optional<testsupport::ScriptedReply> {
            if (r.method != "POST") return std::nullopt;
            postedBytes_ += r.body.size();
            if (r.body.size() > limit) {
                ++refused_;
                return testsupport::ScriptedReply{413, "{}"};
            }
            return testsupport::ScriptedReply{200, "{}"};
        });
    }
    // The records of the accepted transmits.
    std::vector<Json> Delivered() const {
        std::vector<Json> out;
        for (const auto& r : server_.RequestsTo("/p1")) {
            if (r.method != "POST" || r.body.size() > acceptedBelow_) continue;
            const Json body = Json::parse(r.body);
            for (const auto& b : body["beacons"]) out.push_back(b);
        }
        return out;
    }
    // Flushes until the queue is empty (or 200 flushes went by).
    bool Drain() {
        for (int guard = 0; guard < 200 && BeaconSender::QueuedCount() > 0; ++guard) {
            auto t = BeaconSender::Flush();
            if (!PumpUntil([&] { return t.IsCompleted(); })) return false;
        }
        return BeaconSender::QueuedCount() == 0 && Settle();
    }
    std::atomic<size_t> postedBytes_{0};
    std::atomic<int> refused_{0};
    size_t acceptedBelow_ = SIZE_MAX;
};

// 1200 events of 12 KB against a server taking 200 KB at most: the batches shrink, every event
// arrives once and in order, and the refused bytes stay a small part of what is sent.
TEST_F(BeaconLimitsTest, A413SplitsTheBatchUntilTheServerTakesIt) {
    acceptedBelow_ = 200'000;
    RefuseBodiesOver(acceptedBelow_);
    BeaconSender::Activate(0);
    const std::string filler(12'000, 'f');
    for (int round = 0; round < 12; ++round) {
        for (int i = 0; i < 100; ++i) ZanticAnalytics::Info("test.big", Json{{"i", round * 100 + i}, {"f", filler}});
        ASSERT_TRUE(PumpUntil([&] { return BeaconSender::QueuedCount() < 300; }));
    }
    ASSERT_TRUE(Drain());
    std::vector<int> seen;
    for (const auto& b : Delivered())
        if (b["event"] == "test.big") seen.push_back(Json::parse(b["data"].get<std::string>())["i"].get<int>());
    ASSERT_EQ(seen.size(), 1200u);
    for (int i = 0; i < 1200; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
    EXPECT_LE(refused_.load(), 4);  // learned once for the run
    EXPECT_LT(postedBytes_.load(), 2 * 1200 * filler.size());
}

// One record the server refuses even alone is dropped with a report naming it; the queue moves on.
TEST_F(BeaconLimitsTest, ARecordTheServerRefusesAloneIsDroppedAndNamed) {
    acceptedBelow_ = 50'000;
    RefuseBodiesOver(acceptedBelow_);
    BeaconSender::Activate(0);
    ZanticAnalytics::Info("before");
    ASSERT_TRUE(PumpPosts(1));
    ZanticAnalytics::Info("big.one", Json{{"f", std::string(100'000, 'x')}});
    ZanticAnalytics::Info("after");
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Drain());
    std::vector<std::string> events;
    Json dropped;
    for (const auto& b : Delivered()) {
        events.push_back(b["event"].get<std::string>());
        if (b["event"] == "beacon.dropped") dropped = Json::parse(b["data"].get<std::string>());
    }
    EXPECT_EQ(std::count(events.begin(), events.end(), "before"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "after"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "big.one"), 0);
    ASSERT_TRUE(dropped.is_object());
    EXPECT_EQ(dropped["event"], "big.one");
    EXPECT_GT(dropped["bytes"].get<size_t>(), 100'000u);
}

// Records whose JSON cannot be written are refused when queued; they never block later posts.
TEST_F(BeaconLimitsTest, ARecordThatCannotBeWrittenIsRefusedWhenQueued) {
    BeaconSender::Activate(0);
    ZanticAnalytics::Info("bad\xFFname");
    ZanticAnalytics::Info("bad.data", Json{{"s", "\xC3"}});
    ZanticAnalytics::Info("good");
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Drain());
    std::multiset<std::string> events;
    std::set<std::string> droppedNames;
    for (const auto& b : Delivered()) {
        events.insert(b["event"].get<std::string>());
        if (b["event"] == "beacon.dropped")
            droppedNames.insert(Json::parse(b["data"].get<std::string>())["event"].get<std::string>());
    }
    EXPECT_EQ(events.count("good"), 1u);
    EXPECT_EQ(events.count("bad.data"), 0u);
    EXPECT_EQ(droppedNames, (std::set<std::string>{"bad\xEF\xBF\xBDname", "bad.data"}));
    EXPECT_EQ(BeaconSender::QueuedCount(), 0);
}

// Data far over the cap keeps its shape with its long strings cut, and says how long it was.
TEST_F(BeaconLimitsTest, DataOverTheCapIsCutAndSaysSo) {
    BeaconSender::Activate(0);
    ZanticAnalytics::Info("config.load_complete", Json{{"text", std::string(300'000, 'x') + "\xE2\x82\xAC"}, {"n", 1}});
    ASSERT_TRUE(PumpPosts(1));
    const auto posts = Posts();
    ASSERT_FALSE(posts.empty());
    const Json data = Json::parse(posts[0]["beacons"][0]["data"].get<std::string>());
    EXPECT_EQ(data["n"], 1);
    EXPECT_LT(data["text"].get<std::string>().size(), 2000u);
    EXPECT_GT(data["data_capped_from"].get<size_t>(), 300'000u);
    EXPECT_LE(posts[0]["beacons"][0]["data"].get<std::string>().size(), BeaconSender::MAX_BEACON_DATA_BYTES);
}

// The numbers a transmit carries are on disk before it leaves: a run killed after the post
// cannot hand them out again.
TEST_F(BeaconLimitsTest, RecordAndTransmitNumbersAreOnDiskBeforeThePost) {
    std::atomic<int> checked{0}, behind{0};
    server_.SetHandler([&](const testsupport::RecordedRequest& r) -> std::optional<testsupport::ScriptedReply> {
        if (r.method != "POST") return std::nullopt;
        const Json body = Json::parse(r.body);
        int maxRecord = -1;
        for (const auto& b : body["beacons"]) maxRecord = std::max(maxRecord, b["record_num"].get<int>());
        const int64_t transmit = body["beacons"][0]["transmit_num"].get<int64_t>();
        engine::PrefsStore onDisk;  // what a new run would read
        if (onDisk.Open(dir_ / "prefs").persistent) {
            ++checked;
            if (onDisk.GetInt("records_sent", 0) <= maxRecord || onDisk.GetInt("transmits_sent", 0) <= transmit) ++behind;
        }
        return testsupport::ScriptedReply{200, "{}"};
    });
    BeaconSender::Activate(0);
    for (int i = 0; i < 5; ++i) {
        ZanticAnalytics::Info("numbered");
        Frame();
    }
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Drain());
    EXPECT_GT(checked.load(), 0);
    EXPECT_EQ(behind.load(), 0);
}

} // namespace

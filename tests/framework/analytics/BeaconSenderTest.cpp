// BeaconSenderTest.cpp: transmits against the loopback logging endpoint.
#include "tests/framework/analytics/AnalyticsTestSupport.h"

#include <atomic>
#include <map>
#include <set>

using namespace Zantic::Zanlib;
using analyticstest::Json;

namespace {

// Records go in through ZanticAnalytics, wait in BeaconSender's queue until Activate, and leave as
// transmits that the loopback server keeps for the tests to read back. Each test pumps frames
// until the expected posts arrive or the sender settles, and only then looks at Posts() or
// DebugBeacons(), because sending runs across frames. An activation interval of 0 gives no
// periodic flush, so tests with more records than one transmit holds call Flush themselves. The
// fixture adds nothing to TelemetryFixture, which supplies the server, hooks, config and clock
// stepping.
class BeaconSenderTest : public analyticstest::TelemetryFixture {};

// Member names of an object, in order.
std::vector<std::string> Keys(const Json& j) {
    std::vector<std::string> out;
    for (const auto& [k, v] : j.items()) out.push_back(k);
    return out;
}

// Key lists are compared as ordered vectors, so moving, adding or renaming a member of the
// transmit, the common block or a record fails here even when the values are right.
TEST_F(BeaconSenderTest, TransmitHasTheWireShapeAndKeyOrder) {
    ZanticAnalytics::Info("level.custom", Json{{"b", 1}, {"a", "x"}});
    ZanticAnalytics::App_Open();
    PumpFrames(2);
    EXPECT_TRUE(Posts().empty()); // nothing before activation
    BeaconSender::Activate(0);
    ASSERT_TRUE(PumpPosts(1));
    auto posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    const Json& t = posts[0];
    EXPECT_EQ(Keys(t), (std::vector<std::string>{"beacons", "common", "client_sending_time_ms"}));
    EXPECT_EQ(Keys(t["common"]),
              (std::vector<std::string>{"system", "component", "hostname", "env", "ver", "os_name", "os_major", "ua_name",
                                        "device_type", "country", "owner_company", "timezone_offset_min", "install_id",
                                        "install_ver", "run_id", "run_num", "experiments", "config_ver"}));
    EXPECT_EQ(t["common"]["system"], "solvane");
    EXPECT_EQ(t["common"]["owner_company"], "zantic");
    // The install id is the time of the first start in Unix milliseconds, written as decimal text
    // and not as a number.
    EXPECT_EQ(t["common"]["install_id"], std::to_string(StartUnixMs));
    EXPECT_EQ(t["common"]["install_ver"], "1.2.0");
    EXPECT_EQ(t["common"]["run_num"], 0);
    // An unknown country is sent as an explicit null; the key itself stays, as the key list above
    // requires.
    EXPECT_TRUE(t["common"]["country"].is_null());
    ASSERT_EQ(t["beacons"].size(), 2u);
    const Json& b = t["beacons"][0];
    EXPECT_EQ(Keys(b), (std::vector<std::string>{"level", "module", "event", "data", "fps_data", "meta", "local_time",
                                                 "local_date", "record_num", "time_ms", "record_age_ms", "session_num",
                                                 "session_ms", "run_ms", "transmit_num", "failed_transmits", "game_ms",
                                                 "game_screen_ms", "session_screen_ms"}));
    EXPECT_EQ(b["level"], "info");
    EXPECT_EQ(b["module"], "default");
    EXPECT_EQ(b["event"], "level.custom");
    // The data member is a string holding JSON text, not a nested object, and it keeps the
    // caller's member order: b comes before a.
    EXPECT_EQ(b["data"], R"({"b":1,"a":"x"})");
    EXPECT_EQ(Keys(b["meta"]), (std::vector<std::string>{"level_num", "play_num"}));
    EXPECT_EQ(b["time_ms"], StartUnixMs);
    EXPECT_EQ(t["beacons"][1]["event"], "app.open");
    // An event given no data still carries the text of an empty object.
    EXPECT_EQ(t["beacons"][1]["data"], "{}");
    EXPECT_EQ(t["beacons"][1]["record_num"], b["record_num"].get<int>() + 1);
}

} // namespace

namespace {

// Every record's number, in the order the successful transmits carried them.
std::vector<int> DeliveredRecordNums(const std::vector<Json>& posts, const std::vector<bool>& succeeded) {
    std::vector<int> out;
    // The two vectors run in parallel, one flag for each post. Failed posts are skipped because
    // their records come again in a later post and would be counted twice.
    for (size_t i = 0; i < posts.size(); ++i)
        if (succeeded[i])
            for (const auto& b : posts[i]["beacons"]) out.push_back(b["record_num"].get<int>());
    return out;
}

TEST_F(BeaconSenderTest, FailingEverySecondPostDeliversEachRecordOnceInOrder) {
    std::atomic<int> postCount{0};
    server_.SetHandler([&](const testsupport::RecordedRequest& r) -> std::optional<testsupport::ScriptedReply> {
        if (r.method != "POST") return std::nullopt;
        // The count starts at 0, so post 0 gets 200, post 1 gets 500, post 2 gets 200, and so on.
        int n = postCount++;
        return testsupport::ScriptedReply{n % 2 == 1 ? 500 : 200, "{}"};
    });
    BeaconSender::Activate(0);
    // Six frames of 40 events queue 240 records, more than two full transmits of 100, so failures
    // fall between batches that still wait.
    for (int frame = 0; frame < 6; ++frame) {
        for (int i = 0; i < 40; ++i) ZanticAnalytics::Info("test.event", Json{{"i", frame * 40 + i}});
        Frame();
    }
    ASSERT_TRUE(Settle());
    // A failed flush leaves its records queued, so the loop goes on until the queue is empty; the
    // guard of 20 ends it if the queue never drains.
    for (int guard = 0; guard < 20 && BeaconSender::QueuedCount() > 0; ++guard) {
        auto t = BeaconSender::Flush();
        ASSERT_TRUE(PumpUntil([&] { return t.IsCompleted(); }));
    }
    ASSERT_EQ(BeaconSender::QueuedCount(), 0);

    auto posts = Posts();
    std::vector<bool> succeeded;
    // This repeats the handler's rule by position: even posts were answered 200, odd ones 500.
    for (size_t i = 0; i < posts.size(); ++i) succeeded.push_back(i % 2 == 0);
    auto delivered = DeliveredRecordNums(posts, succeeded);
    ASSERT_EQ(delivered.size(), 240u);
    // Steps of exactly one rule out a lost, repeated or reordered record in a single check.
    for (size_t i = 1; i < delivered.size(); ++i) EXPECT_EQ(delivered[i], delivered[i - 1] + 1) << i;

    std::set<int64_t> transmitNums;
    std::map<int, int> failedAttempts; // record number -> failed posts that carried it
    for (size_t i = 0; i < posts.size(); ++i) {
        int64_t num = posts[i]["beacons"][0]["transmit_num"].get<int64_t>();
        EXPECT_TRUE(transmitNums.insert(num).second) << "transmit number repeated: " << num;
        EXPECT_LE(posts[i]["beacons"].size(), 100u);
        for (const auto& b : posts[i]["beacons"]) {
            EXPECT_EQ(b["transmit_num"].get<int64_t>(), num);
            int rn = b["record_num"].get<int>();
            // The count is compared before this post's own failure is added. A record first
            // carried by failing post 1 shows 0 there and 1 in the post that retries it; the map
            // starts a new record at 0.
            EXPECT_EQ(b["failed_transmits"].get<int>(), failedAttempts[rn]);
            if (!succeeded[i]) ++failedAttempts[rn];
        }
    }
    // At least three posts mean that one failed and another followed it, so the retry path has
    // really run.
    EXPECT_GT(postCount.load(), 2);
    // Each failure is reported at the endpoint by a debug beacon.
    EXPECT_EQ(DebugBeacons().size(), posts.size() / 2);
}

TEST_F(BeaconSenderTest, NothingButDebugBeaconsLeavesBeforeActivation) {
    for (int i = 0; i < 5; ++i) ZanticAnalytics::Info("app.open");
    ZanticAnalytics::Error("boot.failed", Json{{"why", "x"}});
    ZanticAnalytics::Error("boot.failed2");
    // This counts requests of every kind, because the debug beacons do not show up in Posts().
    ASSERT_TRUE(PumpUntil([&] { return server_.Requests().size() >= 2; }));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Posts().empty());
    auto beacons = DebugBeacons();
    ASSERT_EQ(beacons.size(), 2u);
    std::set<std::string> names; // two concurrent requests: arrival order is not fixed
    for (const auto& b : beacons) {
        names.insert(b["event"].get<std::string>());
        EXPECT_EQ(b["level"], "error");
    }
    EXPECT_EQ(names, (std::set<std::string>{"boot.failed", "boot.failed2"}));
    // Five infos and two errors: the debug beacon is an extra copy, and the error itself stays
    // queued for the first transmit.
    EXPECT_EQ(BeaconSender::QueuedCount(), 7);

    BeaconSender::Activate(0);
    ASSERT_TRUE(PumpPosts(1));
    EXPECT_EQ(Posts()[0]["beacons"].size(), 7u);
    // After activation an error sends no debug beacon.
    ZanticAnalytics::Error("late.error");
    // The second post carries the late error, so the debug count is read only after that error has
    // left by the normal way.
    ASSERT_TRUE(PumpPosts(2));
    EXPECT_EQ(DebugBeacons().size(), 2u);
}

// 250 records leave as 100, 100 and 50. Activation sends the first batch, and each explicit Flush
// sends one more.
TEST_F(BeaconSenderTest, FirstFlushSendsTheHundredOldestAndEachLaterFlushTheNext) {
    for (int i = 0; i < 250; ++i) ZanticAnalytics::Info("e", Json{{"i", i}});
    PumpFrames(1);
    BeaconSender::Activate(0);
    ASSERT_TRUE(PumpPosts(1));
    auto first = Posts()[0]["beacons"];
    ASSERT_EQ(first.size(), 100u);
    EXPECT_EQ(first[0]["data"], R"({"i":0})");
    EXPECT_EQ(first[99]["data"], R"({"i":99})");
    auto t = BeaconSender::Flush();
    ASSERT_TRUE(PumpUntil([&] { return t.IsCompleted(); }));
    auto t2 = BeaconSender::Flush();
    ASSERT_TRUE(PumpUntil([&] { return t2.IsCompleted(); }));
    auto posts = Posts();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[1]["beacons"][0]["data"], R"({"i":100})");
    EXPECT_EQ(posts[2]["beacons"].size(), 50u);
}

TEST_F(BeaconSenderTest, UnreachableNetworkSkipsWithoutTakingATransmitNumber) {
    BeaconSender::Activate(0);
    ASSERT_TRUE(Settle());
    engine::Reachability::Set(engine::NetworkReachability::NotReachable);
    ZanticAnalytics::Info("a");
    ZanticAnalytics::Info("b");
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_EQ(BeaconSender::QueuedCount(), 2);
    // A skipped flush leaves both the queue and the stored transmit counter as they were.
    EXPECT_EQ(infra_->TransmitsSent.Value(), 0);
    engine::Reachability::Reset();
    // The new urgent record starts the flush that also takes the two waiting ones, hence three
    // records in one post.
    ZanticAnalytics::Info("c");
    ASSERT_TRUE(PumpPosts(1));
    auto posts = Posts();
    ASSERT_EQ(posts[0]["beacons"].size(), 3u);
    // Number 0 shows that the skipped flushes used up no transmit number, and the zero failure
    // count shows that a skip is not a failed attempt.
    EXPECT_EQ(posts[0]["beacons"][0]["transmit_num"], 0);
    EXPECT_EQ(posts[0]["beacons"][0]["failed_transmits"], 0);
}

// The sender is never activated, so nothing leaves the queue: of 1003 records, 1001 stay and two
// are dropped.
TEST_F(BeaconSenderTest, QueueTakesTheThousandAndFirstRecordAndDropsTheNext) {
    for (int i = 0; i < 1003; ++i) ZanticAnalytics::Info("e");
    PumpFrames(1);
    EXPECT_EQ(BeaconSender::QueuedCount(), 1001);
}

TEST_F(BeaconSenderTest, DisabledBeaconsAreNeitherQueuedNorSent) {
    // Names are split at commas and trimmed of spaces, and the blank entry between two commas
    // disables nothing.
    config_["disabled_beacons"] = " app.touches , ,level.x";
    BeaconSender::Activate(0);
    ASSERT_TRUE(Settle());
    ZanticAnalytics::Info("app.touches");
    ZanticAnalytics::Info("level.x");
    ZanticAnalytics::Info("level.y");
    ASSERT_TRUE(PumpPosts(1));
    auto posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    ASSERT_EQ(posts[0]["beacons"].size(), 1u);
    EXPECT_EQ(posts[0]["beacons"][0]["event"], "level.y");
}

TEST_F(BeaconSenderTest, PeriodicFlushComesOneIntervalAfterTheLastFlushRequest) {
    BeaconSender::Activate(30000);
    ASSERT_TRUE(Settle());
    // Activate takes milliseconds while Frame takes seconds, so the first period would end at t =
    // 30 s, one second after the next frame.
    ZanticAnalytics::Info("touch.like", nullptr, false); // not urgent: waits for the period
    Frame(29.0);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Posts().empty());
    ZanticAnalytics::Info("urgent.one"); // an urgent flush at t = 29 s moves the next to 59 s
    ASSERT_TRUE(PumpPosts(1));
    ZanticAnalytics::Info("slow.two", nullptr, false);
    Frame(2.0); // t = 31 s: the first period would have ended here
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Posts().size(), 1u);
    // 31 + 28.5 = 59.5 s, just past the moved deadline of 59 s.
    Frame(28.5); // t = 59.5 s
    ASSERT_TRUE(PumpPosts(2));
    auto posts = Posts();
    ASSERT_EQ(posts.size(), 2u);
    // The second post starts with slow.two, so touch.like had already left with the urgent flush
    // at 29 s.
    EXPECT_EQ(posts[1]["beacons"][0]["event"], "slow.two");
}

TEST_F(BeaconSenderTest, StackPlaceholdersAreRemovedFromData) {
    BeaconSender::Activate(0);
    // Both placeholder forms go together with one neighbouring space, so the words that remain are
    // parted by single spaces.
    ZanticAnalytics::Info("ex", Json{{"trace", "at A [0x00000] in <00000000000000000000000000000000>:0 B (at <00000000000000000000000000000000>:0) C"}});
    ASSERT_TRUE(PumpPosts(1));
    EXPECT_EQ(Posts()[0]["beacons"][0]["data"], R"({"trace":"at A B C"})");
}

TEST_F(BeaconSenderTest, CommonBlockIdentityIsRefreshedAtActivation) {
    ZanticAnalytics::Info("early"); // builds the block with the first identity
    PumpFrames(1);
    // The hooks are swapped after the block was built. A sender that kept its first block would
    // still post the old system name, even though the record itself was queued before the swap.
    InstallHooks([](AnalyticsHooks& h) {
        h.appIdentity = [] {
            AppIdentity id;
            id.systemName = "later";
            id.hostname = "host-2";
            return id;
        };
    });
    BeaconSender::Activate(0);
    ASSERT_TRUE(PumpPosts(1));
    EXPECT_EQ(Posts()[0]["common"]["system"], "later");
    EXPECT_EQ(Posts()[0]["common"]["hostname"], "host-2");
}

} // namespace

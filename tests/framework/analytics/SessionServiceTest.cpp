// SessionServiceTest.cpp: sessions on a manual clock, opening events, and the touch trail.
#include "framework/analytics/InteractionTrackingService.h"
#include "framework/analytics/SessionService.h"
#include "tests/framework/analytics/AnalyticsTestSupport.h"

using namespace Zantic::Zanlib;
using analyticstest::Json;

namespace {

// Notes the session events in the order they are raised. Both services are shared instances, so
// they are reset around each test, and the handlers, which capture the fixture, are removed before
// it goes away.
class SessionServiceTest : public analyticstest::TelemetryFixture {
protected:
    void SetUp() override {
        TelemetryFixture::SetUp();
        SessionService::Instance().ResetForTests();
        InteractionTrackingService::Instance().ResetForTests();
        BeaconSender::Activate(0);
        ASSERT_TRUE(Settle());
        auto& s = SessionService::Instance();
        // The order of the ids matters: TearDown unsubscribes by the same positions, 0 started, 1
        // activated, 2 deactivated.
        ids_ = {s.OnSessionStarted.Subscribe([this] { events_.push_back("started"); }),
                s.OnSessionActivated.Subscribe([this] { events_.push_back("activated"); }),
                s.OnSessionDeactivated.Subscribe([this] { events_.push_back("deactivated"); })};
    }
    void TearDown() override {
        auto& s = SessionService::Instance();
        s.OnSessionStarted.Unsubscribe(ids_[0]);
        s.OnSessionActivated.Unsubscribe(ids_[1]);
        s.OnSessionDeactivated.Unsubscribe(ids_[2]);
        InteractionTrackingService::Instance().ResetForTests();
        // The tests install a source that refers to a local variable, so it must not stay behind
        // after the test.
        InteractionTrackingService::PointerSource() = nullptr;
        TelemetryFixture::TearDown();
    }
    // Event names of every record received so far, in order.
    std::vector<std::string> SentEvents() {
        Settle();
        std::vector<std::string> out;
        for (const auto& p : Posts())
            for (const auto& b : p["beacons"]) out.push_back(b["event"].get<std::string>());
        return out;
    }
    std::vector<std::string> events_;
    std::vector<uint64_t> ids_;
};

TEST_F(SessionServiceTest, FirstRunOpensWithFirstOpenThenOpenThenSessionStart) {
    SessionService::Instance().OnCreate();
    EXPECT_EQ(SentEvents(), (std::vector<std::string>{"app.first_open", "app.open", "app.session_start"}));
    // On creation the session is activated before it is started; a new session after a long pause
    // raises the two in the other order.
    EXPECT_EQ(events_, (std::vector<std::string>{"activated", "started"}));
    Json last;
    // Each post overwrites the last, which leaves the final record of the final post.
    for (const auto& p : Posts()) last = p["beacons"].back();
    EXPECT_EQ(last["event"], "app.session_start");
    // This compares the serialised text, so the order of the keys counts and unknown values must
    // appear as null.
    EXPECT_EQ(last["data"], R"({"kochava_attrib":null,"advertising_id":null,"install_referrer":null})");
}

TEST_F(SessionServiceTest, GapOfExactlyThirtyMinutesContinuesOneMoreMillisecondStartsANewSession) {
    auto& s = SessionService::Instance();
    s.OnCreate();
    int32_t firstSession = InfraStateLogic::SessionNumber();
    events_.clear();
    s.OnPauseChange(true);
    // The limit is exclusive: a gap of 1,800,000 ms still continues the session and 1,800,001 ms
    // starts a new one.
    Frame(1800.0); // exactly 1,800,000 ms
    s.OnPauseChange(false);
    EXPECT_EQ(events_, (std::vector<std::string>{"deactivated", "activated"}));
    EXPECT_EQ(InfraStateLogic::SessionNumber(), firstSession);

    events_.clear();
    s.OnFocusChange(false);
    // Counted from the focus loss, the gap would be 1,800,200 ms and start a new session; counted
    // from the pause, it is exactly at the limit. The pause also raises no second "deactivated",
    // since the session is already inactive.
    Frame(0.2);
    s.OnPauseChange(true); // the gap is measured from here
    Frame(1800.0);
    s.OnFocusChange(true); // focus back while still paused already marks the session active
    EXPECT_EQ(events_, (std::vector<std::string>{"deactivated", "activated"}));
    s.OnPauseChange(false);

    events_.clear();
    s.OnPauseChange(true);
    // 1800.001 seconds is 1,800,001 ms, one past the limit.
    clock_->Advance(1800.001);
    s.OnPauseChange(false);
    EXPECT_EQ(events_, (std::vector<std::string>{"deactivated", "started", "activated"}));
    EXPECT_EQ(InfraStateLogic::SessionNumber(), firstSession + 1);
    // The clock has not moved since the resume, so the start time must equal the current time.
    EXPECT_EQ(s.SessionStartUnixTimeMs(), TimeUtils::UnixTimeMs());
    auto sent = SentEvents();
    EXPECT_EQ(sent.back(), "app.session_start");
}

TEST_F(SessionServiceTest, ScreenTimeStopsWhileInactiveAndSurvivesANewSession) {
    auto& s = SessionService::Instance();
    s.OnCreate();
    Frame(10.0);
    EXPECT_EQ(s.SessionScreenTimeMS(), 10000);
    int64_t before = s.GameScreenTimeMs();
    s.OnPauseChange(true);
    // 2000 seconds is past the thirty-minute limit, so the resume below opens a new session, yet
    // none of it counts as screen time.
    Frame(2000.0);
    EXPECT_EQ(s.SessionScreenTimeMS(), 10000);
    s.OnPauseChange(false); // a new session
    Frame(5.0);
    // The new session does not reset this value: 10,000 ms from before the pause plus 5,000 ms
    // after it.
    EXPECT_EQ(s.SessionScreenTimeMS(), 15000);
    EXPECT_EQ(s.GameScreenTimeMs(), before + 5000); // two reads add the time between them once
}

TEST_F(SessionServiceTest, PlayTimeKeepsEarlierSessionsOfTheRun) {
    auto& s = SessionService::Instance();
    s.OnCreate();
    Frame(60.0);
    int64_t first = s.GameTimeMs();
    s.OnPauseChange(true);
    Frame(2000.0);
    s.OnPauseChange(false); // a new session: the first one's minute still counts
    EXPECT_GE(s.GameTimeMs(), first);
    Frame(30.0);
    // Exactly 30 seconds more than before the pause, so the 2000 seconds away are left out while
    // the first session's time is kept.
    EXPECT_EQ(s.GameTimeMs(), first + 30000);
}

TEST_F(SessionServiceTest, RecordsCarryTheSessionTimes) {
    auto& s = SessionService::Instance();
    s.OnCreate();
    Frame(4.0);
    ZanticAnalytics::Info("probe");
    ASSERT_TRUE(Settle());
    auto posts = Posts();
    auto b = posts.back()["beacons"].back();
    EXPECT_EQ(b["event"], "probe");
    // The three times agree because the run has one session that was never paused; four seconds
    // have passed on the clock.
    EXPECT_EQ(b["session_ms"], 4000);
    EXPECT_EQ(b["session_screen_ms"], 4000);
    EXPECT_EQ(b["run_ms"], 4000);
}

// ---- Touch trail ----

TEST_F(SessionServiceTest, TouchTrailTextAndFlushes) {
    // The frames below cover little more than a second, so at 100 seconds the periodic flush can't
    // empty the trail before it is checked.
    config_["touch_flush_interval_ms"] = 100000;
    PointerFrame next;
    // The source returns the local frame by reference capture, so each change to next is what the
    // following OnFrame sees.
    InteractionTrackingService::PointerSource() = [&] { return next; };
    auto& t = InteractionTrackingService::Instance();
    t.OnCreate();
    Frame(0.5);
    next.touchSupported = true;
    next.touches = {{10.7f, 20.2f}};
    t.OnFrame(); // press at 500 ms
    Frame(0.125);
    t.OnFrame(); // held still: nothing
    Frame(0.125);
    next.touches = {{10.9f, 21.0f}, {-3.5f, 4.0f}};
    t.OnFrame(); // moved, a second finger
    Frame(0.25);
    next.touches.clear();
    t.OnFrame(); // release at 1000 ms
    Frame(0.1);
    t.OnFrame(); // still nothing pressed: nothing
    // An entry holds the time in ms, then an x,y pair for each pointer, and ends with a bar; a
    // release has the time alone. Fractions are cut towards zero, so 10.7 gives 10 and -3.5 gives
    // -3. The frame at 625 ms adds nothing because the touch has not moved.
    EXPECT_EQ(t.Trail(), "500,10,20|750,10,21,-3,4|1000|");

    infra_->ActiveLevelNumFlat.SetValue(7); // a level change flushes with the old number
    ASSERT_TRUE(Settle());
    EXPECT_EQ(t.Trail(), "");
    auto posts = Posts();
    ASSERT_FALSE(posts.empty());
    // Setting the level was enough to flush the trail, with no OnFrame in between.
    auto b = posts.back()["beacons"].back();
    EXPECT_EQ(b["event"], "app.touches");
    EXPECT_EQ(b["data"], R"({"play_num":0,"level_num":0,"level_name":null,"touches":"500,10,20|750,10,21,-3,4|1000|"})");

    size_t count = Posts().size();
    infra_->ActiveLevelNumFlat.SetValue(8); // empty trail: nothing sent
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Posts().size(), count);
}

TEST_F(SessionServiceTest, TouchTrailFlushesPeriodicallyWithTheLevelName) {
    config_["touch_flush_interval_ms"] = 1000;
    InstallHooks([this](AnalyticsHooks& h) {
        h.configValue = [this](const std::string& key) -> std::optional<Json> {
            // Indexing with an absent key would add an empty entry to config_, so the key is
            // looked up first.
            if (!config_.contains(key)) return std::nullopt;
            return config_[key];
        };
        h.levelNameByFlatNum = [](int32_t n) -> std::optional<std::string> {
            return n == 13 ? std::optional<std::string>("set2_slot3") : std::nullopt;
        };
    });
    // Set while the trail is still empty, so this change has nothing to flush.
    infra_->ActiveLevelNumFlat.SetValue(13);
    PointerFrame next;
    // No touch support is set here, and the held mouse button is recorded like a single finger.
    next.primaryMouseHeld = std::make_pair(5.0f, 6.0f);
    InteractionTrackingService::PointerSource() = [&] { return next; };
    auto& t = InteractionTrackingService::Instance();
    t.OnCreate();
    Frame(0.25);
    t.OnFrame();
    EXPECT_EQ(t.Trail(), "250,5,6|");
    Frame(1.0);
    t.OnFrame(); // 1250 ms >= 0 + 1000: flush (urgent: no; the interval of 0 flushes anyway)
    ASSERT_TRUE(Settle());
    auto b = Posts().back()["beacons"].back();
    // The record uses the flat level number for the name lookup; a level unknown to the hook gives
    // null, as in the test above.
    EXPECT_EQ(b["data"], R"({"play_num":0,"level_num":13,"level_name":"set2_slot3","touches":"250,5,6|"})");
}

} // namespace

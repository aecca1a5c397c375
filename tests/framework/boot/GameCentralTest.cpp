/*
 * Drives a GameCentral hub through game and level events and checks the results on several sides:
 * calls to registered systems, notices to subscribers, stored counters, and analytics events read
 * back from the loopback endpoint. Recording systems append to one shared log, so the log's order
 * is the fan-out order. Awaited calls are held open with completion sources, which lets a test
 * look at the hub between two systems. Idle time passes only as frames are stepped by hand. The
 * hub's hooks are static state, so the fixture clears them on both sides of a test.
 */
#include "framework/analytics/IdleServices.h"
#include "framework/boot/GameCentral.h"
#include "framework/boot/StandardServices.h"
#include "framework/ui/UIHooks.h"

#include "engine/platform/Reachability.h"
#include "tests/framework/boot/StartupTestSupport.h"

namespace {

using namespace Zantic::Zanlib;
using startuptest::Json;
using startuptest::RecordingSystem;

class GameCentralTest : public startuptest::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        GameCentral::SetHooks({});
    }
    void TearDown() override {
        // The idle test installs hooks that capture a local by reference, so they must not stay
        // installed once the test body has returned.
        GameCentral::SetHooks({});
        StartupFixture::TearDown();
    }
    // Each call creates a new hub object. A test that needs the hub again keeps the reference,
    // because a second hub beside a living one destroys itself.
    GameCentral& Hub() { return Make<GameCentral>("GameCentral"); }
    std::vector<std::string> calls_;
};

TEST_F(GameCentralTest, EventsCountThenSendThenFanOutInRegistrationOrder) {
    GameCentral& hub = Hub();
    RecordingSystem a("A", calls_), b("B", calls_);
    hub.Register(&a);
    hub.Register(&b);
    int levelReady = 0, levelWon = 0;
    // The size 4 is two systems times two calls so far (App_Open and Level_Ready): the notice
    // comes after both systems have heard the event.
    hub.OnLevelReady.Subscribe([&] { ++levelReady; EXPECT_EQ(calls_.size(), 4u); });  // after the fan-out
    hub.OnLevelWon.Subscribe([&] { ++levelWon; });
    infra_->ActiveLevelNumFlat.SetValue(7);

    hub.App_Open();
    hub.Level_Ready(true);
    hub.Level_Won(Json{{"score", 3}});
    hub.Level_Skip();
    hub.Level_Load(4);

    // The skip leaves no entry here although RecordingSystem would log Level_Skipped; it shows up
    // only in the counter and the analytics event below.
    EXPECT_EQ(calls_, (std::vector<std::string>{"A:App_Open()", "B:App_Open()", "A:Level_Ready(true)", "B:Level_Ready(true)",
                                                "A:Level_Won({\"score\":3})", "B:Level_Won({\"score\":3})", "A:Level_Load(4)",
                                                "B:Level_Load(4)"}));
    EXPECT_EQ(levelReady, 1);
    EXPECT_EQ(levelWon, 1);
    EXPECT_EQ(infra_->PlayNum.Value(), 1);
    EXPECT_EQ(infra_->WinLevelCount.Value(), 1);
    EXPECT_EQ(infra_->SkipLevelCount.Value(), 1);
    auto events = Events();
    EXPECT_EQ(Count(events, "app.open"), 0u);  // the session service sends it, not the hub
    EXPECT_EQ(Count(events, "level.ready"), 1u);
    EXPECT_EQ(Count(events, "level.won"), 1u);
    EXPECT_EQ(Count(events, "level.skip"), 1u);
    EXPECT_EQ(Count(events, "level.load"), 1u);
    EXPECT_EQ(LastData("level.won")["score"], 3);
}

TEST_F(GameCentralTest, GameReadyActsOnlyOnce) {
    GameCentral& hub = Hub();
    RecordingSystem a("A", calls_);
    hub.Register(&a);
    int ready = 0;
    // Starts as true, so the check below fails if the handler never runs as well as if the flag is
    // raised before the notice.
    bool readyFlagDuringNotice = true;
    hub.OnGameReady.Subscribe([&] { ++ready; readyFlagDuringNotice = hub.IsGameReady(); });
    hub.Game_Ready();
    hub.Game_Ready();
    EXPECT_TRUE(hub.IsGameReady());
    EXPECT_FALSE(readyFlagDuringNotice);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(calls_, std::vector<std::string>{"A:Game_Ready()"});
    EXPECT_EQ(Count(Events(), "game.ready"), 1u);
}

TEST_F(GameCentralTest, RewardedWithoutSystemsIsAchieved) {
    engine::Task<bool> t = Hub().Game_Rewarded("skip_level");
    // With no system to wait for, the task is already complete when it is returned, and the answer
    // defaults to true.
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_TRUE(t.Result());
    auto events = Events();
    EXPECT_EQ(Count(events, "game.rewarded_start"), 1u);
    EXPECT_EQ(Count(events, "game.rewarded_result"), 1u);
}

TEST_F(GameCentralTest, RewardedAsksEverySystemInTurnAndNeedsAllToAgree) {
    GameCentral& hub = Hub();
    RecordingSystem a("A", calls_), b("B", calls_);
    // An open completion source keeps A's answer outstanding, while B would answer true at once;
    // B's absence from the log can then only mean that it was not asked yet.
    a.pendingReward.emplace();
    b.reward = true;
    hub.Register(&a);
    hub.Register(&b);
    engine::Task<bool> t = hub.Game_Rewarded("2x stars");
    EXPECT_EQ(calls_, std::vector<std::string>{"A:Game_Rewarded(2x stars)"});  // B waits for A
    EXPECT_FALSE(t.IsCompleted());
    // Completing A's task resumes the hub inside this call, so B has been asked and the total is
    // known by the next line. A's refusal does not cut the round short: B is still asked, and
    // false with true gives false.
    ASSERT_TRUE(a.pendingReward->TrySetResult(false));
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_FALSE(t.Result());
    EXPECT_EQ(calls_, (std::vector<std::string>{"A:Game_Rewarded(2x stars)", "B:Game_Rewarded(2x stars)"}));
    EXPECT_EQ(LastData("game.rewarded_result").dump().find("false") != std::string::npos, true);
}

TEST_F(GameCentralTest, AwaitedLevelNextGoesSystemBySystemAndAFailureFaultsIt) {
    GameCentral& hub = Hub();
    RecordingSystem a("A", calls_), b("B", calls_);
    a.pending.emplace();
    hub.Register(&a);
    hub.Register(&b);
    engine::Task<void> next = hub.Level_Next(false);
    EXPECT_EQ(calls_.size(), 1u);
    // Resumes the hub at once: B has no pending source, answers immediately, and the whole task is
    // complete on the next line.
    ASSERT_TRUE(a.pending->TrySetResult());
    EXPECT_TRUE(next.IsCompleted());
    EXPECT_EQ(calls_.back(), "B:Level_Next(false)");

    // The first source is already completed, so a new one is needed to hold the second call open.
    a.pending.emplace();
    engine::Task<void> failing = hub.Level_Next(true);
    ASSERT_TRUE(a.pending->TrySetException(std::runtime_error("ad failed")));
    EXPECT_TRUE(failing.IsFaulted());
    EXPECT_EQ(calls_.back(), "A:Level_Next(true)");  // B never heard of the failed one
    EXPECT_THROW(failing.Result(), std::runtime_error);
}

TEST_F(GameCentralTest, AThrowingSystemStopsTheFanOutAndReachesTheCaller) {
    // Overrides only Level_Start, so the other events would pass through this system without
    // effect.
    struct Throwing : IGameSystem {
        void Level_Start() override { throw std::runtime_error("boom"); }
    } thrower;
    GameCentral& hub = Hub();
    RecordingSystem after("After", calls_);
    hub.Register(&thrower);
    hub.Register(&after);
    EXPECT_THROW(hub.Level_Start(), std::runtime_error);
    // The recording system is registered second; its empty log shows that the exception ended the
    // loop before its turn.
    EXPECT_TRUE(calls_.empty());
}

TEST_F(GameCentralTest, IdleFiresOncePerPeriodAndATouchStartsANewOne) {
    bool touching = false;
    GameCentralHooks hooks;
    hooks.idleSeconds = [] { return std::optional<float>(30.0f); };
    // Captures the flag by reference, so the test can switch touching on and off after the hooks
    // are installed.
    hooks.interactionThisFrame = [&] { return touching; };
    GameCentral::SetHooks(hooks);
    GameCentral& hub = Hub();
    int idle = 0;
    hub.OnIdle.Subscribe([&] { ++idle; });
    // 29 steps of one second stay just under the 30-second limit.
    for (int i = 0; i < 29; ++i) Step(1.0f);
    EXPECT_EQ(idle, 0);
    // The total is now 69 seconds. A timer that restarted by itself would have fired at about 30
    // and again at 60, so a count of one shows that it waits for a touch.
    for (int i = 0; i < 40; ++i) Step(1.0f);
    EXPECT_EQ(idle, 1);
    // -1 is the value while no touch has been seen.
    EXPECT_EQ(hub.LastInteractionTime(), -1.0f);
    touching = true;
    Step(1.0f);
    touching = false;
    EXPECT_GE(hub.LastInteractionTime(), 0.0f);
    // 31 seconds without a touch exceed the limit again, so the period that the touch opened
    // yields the second notice.
    for (int i = 0; i < 31; ++i) Step(1.0f);
    EXPECT_EQ(idle, 2);
}

// The memory report asks the hub for its ad-blocker check through the standard hooks: it marks
// an offline user while a hub lives, and nothing happens without one.
TEST_F(GameCentralTest, MemoryReportRechecksTheAdBlockerThroughTheHubWhileOneLives) {
    // The standard hooks, still sending to the loopback endpoint under the fixture's identity.
    AnalyticsHooks fixture = *AnalyticsHooks::Current();
    // Replaces the analytics hooks as a whole, which is why the fixture's set is copied first and
    // three of its members are put back afterwards.
    InstallStandardHooks();
    AnalyticsHooks h = *AnalyticsHooks::Current();
    h.loggingHost = fixture.loggingHost;
    h.appIdentity = fixture.appIdentity;
    h.configValue = fixture.configValue;
    AnalyticsHooks::Install(h);
    engine::Reachability::Set(engine::NetworkReachability::NotReachable);
    MemoryTrackService::CollectAndReport();
    EXPECT_FALSE(infra_->UserIsAdBlocker.Value()) << "no hub: no check";
    // Back online before the hub is made: creating a hub offline would set the flag by itself, and
    // the last check could not tell that from the report's doing.
    engine::Reachability::Reset();
    Hub();
    EXPECT_FALSE(infra_->UserIsAdBlocker.Value());
    engine::Reachability::Set(engine::NetworkReachability::NotReachable);
    MemoryTrackService::CollectAndReport();
    EXPECT_TRUE(infra_->UserIsAdBlocker.Value());
    engine::Reachability::Reset();  // offline, the sender holds the record back
    engine::Task<void> flushing = BeaconSender::Flush();
    // LastData takes the latest record of this name, so the report made while the hub lives is the
    // one examined.
    const Json data = LastData("memory.stats");
    ASSERT_TRUE(data.is_object());
    EXPECT_TRUE(data["ad_blocker"].get<bool>()) << "checked before the figures were taken";
}

TEST_F(GameCentralTest, MaxPlayedLevelOnlyGrowsAndOfflineStartMarksAdBlockerForGood) {
    // Must precede the hub's creation, because the check under test runs then.
    engine::Reachability::Set(engine::NetworkReachability::NotReachable);
    GameCentral& hub = Hub();
    EXPECT_TRUE(infra_->UserIsAdBlocker.Value());
    engine::Reachability::Reset();
    // The check answers for the present moment, so it is false once online, but it does not clear
    // the stored flag.
    EXPECT_FALSE(hub.CheckIfUserIsAdBlocker());
    EXPECT_TRUE(infra_->UserIsAdBlocker.Value());
    infra_->ActiveLevelNumFlat.SetValue(12);
    // The hub follows the active level number: 12 raises the maximum, and 5 leaves it at 12.
    infra_->ActiveLevelNumFlat.SetValue(5);
    EXPECT_EQ(infra_->MaxPlayedLevelNum.Value(), 12);
}

TEST_F(GameCentralTest, ASecondHubDestroysItselfAndRegistersNothing) {
    GameCentral& first = Hub();
    GameCentral& second = Make<GameCentral>("GameCentral2");
    EXPECT_EQ(GameCentral::Get(), &first);
    // The loser is marked for destruction, not freed on the spot, so its reference can still be
    // read here; TearDown skips objects already being destroyed.
    EXPECT_TRUE(second.Owner().IsDestroying());
}

} // namespace

TEST_F(GameCentralTest, WindowsReachTheHubThroughTheUIHooksAndTheirSubscriptionsEnd) {
    GameCentral& hub = Hub();
    RecordingSystem a("A", calls_);
    // A hub with no systems answers true, so a refusal is needed to show that the window's answer
    // really came from this system.
    a.reward = false;
    hub.Register(&a);
    InstallUIHooks();
    const UIHooks& hooks = UIHooks::Current();
    ASSERT_TRUE(hooks.gameRewarded && hooks.onLevelWon && hooks.onLevelReady);

    engine::Task<bool> watched = hooks.gameRewarded("window");
    ASSERT_TRUE(watched.IsCompleted());
    EXPECT_FALSE(watched.Result());  // the hub's answer: the system declined
    EXPECT_EQ(calls_, std::vector<std::string>{"A:Game_Rewarded(window)"});

    int won = 0, ready = 0;
    Unsubscribe endWon = hooks.onLevelWon([&] { ++won; });
    Unsubscribe endReady = hooks.onLevelReady([&] { ++ready; });
    hub.Level_Ready(true);
    hub.Level_Won(Json{{"score", 1}});
    EXPECT_EQ(won, 1);
    EXPECT_EQ(ready, 1);
    // Ending a subscription must stop that handler only; the hub is then sent the same two events
    // again, and the counts stay at one.
    endWon();
    endReady();
    hub.Level_Ready(true);
    hub.Level_Won(Json{{"score", 1}});
    EXPECT_EQ(won, 1);  // ended by the subscriber
    EXPECT_EQ(ready, 1);
    // The UI hooks are static and the fixture's TearDown does not touch them, so the test puts
    // them back itself.
    UIHooks::Reset();
}

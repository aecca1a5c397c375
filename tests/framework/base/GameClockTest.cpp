// GameClockTest.cpp: game time under pause requests, session activity and the game-time waits.
#include "framework/base/GameClock.h"

#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "framework/base/DebugX.h"
#include "framework/base/TimeUtils.h"
#include "tests/framework/base/BaseSceneFixture.h"

#include <string>
#include <vector>

using namespace Zantic::Zanlib;

namespace {

// A stand-in for the session service: raises activity to whoever subscribed.
struct FakeSession {
    std::vector<std::function<void(bool)>> handlers;
    void Raise(bool active) {
        // Iterates over a copy because a handler may unsubscribe while it runs, which clears the
        // list.
        auto copy = handlers;
        for (auto& h : copy) h(active);
    }
};

class GameClockTest : public basetest::SceneFixture {
protected:
    void SetUp() override {
        basetest::SceneFixture::SetUp();
        TimeUtils::ResetForTests();
        TimeUtils::InitOnMainThread();
        DebugX::Reset();
        DebugXHooks hooks; // the log is active (country unknown); record its lines
        hooks.addLogRecord = [this](const std::string& line, const std::optional<std::string>& level) {
            // Stored as level, colon, line, so an error starts with "error:" and a plain line with
            // just ":". Count relies on this to find errors.
            lines_.push_back(level.value_or("") + ":" + line);
        };
        DebugX::SetHooks(hooks);
        saved_ = GameClock::SessionActivitySource();
        // The source is shared by the whole process. It is replaced before the clock is created so
        // that the clock subscribes to session_, and TearDown puts the saved one back.
        GameClock::SessionActivitySource() = [this](std::function<void(bool)> h) -> std::function<void()> {
            session_.handlers.push_back(std::move(h));
            // Unsubscribing empties the whole list, which is enough with a single clock per test.
            return [this] { session_.handlers.clear(); };
        };
        clock_obj_ = &World().CreateObject("GameClock").AddComponent<GameClock>();
    }
    void TearDown() override {
        GameClock::SessionActivitySource() = saved_;
        DebugX::Reset();
        basetest::SceneFixture::TearDown();
    }
    // Moves the manual clock by `seconds`.
    void Advance(double seconds) { clock_->Advance(seconds); }
    // Counts the lines that contain the text. A line with several matches still counts once.
    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines_) n += l.find(part) != std::string::npos;
        return n;
    }

    GameClock* clock_obj_ = nullptr;
    FakeSession session_;
    GameClock::SessionActivitySubscriber saved_;
    std::vector<std::string> lines_;
};

TEST(GameTimerTest, PauseResumeAndScopes) {
    auto manual = std::make_shared<engine::ManualClock>(5.0);
    engine::Time::InstallClock(manual);
    GameTimer t;
    manual->Advance(2.0);
    // The timer counts from its own construction: the manual clock reads 7 here, but game time is
    // 2.
    EXPECT_NEAR(t.GameTime(), 2.0f, 1e-3);
    PauseScope scope = t.Pause();
    PauseScope second = t.Pause(); // already paused: a scope that cannot restart the timer
    manual->Advance(3.0);
    second.Dispose();
    EXPECT_TRUE(t.IsPaused());
    EXPECT_NEAR(t.GameTime(), 2.0f, 1e-3);
    scope.Dispose();
    // Disposing a scope again must change nothing.
    scope.Dispose();
    manual->Advance(1.0);
    // The three paused seconds are left out: 2 before the pause plus 1 after it gives 3.
    EXPECT_NEAR(t.GameTime(), 3.0f, 1e-3);

    GameTimer paused(true);
    manual->Advance(1.0);
    EXPECT_EQ(paused.GameTime(), 0.0f);
    paused.Resume();
    manual->Advance(0.5);
    EXPECT_NEAR(paused.GameTime(), 0.5f, 1e-3);
    (void)paused.Pause();
    // Reset takes the 0.5 back to 0 but keeps the timer paused, so the next second adds nothing.
    paused.Reset();
    manual->Advance(1.0);
    EXPECT_EQ(paused.GameTime(), 0.0f);
    engine::Time::InstallClock(nullptr);
}

TEST_F(GameClockTest, NestedPausesCountAndOnlyTheOutermostStopsAndRestarts) {
    Advance(1.0);
    auto first = clock_obj_->Pause();
    auto second = clock_obj_->Pause();
    // The second request only raises the count. Time had already stopped, so there is one log
    // line, not two.
    EXPECT_EQ(Count("Game Paused"), 1);
    float frozen = clock_obj_->GameTime();
    Advance(5.0);
    EXPECT_EQ(clock_obj_->GameTime(), frozen);
    second.Dispose();
    second.Dispose(); // a second disposal gives back nothing more
    EXPECT_EQ(clock_obj_->ActivePauseRequests(), 1);
    EXPECT_TRUE(clock_obj_->IsPaused());
    EXPECT_EQ(Count("Game Resumed"), 0);
    // Resume gives back one request without needing its scope. The count goes from 1 to 0, so time
    // restarts while first is still undisposed.
    clock_obj_->Resume();
    EXPECT_EQ(Count("Game Resumed"), 1);
    Advance(2.0);
    EXPECT_NEAR(clock_obj_->GameTime(), frozen + 2.0f, 1e-3);
    first.Dispose(); // the request was already given back by Resume: nothing held, so ignored
    EXPECT_EQ(clock_obj_->ActivePauseRequests(), 0);
}

TEST_F(GameClockTest, InactivePauseHoldsNothingAndUnmatchedResumeIsIgnored) {
    auto none = clock_obj_->Pause(false);
    EXPECT_FALSE(none.Active());
    EXPECT_EQ(clock_obj_->ActivePauseRequests(), 0);
    // Disposing an inactive scope is silent. The single error counted below comes from the
    // unmatched Resume.
    none.Dispose();
    clock_obj_->Resume();
    EXPECT_EQ(clock_obj_->ActivePauseRequests(), 0);
    EXPECT_EQ(Count("error:"), 1);
    // The count did not go negative: the next request pauses.
    auto p = clock_obj_->Pause();
    EXPECT_TRUE(clock_obj_->IsPaused());
    p.Dispose();
    EXPECT_FALSE(clock_obj_->IsPaused());
}

TEST_F(GameClockTest, SessionInactivityStopsTimeButNotTheRequests) {
    Advance(1.0);
    // Inactivity freezes time without adding a pause request, so activation alone is enough to
    // restart it.
    session_.Raise(false);
    float frozen = clock_obj_->GameTime();
    Advance(10.0);
    EXPECT_EQ(clock_obj_->GameTime(), frozen);
    session_.Raise(true);
    Advance(1.0);
    EXPECT_NEAR(clock_obj_->GameTime(), frozen + 1.0f, 1e-3);

    // Activation while a request is held runs time again; sequences wait for the release.
    engine::Sequence seq = clock_obj_->CreatePausableSequence();
    seq.AppendInterval(100.0f);
    auto p = clock_obj_->Pause();
    EXPECT_FALSE(seq.IsPlaying());
    session_.Raise(false);
    session_.Raise(true);
    // IsPaused follows the running of time, not the request count: one request is still held here,
    // yet it returns false. The sequence follows the requests, so it stays stopped until p is
    // disposed.
    EXPECT_FALSE(clock_obj_->IsPaused());
    EXPECT_FALSE(seq.IsPlaying());
    p.Dispose();
    EXPECT_TRUE(seq.IsPlaying());
    seq.Kill();
}

TEST_F(GameClockTest, KilledSequenceEndsItsWaitAndIsUnregistered) {
    engine::Sequence seq = clock_obj_->CreatePausableSequence();
    seq.AppendInterval(10.0f);
    auto wait = clock_obj_->WaitForSequenceCompletion(seq);
    engine_->Step();
    EXPECT_FALSE(wait.IsCompleted());
    seq.Kill();
    // The kill itself completes the wait, with no further engine step. It also takes the sequence
    // off the clock's list, so later pauses no longer touch it.
    EXPECT_TRUE(wait.IsCompleted());
    EXPECT_TRUE(clock_obj_->Sequences().empty());
}

TEST_F(GameClockTest, DelayGameTimeWaitsInGameTime) {
    auto zero = clock_obj_->DelayGameTimeSec(0.0f);
    EXPECT_TRUE(zero.IsCompleted());
    // A zero delay is complete on return, but a negative one still takes a frame.
    auto negative = clock_obj_->DelayGameTimeSec(-1.0f);
    EXPECT_FALSE(negative.IsCompleted());
    engine_->Step();
    EXPECT_TRUE(negative.IsCompleted());

    auto one = clock_obj_->DelayGameTimeSec(1.0f);
    auto p = clock_obj_->Pause();
    // 120 steps make two seconds, so a step is 1/60 s. That is twice the requested delay, and none
    // of it counts while paused.
    for (int i = 0; i < 120; ++i) engine_->Step(); // two seconds while paused
    EXPECT_FALSE(one.IsCompleted());
    auto resumed = clock_obj_->WaitUntilResumed();
    EXPECT_FALSE(resumed.IsCompleted());
    p.Dispose();
    engine_->Step();
    EXPECT_TRUE(resumed.IsCompleted());
    // One step has already run since the release. With 55 more, game time is at about 56/60 = 0.93
    // s, just short of the delay. The ten steps allowed below reach 66/60 = 1.1 s, enough to
    // finish it.
    for (int i = 0; i < 55 && !one.IsCompleted(); ++i) engine_->Step();
    EXPECT_FALSE(one.IsCompleted());
    for (int i = 0; i < 10 && !one.IsCompleted(); ++i) engine_->Step();
    EXPECT_TRUE(one.IsCompleted());
}

TEST(GameCommonTest, Transitions) {
    // The instance is shared by the whole process, so it is reset first to clear any state left by
    // earlier tests. After each transition exactly one of the three states must be true.
    auto& g = GameCommon::Instance();
    g.ResetGameplay();
    EXPECT_TRUE(g.GameplayPending());
    EXPECT_FALSE(g.GameplayActive() || g.GameplayEnded());
    g.StartGameplay();
    EXPECT_TRUE(g.GameplayActive());
    EXPECT_FALSE(g.GameplayPending() || g.GameplayEnded());
    g.StopGameplay();
    EXPECT_TRUE(g.GameplayEnded());
    EXPECT_FALSE(g.GameplayActive() || g.GameplayPending());
}

} // namespace

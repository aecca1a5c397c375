// Single tweens: values over time, delays, loops, pause, kill, complete, time scales, re-entrancy.
#include "TweenTestSupport.h"

#include "engine/async/Task.h"

#include <cmath>
#include <stdexcept>

using namespace engine;
using tweentest::Linear;

namespace {

// Tweens local variables, moves the manager forward by hand and checks the values, the state of
// the handle and the number and order of callbacks. A tween does nothing until an update, and the
// handle can steer it before, between or during updates. Callbacks capture locals by reference,
// and the fixture's final KillAll runs after those locals are gone. A test whose OnKill callback
// touches a local must therefore see its tween killed before it returns.
class TweenTest : public tweentest::TweenFixture {};

// ---------------------------------------------------------------------------------------------
// Values and timing
// ---------------------------------------------------------------------------------------------

TEST_F(TweenTest, RunsFromTheValueAtStartToTheEnd) {
    float v = 0;
    auto t = Linear(&v, 4, 1);
    // With the start read late the tween runs 2 -> 4, so a quarter gives 2.5; a start taken at
    // creation would give 1.
    v = 2; // changed after creation: the start is read when the tween starts
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(v, 2.5f);
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(v, 3.0f);
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);
    EXPECT_TRUE(t.IsPlaying());
    Step(2, 0.25f);
    EXPECT_FLOAT_EQ(v, 4.0f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsActive()); // killed automatically once complete
    EXPECT_FALSE(t.IsPlaying());
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    float v = 0;
    Tweens::To(&v, 1, 1);
    // OutQuad is 1 - (1 - t)^2, so at 0.25 it gives 1 - 0.5625 = 0.4375; a linear tween would give
    // 0.25.
    Step(1, 0.25f);
    EXPECT_NEAR(v, 0.4375f, 1e-6f);
}

TEST_F(TweenTest, OvershootingEaseLeavesTheRangeAndLandsOnTheEnd) {
    Vec3 p{0, 0, 0};
    Tweens::To(&p, Vec3{0, 10, 0}, 1).SetEase(Ease::OutBack);
    // OutBack passes its end before settling, so the eased factor must not be clamped to 1 on its
    // way to the value.
    Step(1, 0.5f);
    EXPECT_GT(p.y, 10.0f);
    Step(1, 0.5f);
    EXPECT_EQ(p, (Vec3{0, 10, 0}));
}

TEST_F(TweenTest, OvershootingDeltaLandsExactlyOnTheEnd) {
    Color c = Color::Clear();
    bool done = false;
    Tweens::To(&c, Color::White(), 0.3f).OnComplete([&] { done = true; });
    // One update far longer than the tween: the surplus 4.7 s must neither push the colour past
    // white nor swallow the completion.
    Step(1, 5.0f);
    EXPECT_EQ(c, Color::White());
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, GetterSetterTweenOfVec2) {
    Vec2 stored{1, 1};
    Tweens::To([&] { return stored; }, [&](Vec2 v) { stored = v; }, Vec2{3, -1}, 2).SetEase(Ease::Linear);
    // A quarter of the 2 s: x is 1 + 2 * 0.25 = 1.5 and y is 1 - 2 * 0.25 = 0.5, each component on
    // its own.
    Step(1, 0.5f);
    EXPECT_FLOAT_EQ(stored.x, 1.5f);
    EXPECT_FLOAT_EQ(stored.y, 0.5f);
}

TEST_F(TweenTest, DelayHoldsTheValueAndStartsLater) {
    float v = 0;
    int starts = 0;
    auto t = Linear(&v, 1, 1).SetDelay(0.5f).OnStart([&] { ++starts; });
    Step(1, 0.25f);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(t.IsStarted());
    // Elapsed leaves the delay out, so it stays at 0 while the tween waits.
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.0f);
    Step(2, 0.25f); // at 0.75: a quarter into the pass
    EXPECT_EQ(starts, 1);
    EXPECT_FLOAT_EQ(v, 0.25f);
    Step(2, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.75f);
    EXPECT_TRUE(t.IsActive());
    // The sixth quarter step, at 0.5 s of delay plus 1 s of play, is the one that completes the
    // tween.
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, ZeroDurationJumpsToTheEndOnTheFirstUpdate) {
    float v = 0;
    int completes = 0;
    Tweens::To(&v, 9, 0).OnComplete([&] { ++completes; });
    EXPECT_EQ(v, 0); // nothing happens before an update
    // An update of no time at all is enough, because a pass of length 0 is already over when it
    // starts.
    Step(1, 0.0f);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, EndlessZeroLengthTweenEndsInsteadOfSpinning) {
    float v = 0;
    // Each pass takes no time, so a single update could cross boundaries without end. The tween
    // has to finish at its end value instead, although it was asked to loop for ever.
    auto t = Linear(&v, 1, 0).SetLoops(-1);
    Step(1, 0.25f);
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(t.IsComplete());
}

TEST_F(TweenTest, RelativeAndFrom) {
    float a = 2, b = 5;
    Linear(&a, 3, 1).SetRelative();        // 2 -> 5
    Linear(&b, 1, 1).From();               // 1 -> 5, the 1 applied at once
    EXPECT_EQ(b, 1);
    // Without an argument From swaps the ends: b starts at the given 1 and heads for its old value
    // 5, so halfway is 3. The relative a is at 2 + 3 * 0.5 = 3.5.
    Step(1, 0.5f);
    EXPECT_FLOAT_EQ(a, 3.5f);
    EXPECT_FLOAT_EQ(b, 3.0f);
    Step(1, 0.5f);
    EXPECT_FLOAT_EQ(a, 5.0f);
    EXPECT_FLOAT_EQ(b, 5.0f);
}

TEST_F(TweenTest, FromAGivenStartValue) {
    float alpha = 0.7f;
    // With an argument From replaces only the start. The end stays 1 and the old 0.7 plays no
    // part, so halfway is 0.5.
    Linear(&alpha, 1, 1).From(0.0f);
    EXPECT_EQ(alpha, 0);
    Step(1, 0.5f);
    EXPECT_FLOAT_EQ(alpha, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Loops
// ---------------------------------------------------------------------------------------------

struct LoopCase {
    LoopType type;
    // -1 loops for ever.
    int loops;
    // Must be a multiple of 0.25, because the test turns it into a whole number of quarter steps.
    // A value of 1.1 would be cut to 4 steps and play only 1 s.
    float at;       // seconds played
    float expected; // value of a linear 0 -> 1 tween of 1 s per pass
};

// Joins the fixture with the table, so each row starts with an empty manager.
class TweenLoops : public tweentest::TweenFixture, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, ValueAtTime) {
    const LoopCase c = GetParam();
    float v = 0;
    Linear(&v, 1, 1).SetLoops(c.loops, c.type);
    // Quarter steps land exactly on the sampled times.
    Step(static_cast<int>(c.at * 4), 0.25f);
    EXPECT_NEAR(v, c.expected, 1e-5f);
}

// Odd yoyo passes run forward and even ones back: at 1.25 s the second pass is a quarter done,
// which gives 1 - 0.25 = 0.75. A finished Restart tween stays at 1 and does not wrap to 0, however
// long it is played on.
INSTANTIATE_TEST_SUITE_P(Table, TweenLoops, ::testing::Values(
    LoopCase{LoopType::Restart, 3, 1.25f, 0.25f},
    LoopCase{LoopType::Restart, 3, 2.75f, 0.75f},
    LoopCase{LoopType::Restart, 3, 3.0f, 1.0f},
    LoopCase{LoopType::Restart, 3, 9.0f, 1.0f},
    LoopCase{LoopType::Yoyo, 2, 0.75f, 0.75f},
    LoopCase{LoopType::Yoyo, 2, 1.25f, 0.75f},
    LoopCase{LoopType::Yoyo, 2, 2.0f, 0.0f},  // an even number of yoyo passes ends at the start
    LoopCase{LoopType::Yoyo, 3, 3.0f, 1.0f},
    LoopCase{LoopType::Yoyo, -1, 10.25f, 0.25f},
    LoopCase{LoopType::Yoyo, -1, 11.25f, 0.75f},
    LoopCase{LoopType::Restart, -1, 7.5f, 0.5f}));

TEST_F(TweenTest, YoyoLoopsCountStepsAndCompleteOnce) {
    float v = 0;
    int steps = 0, completes = 0;
    auto t = Linear(&v, 1, 1).SetLoops(4, LoopType::Yoyo)
                 .OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
    // Time 2.5 s lies past the boundaries at 1 and 2, and each must be reported even though one
    // update crosses both. Half a second of the third pass is left over.
    Step(1, 2.5f); // two boundaries in one update
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(t.CompletedLoops(), 2);
    EXPECT_FLOAT_EQ(t.Elapsed(false), 0.5f);
    Step(1, 10.0f);
    // Only the boundary at 3 s adds a step. The last one, at 4 s, counts as the completion, so
    // four passes give three steps and one complete.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(v, 0);
    // The default covers all passes, 4 * 1 s; false asks for a single pass.
    EXPECT_FLOAT_EQ(t.Duration(), 4.0f);
    EXPECT_FLOAT_EQ(t.Duration(false), 1.0f);
}

TEST_F(TweenTest, InfiniteLoopsNeverCompleteAndCompleteDoesNothing) {
    float v = 0;
    auto t = Linear(&v, 1, 0.5f).SetLoops(-1, LoopType::Yoyo);
    Step(1000, 0.25f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsComplete());
    EXPECT_TRUE(std::isinf(t.Duration()));
    // An endless tween has no final value to jump to, so the call leaves it running.
    t.Complete();
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsComplete());
    // Taken while the tween is alive, so it stays pending until the kill below. Without that
    // release, code waiting on an endless tween would wait for ever.
    auto done = t.AwaitCompletion();
    EXPECT_FALSE(done.IsCompleted());
    t.Kill(true); // still kills, and releases its awaiters
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(done.IsCompleted());
}

TEST_F(TweenTest, LongInfiniteLoopKeepsItsPhase) {
    float v = 0;
    Linear(&v, 1, 1).SetLoops(-1, LoopType::Yoyo);
    Step(40000, 0.25f); // 10000 s: an even number of passes
    // After 10000 whole passes the next one runs forward, so a quarter second gives 0.25. A count
    // that was off by one pass would give 0.75.
    Step(1, 0.25f);
    EXPECT_NEAR(v, 0.25f, 1e-4f);
}

// ---------------------------------------------------------------------------------------------
// Pause, play, restart
// ---------------------------------------------------------------------------------------------

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    float v = 0;
    auto t = Linear(&v, 1, 1);
    Step(1, 0.25f);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    Step(4, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.25f);
    t.Play();
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    t.TogglePause();
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    // PlayAll returns how many tweens it set going again, here the one that TogglePause had
    // stopped.
    EXPECT_EQ(TweenManager::Instance().PlayAll(), 1);
    Step(2, 0.25f);
    EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST_F(TweenTest, CreatedPausedStartsOnPlay) {
    float v = 0;
    auto t = Linear(&v, 1, 1);
    t.Pause();
    Step(3, 0.25f);
    EXPECT_FALSE(t.IsStarted());
    t.Play();
    // The 0.75 s spent paused is not made up: the first update after Play moves the value by its
    // own quarter only.
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.25f);
}

TEST_F(TweenTest, RestartKeepsTheStartValueAndPlaysAgain) {
    float v = 0;
    // A completed tween is normally killed, and Restart on a dead handle does nothing, so it has
    // to be kept alive here.
    auto t = Linear(&v, 1, 1).SetAutoKill(false);
    Step(4, 0.25f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive());
    auto first = t.AwaitCompletion();
    EXPECT_TRUE(first.IsCompleted());
    // Puts the start value back at once, without waiting for an update.
    t.Restart();
    EXPECT_EQ(v, 0);
    // Waiting applies to the current play. The earlier wait was done at once because the tween had
    // completed, while this one is pending until the replay ends.
    auto second = t.AwaitCompletion();
    EXPECT_FALSE(second.IsCompleted());
    Step(2, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    Step(2, 0.25f);
    EXPECT_TRUE(second.IsCompleted());
}

// ---------------------------------------------------------------------------------------------
// Kill and complete
// ---------------------------------------------------------------------------------------------

TEST_F(TweenTest, KillWithCompleteAppliesTheEndAndFiresCompleteThenKill) {
    float v = 0;
    auto t = Linear(&v, 8, 1).OnComplete([&] { log_.push_back("complete"); })
                              .OnKill([&] { log_.push_back("kill"); });
    Step(1, 0.25f);
    // At a quarter the value is 2. Passing true jumps to 8 first and then kills, so complete is
    // logged before kill.
    t.Kill(true);
    EXPECT_EQ(v, 8);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(log_, (std::vector<std::string>{"complete", "kill"}));
}

TEST_F(TweenTest, KillWithoutCompleteLeavesTheValueWhereItStands) {
    float v = 0;
    auto t = Linear(&v, 8, 1).OnComplete([&] { log_.push_back("complete"); })
                              .OnKill([&] { log_.push_back("kill"); });
    Step(1, 0.25f);
    t.Kill();
    // Two seconds of updates would have finished the tween, so v staying at 8 * 0.25 = 2 shows the
    // kill holds.
    Step(8, 0.25f);
    EXPECT_FLOAT_EQ(v, 2.0f);
    EXPECT_FALSE(t.IsComplete());
    EXPECT_EQ(log_, (std::vector<std::string>{"kill"}));
}

TEST_F(TweenTest, CompleteBeforeStartJumpsToTheEnd) {
    float v = 3;
    int starts = 0;
    auto t = Linear(&v, 5, 1).SetDelay(2).OnStart([&] { ++starts; });
    // Called during the 2 s delay, before the start value was read. It still applies the end and
    // lets the automatic kill follow.
    t.Complete();
    EXPECT_EQ(v, 5);
    EXPECT_EQ(starts, 0); // Complete skips the callbacks on the way
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, DeadHandleIsInert) {
    float v = 0;
    auto t = Linear(&v, 1, 1);
    t.Kill();
    int calls = 0;
    // The setters must still return a handle on a dead tween, or the chain would break, and the
    // callback added here must not run.
    t.SetDelay(3).SetEase(Ease::OutBounce).OnComplete([&] { ++calls; });
    t.Play();
    t.Restart();
    t.Complete();
    t.Kill(true);
    Step(8, 0.25f);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(t.IsActive());
    // Waiting on a dead tween is over at once, so the waiting code goes on instead of hanging.
    EXPECT_TRUE(t.AwaitCompletion().IsCompleted());
    // A handle that was not given any tween follows the same rules as a dead one.
    Tween empty;
    empty.Kill(true);
    EXPECT_FALSE(empty.IsActive());
    EXPECT_TRUE(empty.AwaitCompletion().IsCompleted());
}

TEST_F(TweenTest, KillAllByTargetAndById) {
    float a = 0, b = 0, c = 0, d = 0;
    // A tween made from a pointer has that pointer as its target, which is how Kill(&a) finds it
    // below. Tweens::Float is given only a callback, so those two need an id or a target set by
    // hand.
    Linear(&a, 1, 1);
    Linear(&b, 1, 1);
    Tweens::Float(0, 1, 1, [&](float x) { c = x; }).SetId("fade").SetEase(Ease::Linear);
    Tweens::Float(0, 1, 1, [&](float x) { d = x; }).SetTarget(&d).SetEase(Ease::Linear);
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 4);
    EXPECT_TRUE(TweenManager::Instance().IsTweening(&d));

    EXPECT_EQ(TweenManager::Instance().Kill(&a, true), 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(TweenManager::Instance().KillById("fade"), 1);
    // The first call removed the tween, so the same id now matches nothing and the count is 0.
    EXPECT_EQ(TweenManager::Instance().KillById("fade"), 0);
    EXPECT_EQ(TweenManager::Instance().Kill(&d), 1);
    EXPECT_FALSE(TweenManager::Instance().IsTweening(&d));
    Step(1, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(TweenManager::Instance().KillAll(true), 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Time scales
// ---------------------------------------------------------------------------------------------

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    float scaled = 0, unscaled = 0;
    Linear(&scaled, 1, 1);
    // True makes the tween follow the second argument of Update, the unscaled delta, instead of
    // the first.
    Linear(&unscaled, 1, 1).SetUpdate(true);
    TweenManager::Instance().Update(0.0f, 0.5f); // game paused (time scale 0)
    EXPECT_EQ(scaled, 0);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    TweenManager::Instance().Update(0.25f, 0.125f); // slow motion the other way round
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_FLOAT_EQ(unscaled, 0.625f);
}

TEST_F(TweenTest, NegativeOrNaNDeltasDoNotMoveBackwards) {
    float v = 0;
    Linear(&v, 1, 1);
    Step(1, 0.5f);
    TweenManager::Instance().Update(-0.25f, -0.25f);
    // A NaN added to the elapsed time would stay there and spoil every later value, so it must be
    // dropped before the sum.
    TweenManager::Instance().Update(std::nanf(""), std::nanf(""));
    EXPECT_FLOAT_EQ(v, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Re-entrancy
// ---------------------------------------------------------------------------------------------

TEST_F(TweenTest, KillingItselfFromOnUpdateStopsAtOnce) {
    float v = 0;
    // Declared before the tween so the callback can capture it by reference and find the finished
    // handle in it when it runs.
    Tween t;
    int updates = 0, completes = 0;
    t = Linear(&v, 1, 1).OnUpdate([&] { if (++updates == 2) t.Kill(); })
                        .OnComplete([&] { ++completes; });
    Step(8, 0.25f);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(completes, 0);
    EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST_F(TweenTest, CallbacksMayKillOthersAndCreateNewTweens) {
    float a = 0, b = 0, c = 0;
    // b is created before a, so it moves first in each update. When a completes in the second
    // update, b has already reached 0.5 and keeps that value after the kill. Creating b after a
    // would leave it at 0.25.
    Tween tb = Linear(&b, 1, 1);
    Tween tc;
    Linear(&a, 1, 0.5f).OnComplete([&] {
        tb.Kill();
        tc = Linear(&c, 1, 1); // created during the update: first moves next update
    });
    Step(2, 0.25f);
    EXPECT_FALSE(tb.IsActive());
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_EQ(c, 0);
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(c, 0.25f);
    EXPECT_TRUE(tc.IsActive());
}

TEST_F(TweenTest, KillAllFromInsideACallback) {
    float a = 0, b = 0;
    int kills = 0;
    // The callback kills every tween while the manager is still going through them, its own
    // included. b completes to 1 without having had its turn, and each OnKill must fire once,
    // which makes 2.
    Linear(&a, 1, 1).OnUpdate([] { TweenManager::Instance().KillAll(true); }).OnKill([&] { ++kills; });
    Linear(&b, 1, 1).OnKill([&] { ++kills; });
    Step(1, 0.25f);
    EXPECT_EQ(kills, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 0);
}

TEST_F(TweenTest, CompletingItselfFromACallbackCompletesOnce) {
    float v = 0;
    Tween t;
    int completes = 0;
    // Complete is called from inside the tween's own update. The rest of that update must notice
    // it and not fire OnComplete a second time.
    t = Linear(&v, 1, 1).OnUpdate([&] { t.Complete(); }).OnComplete([&] { ++completes; });
    Step(3, 0.25f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(v, 1);
}

TEST_F(TweenTest, CallbackCapturingItsOwnHandleIsReleasedOnKill) {
    float v = 0;
    std::weak_ptr<detail::TweenCore> weak;
    {
        Tween t = Linear(&v, 1, 1);
        t.OnComplete([t] { (void)t.IsActive(); }); // a cycle until the callbacks are dropped
        // The weak pointer does not keep the core alive. Once the block ends, only the manager and
        // the callback's own copy of the handle can.
        weak = t.Core();
    }
    // One second of play completes and kills the tween. The kill must drop the callbacks, since
    // otherwise core and callback would hold each other for ever.
    Step(4, 0.25f);
    EXPECT_TRUE(weak.expired());
}

// ---------------------------------------------------------------------------------------------
// Faults in user code
// ---------------------------------------------------------------------------------------------

class TweenFaults : public tweentest::TweenFixture {
protected:
    void SetUp() override {
        TweenFixture::SetUp();
        // The handler keeps a pointer to this fixture, so it must be removed in TearDown before
        // the fixture is destroyed.
        SetUnobservedExceptionHandler([this](std::exception_ptr) { ++reported_; });
    }
    void TearDown() override {
        SetUnobservedExceptionHandler({});
        TweenFixture::TearDown();
    }
    int reported_ = 0; // failures sent to the handler
};

TEST_F(TweenFaults, ThrowingCallbackIsReportedAndTheRestRun) {
    float a = 0, b = 0;
    int after = 0;
    // Callbacks of one kind add up rather than replace each other. The first one throws, and the
    // second and the tween itself must still run.
    Linear(&a, 1, 1).OnStart([] { throw std::runtime_error("boom"); }).OnStart([&] { ++after; });
    Linear(&b, 1, 1);
    Step(4, 0.25f);
    EXPECT_EQ(reported_, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST_F(TweenFaults, ThrowingSetterKillsOnlyThatTweenAndReleasesItsAwaiters) {
    float b = 0;
    int calls = 0;
    // The setter throws on its first call. The count of 1 after four updates shows that the tween
    // was killed and not tried again.
    auto bad = Tweens::Float(0, 1, 1, [&](float) { ++calls; throw std::runtime_error("target gone"); });
    auto done = bad.AwaitCompletion();
    Linear(&b, 1, 1);
    Step(4, 0.25f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(reported_, 1);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_TRUE(done.IsCompleted());
    EXPECT_EQ(b, 1);
}

} // namespace

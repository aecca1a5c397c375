// Sequences: placement of tweens, intervals and callbacks on fixed deltas, loops, kill/complete.
#include "TweenTestSupport.h"

#include <string>

using namespace engine;
using tweentest::Linear;

namespace {

class SequenceTest : public tweentest::TweenFixture {
protected:
    // A callback that records `name` with the time of the current frame.
    TweenCallback Mark(std::string name) {
        // The name is copied into the callback, but frame_ is read when it runs, so an entry such
        // as "begin@1" tells the frame in which it fired.
        return [this, name] { log_.push_back(name + "@" + std::to_string(frame_)); };
    }
    // Steps `frames` frames of 0.125 s, counting them.
    void Frames(int frames) {
        // The count goes up before the step, so callbacks see the number of the frame in progress.
        // 0.125 is exact in binary, so sums land precisely on the boundaries and many checks can
        // use exact equality.
        for (int i = 0; i < frames; ++i) { ++frame_; Step(1, 0.125f); }
    }
    int frame_ = 0; // frames stepped (frame n ends at n * 0.125 s)
};

TEST_F(SequenceTest, AppendJoinInsertIntervalAndCallbackTimes) {
    float a = 0, b = 0, c = 0;
    auto seq = Tweens::NewSequence();
    // Append and AppendInterval extend the end, Join starts together with the tween appended last,
    // and Insert takes a time from the start of the sequence. The length is 1 + 0.5 = 1.5, since b
    // and c end earlier.
    seq.AppendCallback(Mark("begin"))                  // 0
        .Append(Linear(&a, 1, 1))                     // a: 0 .. 1
        .Join(Linear(&b, 1, 0.5f))                    // b: 0 .. 0.5
        .AppendInterval(0.5f)                         // 1 .. 1.5
        .AppendCallback(Mark("after-interval"))       // 1.5
        .Insert(0.25f, Linear(&c, 1, 0.25f))          // c: 0.25 .. 0.5
        .InsertCallback(0.75f, Mark("inserted"));     // 0.75
    seq.OnComplete(Mark("complete"));
    EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);

    Frames(1); // 0.125
    EXPECT_FLOAT_EQ(a, 0.125f);
    EXPECT_FLOAT_EQ(b, 0.25f);
    EXPECT_EQ(c, 0);
    // c started at 0.25 and lasts 0.25, so at 0.375 it is half way.
    Frames(2); // 0.375
    EXPECT_FLOAT_EQ(c, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.75f);
    Frames(2); // 0.625
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
    Frames(3); // 1.0
    EXPECT_EQ(a, 1);
    EXPECT_TRUE(seq.IsActive());
    Frames(4); // 1.5
    EXPECT_FALSE(seq.IsActive());
    // A callback at time 0 waits for the first update, hence begin@1. The others fire at 0.75 /
    // 0.125 = 6 and 1.5 / 0.125 = 12, with the sequence's own completion after the callback at the
    // same time.
    EXPECT_EQ(log_, (std::vector<std::string>{"begin@1", "inserted@6", "after-interval@12", "complete@12"}));
}

TEST_F(SequenceTest, AppendedTweensOfOneValueChainFromWhereTheLastEnded) {
    float x = 0;
    auto seq = Tweens::NewSequence();
    // Both tweens are built while x is 0, but the second reads its start value when it begins. It
    // therefore runs from 5 to 1 and is at 3 half way; a start captured early would give 0.5.
    seq.Append(Linear(&x, 5, 1)).Append(Linear(&x, 1, 1));
    Frames(8);
    EXPECT_EQ(x, 5);
    Frames(4);
    EXPECT_FLOAT_EQ(x, 3.0f);
    Frames(4);
    EXPECT_EQ(x, 1);
}

TEST_F(SequenceTest, NestedLoopsAndDelaysTakeTheirTimeInTheSequence) {
    float piece = 0, hand = 0;
    auto seq = Tweens::NewSequence();
    // Loops and delay count towards the length: 2 * 1 for the yoyo, then 0.5 + 0.5 for the delayed
    // tween, 3 in total.
    seq.Append(Linear(&piece, -10, 1).SetLoops(2, LoopType::Yoyo)) // 0 .. 2
        .Append(Linear(&hand, 1, 0.5f).SetDelay(0.5f));               // 2.5 .. 3
    EXPECT_FLOAT_EQ(seq.Duration(), 3.0f);
    Frames(8); // 1.0: far end of the yoyo
    EXPECT_EQ(piece, -10);
    Frames(8); // 2.0
    EXPECT_EQ(piece, 0);
    Frames(4); // 2.5: end of the nested delay
    EXPECT_EQ(hand, 0);
    Frames(2); // 2.75
    EXPECT_FLOAT_EQ(hand, 0.5f);
}

TEST_F(SequenceTest, NestedCallbacksRunInsideTheSequence) {
    float a = 0, b = 0;
    Tween later = Linear(&b, 1, 0.5f);
    // Paused and outside the sequence, so it stays at 0 until the nested completion callback plays
    // it.
    later.Pause();
    auto seq = Tweens::NewSequence();
    seq.Append(Linear(&a, 1, 0.25f).OnStart(Mark("a-start")).OnComplete([&] { later.Play(); }))
        .AppendInterval(1);
    Frames(2); // a completes at 0.25 and starts the other tween
    EXPECT_EQ(a, 1);
    EXPECT_TRUE(later.IsPlaying());
    Frames(2);
    // Only the two frames after Play count, 0.25 of 0.5 s; it did not move in the frame that
    // started it.
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_EQ(log_, (std::vector<std::string>{"a-start@1"}));
}

TEST_F(SequenceTest, CallbacksAtEqualTimesRunInTheOrderAdded) {
    auto seq = Tweens::NewSequence();
    seq.AppendInterval(0.25f).AppendCallback(Mark("1")).InsertCallback(0.25f, Mark("2")).JoinCallback(Mark("3"));
    Frames(1);
    EXPECT_TRUE(log_.empty());
    Frames(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"1@2", "2@2", "3@2"}));
}

TEST_F(SequenceTest, LargeDeltaCrossesEveryCallbackInOrder) {
    auto seq = Tweens::NewSequence();
    // Added as b then a, yet run by time. One 10 s step must not skip or reorder them, and the
    // marks read @0 because Step is called without Frames.
    seq.InsertCallback(0.5f, Mark("b")).InsertCallback(0.1f, Mark("a")).AppendInterval(1).AppendCallback(Mark("c"));
    Step(1, 10.0f);
    EXPECT_EQ(log_, (std::vector<std::string>{"a@0", "b@0", "c@0"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, RestartLoopsRewindChildrenAndRunCallbacksEachPass) {
    float x = 0;
    int marks = 0, steps = 0;
    auto seq = Tweens::NewSequence();
    seq.AppendCallback([&] { ++marks; }).Append(Linear(&x, 1, 0.5f));
    // Three passes of 0.5 s take 12 frames, the 4 + 1 + 7 below. The step callback runs between
    // passes but not at the final end, so it counts 2 while the inner callback counts 3.
    seq.SetLoops(3, LoopType::Restart).OnStepComplete([&] { ++steps; });
    Frames(4); // end of pass 1
    EXPECT_EQ(x, 1);
    Frames(1); // 0.125 into pass 2: the child starts over
    EXPECT_FLOAT_EQ(x, 0.25f);
    Frames(7);
    EXPECT_EQ(marks, 3);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(x, 1);
}

TEST_F(SequenceTest, YoyoSequencePlaysBackwards) {
    float x = 0, y = 0;
    auto seq = Tweens::NewSequence();
    seq.Append(Linear(&x, 1, 0.5f)).Append(Linear(&y, 1, 0.5f));
    seq.SetLoops(-1, LoopType::Yoyo);
    Frames(8); // end of the forward pass
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    Frames(2); // 0.25 back: y half way back, x untouched
    EXPECT_FLOAT_EQ(y, 0.5f);
    EXPECT_EQ(x, 1);
    // 0.75 back from the end is position 0.25 of the sequence, half way through x's tween.
    Frames(4); // 0.75 back
    EXPECT_EQ(y, 0);
    EXPECT_FLOAT_EQ(x, 0.5f);
    Frames(2); // start again
    EXPECT_EQ(x, 0);
    Frames(2);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_TRUE(seq.IsActive());
}

TEST_F(SequenceTest, EveryUpdateOfTheSequenceRunsItsOnUpdate) {
    Vec3 platform{0, 0, 0}, carried{0, 0, 9};
    auto seq = Tweens::NewSequence();
    seq.Append(Tweens::To(&platform, Vec3{4, 0, 0}, 1).SetEase(Ease::InOutSine))
        .Append(Tweens::To(&platform, Vec3{0, 0, 0}, 1).SetEase(Ease::InOutSine));
    // Runs after the children have moved, so the follower sees this frame's position. At 0.5 s the
    // eased platform is half way to 4, giving 2, and carried keeps its own z.
    seq.SetLoops(-1).OnUpdate([&] { carried = Vec3{platform.x, platform.y, carried.z}; });
    Frames(4);
    EXPECT_FLOAT_EQ(carried.x, 2.0f);
    EXPECT_EQ(carried.z, 9);
}

TEST_F(SequenceTest, CompleteJumpsToTheEndWithoutThePendingCallbacks) {
    float a = 0, b = 0;
    int done = 0;
    auto seq = Tweens::NewSequence();
    seq.Append(Linear(&a, 1, 1)).AppendCallback(Mark("star")).Append(Linear(&b, 2, 1).OnStart(Mark("b-start")));
    seq.OnComplete([&] { ++done; });
    Frames(2);
    // Jumps both children to their ends, including b, which never started. The sequence's
    // OnComplete runs, but the pending "star" and b's OnStart do not.
    seq.Kill(true);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(log_.empty());
}

TEST_F(SequenceTest, CompleteWithCallbacksRunsThemInOrder) {
    float a = 0;
    auto seq = Tweens::NewSequence();
    seq.Append(Linear(&a, 1, 1)).AppendCallback(Mark("one")).AppendInterval(1).AppendCallback(Mark("two"));
    seq.OnComplete(Mark("done"));
    // Called before any frame, so all marks read @0. Passing true is what makes the skipped
    // callbacks run.
    seq.Complete(true);
    EXPECT_EQ(log_, (std::vector<std::string>{"one@0", "two@0", "done@0"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, KillingASequenceKillsItsChildren) {
    float a = 0;
    Tween child = Linear(&a, 1, 1);
    // Taken before the tween is nested; it must still be released when the parent is killed.
    auto childDone = child.AwaitCompletion();
    auto seq = Tweens::NewSequence();
    seq.Append(child);
    EXPECT_TRUE(child.IsNested());
    Frames(2);
    seq.Kill();
    EXPECT_FALSE(child.IsActive());
    EXPECT_TRUE(childDone.IsCompleted());
    Frames(8);
    // Eight more frames change nothing: a stays where two frames of 0.125 left it.
    EXPECT_FLOAT_EQ(a, 0.25f);
}

TEST_F(SequenceTest, NestedTweensIgnoreControlAndLeaveTheManager) {
    float a = 0;
    Tween child = Linear(&a, 1, 1).SetTarget(&a);
    auto seq = Tweens::NewSequence();
    seq.Append(child);
    // Nesting hands the child to the sequence, so the manager counts one active tween and no
    // longer finds the child by its target.
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 1);
    EXPECT_FALSE(TweenManager::Instance().IsTweening(&a));
    child.Pause();
    child.Kill();
    child.SetLoops(3).SetDelay(1); // its timing was fixed when it was placed
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    Frames(4);
    EXPECT_FLOAT_EQ(a, 0.5f); // moved once per frame, by the sequence only
    EXPECT_TRUE(child.IsActive());
}

TEST_F(SequenceTest, RefusesCyclesAndDoubleNesting) {
    float a = 0;
    auto outer = Tweens::NewSequence();
    auto inner = Tweens::NewSequence();
    Tween t = Linear(&a, 1, 1);
    inner.Append(t);
    outer.Append(inner);
    // Each refused append leaves the sequences as they were, so both durations stay 1.
    outer.Append(t);       // already nested
    outer.Append(outer);   // itself
    inner.Append(outer);   // would contain its parent
    EXPECT_FLOAT_EQ(outer.Duration(), 1.0f);
    EXPECT_FLOAT_EQ(inner.Duration(), 1.0f);
    Frames(8);
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(outer.IsActive());
}

TEST_F(SequenceTest, NestedSequencesWrapPartsWithWaits) {
    float p1 = 0, p2 = 0;
    auto main = Tweens::NewSequence();
    // Makes the sequence follow the second argument of Update; the first is 0 below and would not
    // move it.
    main.SetUpdate(true);
    for (float* p : {&p1, &p2}) {
        auto part = Tweens::NewSequence();
        part.AppendInterval(0.25f).Append(Linear(p, 1, 0.5f)).AppendInterval(0.25f);
        main.Append(part);
    }
    EXPECT_FLOAT_EQ(main.Duration(), 2.0f);
    // 0.25 s of waiting, then 0.25 of the 0.5 s tween, so p1 is half way. After 1 s more the
    // second part, which began at 1.0, is at the same point.
    TweenManager::Instance().Update(0, 0.5f);
    EXPECT_FLOAT_EQ(p1, 0.5f);
    TweenManager::Instance().Update(0, 1.0f);
    EXPECT_EQ(p1, 1);
    EXPECT_FLOAT_EQ(p2, 0.5f);
}

TEST_F(SequenceTest, KillFromAnInsertedCallbackStopsTheRest) {
    float a = 0;
    Sequence seq = Tweens::NewSequence();
    // Everything here is due at 0.25. The kill comes first, so the callback and the tween behind
    // it must not run even though they fall in the same update.
    seq.InsertCallback(0.25f, [&] { seq.Kill(); }).InsertCallback(0.25f, Mark("never")).Insert(0.25f, Linear(&a, 1, 1));
    Frames(4);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(a, 0);
    EXPECT_FALSE(seq.IsActive());
}

} // namespace

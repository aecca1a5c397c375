// Tween.cpp: handle calls, each a no-op on a dead or empty handle.
#include "engine/tween/Tween.h"

#include "engine/async/Assert.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/tween/SequenceCore.h"

#include <algorithm>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------------------------

Tween& Tween::SetDelay(float seconds) {
    // A nested tween's timing is fixed: its sequence already placed it.
    if (Controllable() && !core_->started) core_->delay = seconds > 0 ? seconds : 0; // NaN too
    return *this;
}

// There is no check for a started tween here: unlike the delay and the loops, the ease can be
// changed mid-run.
Tween& Tween::SetEase(Ease ease) {
    if (IsActive()) core_->ease = ease;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (Controllable() && !core_->started) {
        // Any negative count is stored as -1 (endless) and 0 becomes 1: -5 gives -1, 0 gives 1, 3
        // stays 3.
        core_->loops = loops < 0 ? -1 : std::max(loops, 1);
        core_->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
    if (IsActive()) core_->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (IsActive()) core_->autoKill = autoKill;
    return *this;
}

Tween& Tween::SetId(std::string id) {
    if (IsActive()) core_->id = std::move(id);
    return *this;
}

Tween& Tween::SetTarget(const void* target) {
    // Only the pointer is stored; the tween does not own the object or keep it alive.
    if (IsActive()) core_->target = target;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    // Refused once the tween has started. Below, the value type is found by trying each supported
    // one in turn; a core of another kind, such as a sequence, is left unchanged.
    if (!IsActive() || core_->started) return *this;
    if (auto* t = Typed<float>()) t->relative = relative;
    else if (auto* t2 = Typed<Vec2>()) t2->relative = relative;
    else if (auto* t3 = Typed<Vec3>()) t3->relative = relative;
    else if (auto* tc = Typed<Color>()) tc->relative = relative;
    return *this;
}

Tween& Tween::From() {
    // Has the same limits as SetRelative: only before the start, and only for the four value types
    // tried below.
    if (!IsActive() || core_->started) return *this;
    if (auto* t = Typed<float>()) t->MakeFrom();
    else if (auto* t2 = Typed<Vec2>()) t2->MakeFrom();
    else if (auto* t3 = Typed<Vec3>()) t3->MakeFrom();
    else if (auto* tc = Typed<Color>()) tc->MakeFrom();
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Callbacks
// ---------------------------------------------------------------------------------------------

Tween& Tween::OnStart(TweenCallback fn) {
    // Callbacks add up: a second call does not replace the first. Empty functions are dropped
    // here, and the other On... setters follow the same two rules.
    if (IsActive() && fn) core_->onStart.push_back(std::move(fn));
    return *this;
}

Tween& Tween::OnUpdate(TweenCallback fn) {
    if (IsActive() && fn) core_->onUpdate.push_back(std::move(fn));
    return *this;
}

Tween& Tween::OnStepComplete(TweenCallback fn) {
    if (IsActive() && fn) core_->onStepComplete.push_back(std::move(fn));
    return *this;
}

Tween& Tween::OnComplete(TweenCallback fn) {
    if (IsActive() && fn) core_->onComplete.push_back(std::move(fn));
    return *this;
}

Tween& Tween::OnKill(TweenCallback fn) {
    if (IsActive() && fn) core_->onKill.push_back(std::move(fn));
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Control
// ---------------------------------------------------------------------------------------------

void Tween::Play() {
    ENGINE_ASSERT_MAIN_THREAD();
    // Only sets the flag and does not move the tween; while the tween is complete, IsPlaying still
    // answers false.
    if (Controllable()) core_->playing = true;
}

void Tween::Pause() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (Controllable()) core_->playing = false;
}

void Tween::TogglePause() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (Controllable()) core_->playing = !core_->playing;
}

void Tween::Restart() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!Controllable()) return;
    // A second owner for the length of the call: the core survives even if a callback clears or
    // reassigns this handle. Rewind, Complete and Kill do the same.
    auto keep = core_;
    keep->RewindNow();
    // Awaiters of the earlier run were resolved; later ones wait for this run.
    if (keep->done.IsCompleted()) keep->done = TaskCompletionSource<void>();
    keep->playing = true;
}

void Tween::Rewind() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!Controllable()) return;
    auto keep = core_;
    // Unlike Restart, this leaves the completion source alone, so after a finished run
    // AwaitCompletion still hands out the completed task.
    keep->RewindNow();
    keep->playing = false;
}

void Tween::Complete(bool withCallbacks) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!Controllable()) return;
    auto keep = core_;
    keep->CompleteNow(withCallbacks);
    // Tested after the jump, so the tween is killed only if it did reach completion. With autoKill
    // off it stays alive and can be restarted.
    if (keep->complete && keep->autoKill) keep->KillNow(true);
}

void Tween::Kill(bool complete) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!Controllable()) return;
    auto keep = core_;
    // Passes false where Complete passes its withCallbacks argument, so finishing on the way to a
    // kill asks for no completion callbacks.
    if (complete) keep->CompleteNow(false);
    keep->KillNow(true);
}

// ---------------------------------------------------------------------------------------------
// Queries and awaiting
// ---------------------------------------------------------------------------------------------

bool Tween::IsPlaying() const {
    return core_ && !core_->killed && core_->playing && !core_->complete;
}

float Tween::Elapsed(bool includeLoops) const {
    // Only an empty handle gives 0 outright; a killed tween still reports from its last position.
    if (!core_) return 0;
    // The position includes the delay. With pos 2.5, delay 0.5, loops of 0.8 s and 2 completed
    // loops, the total is 2.0 and the time in the current loop is 2.0 - 1.6 = 0.4.
    const float q = std::max(core_->pos - core_->delay, 0.0f);
    if (includeLoops) return q;
    const float d = core_->LoopDuration();
    if (!(d > 0)) return 0;
    // Once every loop is counted as completed, the subtraction below would give 0, so a finished
    // tween reports a full loop here.
    if (core_->complete) return d;
    return std::clamp(q - d * static_cast<float>(core_->completedLoops), 0.0f, d);
}

float Tween::Duration(bool includeLoops) const {
    if (!core_) return 0;
    return includeLoops ? core_->LoopsDuration() : core_->LoopDuration();
}

Task<void> Tween::AwaitCompletion() const {
    // An empty handle gives a finished task, so awaiting it does not hang. Otherwise the task
    // belongs to the current run: Restart swaps in a new source after a completed one.
    if (!core_) return CompletedTask();
    return core_->done.GetTask();
}

// ---------------------------------------------------------------------------------------------
// Sequence
// ---------------------------------------------------------------------------------------------

Sequence::Sequence(std::shared_ptr<detail::SequenceCore> core) : Tween(std::move(core)) {}

// Null for an empty or killed handle, which turns the building calls below into no-ops. The
// static_cast relies on core_ being a SequenceCore, the type the constructor takes.
detail::SequenceCore* Sequence::Seq() const {
    return core_ && !core_->killed ? static_cast<detail::SequenceCore*>(core_.get()) : nullptr;
}

Sequence& Sequence::Append(const Tween& tween) {
    // Starts at the current end: after a 1 s tween, a 2 s one begins at 1 and the sequence lasts 3
    // s. A refusal by AddTween is discarded here and in Join and Insert, leaving the timeline as
    // it was.
    if (auto* s = Seq()) (void)s->AddTween(s->LoopDuration(), tween.Core());
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    // After appending 1 s and then 2 s tweens, lastStart is 1, so the joined tween runs alongside
    // the second.
    if (auto* s = Seq()) (void)s->AddTween(s->lastStart, tween.Core());
    return *this;
}

Sequence& Sequence::Insert(float seconds, const Tween& tween) {
    // Also moves lastStart, so a following Join lines up with the inserted tween and not with the
    // end.
    if (auto* s = Seq()) (void)s->AddTween(seconds, tween.Core());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* s = Seq()) {
        // Read before ExtendTo raises it. With 2 s so far and an interval of 0.5, the length
        // becomes 2.5 and lastStart 2: a Join then starts with the interval, an Append after it.
        // Negative and NaN intervals add nothing.
        const float at = s->LoopDuration();
        s->ExtendTo(at + (seconds > 0 ? seconds : 0));
        s->lastStart = at;
    }
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback fn) {
    // A callback takes no time, so an Append that follows starts at this same moment.
    if (auto* s = Seq()) s->AddCallback(s->LoopDuration(), std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float seconds, TweenCallback fn) {
    // A time beyond the end lengthens the sequence: a callback at 5 in a 3 s sequence makes it
    // last 5 s.
    if (auto* s = Seq()) s->AddCallback(seconds, std::move(fn));
    return *this;
}

Sequence& Sequence::JoinCallback(TweenCallback fn) {
    // lastStart keeps its value, so several joined items in a row share one start.
    if (auto* s = Seq()) s->AddCallback(s->lastStart, std::move(fn));
    return *this;
}

} // namespace engine

// Tween.h: handles to tweens and sequences.
//
// A `Tween` handle is a cheap shared reference to a running animation. Settings are chainable
// (`t.SetDelay(0.2f).SetEase(Ease::OutBack).SetLoops(2, LoopType::Yoyo)`) and take effect when
// set before the tween starts. A handle stays safe for ever: once the tween is killed (by hand,
// by `TweenManager`, or automatically after completing) every call on it does nothing and the
// queries report a dead tween. An empty (default) handle behaves like a dead one.
//
// A tween placed in a `Sequence` is driven by it: its own delay, loops, ease and callbacks still
// apply inside the sequence, but play/pause/kill/complete requests on it are ignored (control the
// sequence), and so are later changes of its delay or loops: give it its timing before adding it.
// An endless nested tween is limited to one pass, since its sequence needs an end.
//
// Callbacks are added, never replaced: `OnComplete` twice runs both, in order. Completion is also
// awaitable: `co_await tween;` or `tween.AwaitCompletion()` resumes when the tween completes AND
// when it is killed, so no awaiter is ever left hanging; `IsComplete()` tells the two apart.
//
// Main thread only, like the frame loop that updates tweens.
#pragma once

#include "engine/async/Task.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweener.h"
#include "engine/tween/TweenCore.h"

#include <memory>
#include <string>

namespace engine {

namespace detail { class SequenceCore; }

// ---------------------------------------------------------------------------------------------
// Tween
// ---------------------------------------------------------------------------------------------

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    // --- settings (chainable; ignored once dead) -------------------------------------------
    // Seconds to wait before the first pass.
    Tween& SetDelay(float seconds);
    // Curve of each pass (tweens default to OutQuad, sequences to Linear).
    Tween& SetEase(Ease ease);
    // Number of passes (-1: for ever; 0 counts as 1) and how they follow each other.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Advance by unscaled time (true: ignores the game's time scale) or scaled time (false).
    Tween& SetUpdate(bool unscaled);
    // Whether the tween is killed as soon as it completes (default true).
    Tween& SetAutoKill(bool autoKill);
    // A name for TweenManager::KillById.
    Tween& SetId(std::string id);
    // The object the tween animates, for TweenManager::Kill(target); pointer tweens set it.
    Tween& SetTarget(const void* target);
    // Value tweens: the end value is an offset added to the start value.
    Tween& SetRelative(bool relative = true);
    // Value tweens: run from the given end value back to the current one (applied at once).
    Tween& From();
    // Value tweens: start from `start` instead of the current value (applied at once); the type
    // must be the tween's value type, else nothing happens.
    template <typename T> Tween& From(const T& start) {
        if (auto* t = Typed<T>()) t->MakeFrom(start);
        return *this;
    }

    // --- callbacks (added in order; dropped when the tween dies) ---------------------------
    // When the first pass begins, after the delay.
    Tween& OnStart(TweenCallback fn);
    // After every move of the tween (each frame it advances).
    Tween& OnUpdate(TweenCallback fn);
    // At the end of each pass but the last.
    Tween& OnStepComplete(TweenCallback fn);
    // When the last pass ends (also on Complete and Kill(true)).
    Tween& OnComplete(TweenCallback fn);
    // When the tween is killed (also the automatic kill after completing).
    Tween& OnKill(TweenCallback fn);

    // --- control (ignored when dead or nested) ---------------------------------------------
    // Resumes updates.
    void Play();
    // Stops updates where the tween stands.
    void Pause();
    // Play when paused, pause when playing.
    void TogglePause();
    // Back to the start (delay included) and playing; OnStart does not run again.
    void Restart();
    // Back to the start without callbacks, paused.
    void Rewind();
    // Jumps to the end values and runs OnComplete (no effect on endless loops). `withCallbacks`
    // also runs the callbacks passed on the way (a sequence's inserted callbacks and nested
    // tweens' callbacks); by default they are skipped.
    void Complete(bool withCallbacks = false);
    // Kills the tween; with `complete` it first jumps to its end as Complete() does.
    void Kill(bool complete = false);

    // --- queries ---------------------------------------------------------------------------
    // Whether the handle refers to a tween at all (alive or dead).
    bool IsValid() const { return core_ != nullptr; }
    // Alive: not killed.
    bool IsActive() const { return core_ && !core_->killed; }
    // Alive, not paused and not complete.
    bool IsPlaying() const;
    // Reached its end (stays true after the automatic kill).
    bool IsComplete() const { return core_ && core_->complete; }
    // Whether the first pass has begun.
    bool IsStarted() const { return core_ && core_->started; }
    // Placed in a sequence.
    bool IsNested() const { return core_ && core_->nested; }
    // Seconds played after the delay: over every pass, or within the current one.
    float Elapsed(bool includeLoops = true) const;
    // Seconds of every pass (infinite for endless loops), or of one pass; the delay excluded.
    float Duration(bool includeLoops = true) const;
    // The delay in seconds.
    float Delay() const { return core_ ? core_->delay : 0.0f; }
    // Passes finished.
    int CompletedLoops() const { return core_ ? core_->completedLoops : 0; }
    // The id given by SetId.
    std::string Id() const { return core_ ? core_->id : std::string(); }
    // The target given by SetTarget.
    const void* Target() const { return core_ ? core_->target : nullptr; }

    // --- awaiting --------------------------------------------------------------------------
    // Completes when the tween completes or is killed; already complete for an empty handle.
    Task<void> AwaitCompletion() const;
    // `co_await tween;`
    Task<void>::Awaiter operator co_await() const { return AwaitCompletion().operator co_await(); }

    // The shared state (for the library's own factories and the manager).
    const std::shared_ptr<detail::TweenCore>& Core() const { return core_; }
    // Same tween.
    bool operator==(const Tween& o) const { return core_ == o.core_; }

protected:
    // The value core of type T, or null.
    template <typename T> detail::TweenerCore<T>* Typed() const {
        return core_ ? dynamic_cast<detail::TweenerCore<T>*>(core_.get()) : nullptr;
    }
    // Alive and not driven by a sequence.
    bool Controllable() const { return core_ && !core_->killed && !core_->nested; }

    std::shared_ptr<detail::TweenCore> core_; // null for an empty handle
};

// ---------------------------------------------------------------------------------------------
// Sequence
// ---------------------------------------------------------------------------------------------

// A timeline of tweens, intervals and callbacks; make one with Tweens::NewSequence().
// Building calls are ignored once the sequence is dead; a tween that is dead, already nested or
// would contain the sequence itself is refused (nothing is added).
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::SequenceCore> core);

    // Adds `tween` at the current end.
    Sequence& Append(const Tween& tween);
    // Adds `tween` at the start of the last item added (tween, callback or interval).
    Sequence& Join(const Tween& tween);
    // Adds `tween` at `seconds` from the sequence's start (lengthening it when needed).
    Sequence& Insert(float seconds, const Tween& tween);
    // Lengthens the sequence by `seconds` of nothing.
    Sequence& AppendInterval(float seconds);
    // Adds a callback at the current end.
    Sequence& AppendCallback(TweenCallback fn);
    // Adds a callback at `seconds` from the start.
    Sequence& InsertCallback(float seconds, TweenCallback fn);
    // Adds a callback at the start of the last item added.
    Sequence& JoinCallback(TweenCallback fn);

private:
    // The sequence core, or null when empty.
    detail::SequenceCore* Seq() const;
};

} // namespace engine

// TweenCore.h: the shared state behind a tween handle (internal to engine/tween).
//
// A core owns one timeline: a delay, then `loops` passes of `LoopDuration()` seconds. Moving the
// timeline (`MoveTo`) walks it pass by pass, so restart and yoyo loops, start and completion
// callbacks and nested sequence children all see every boundary they cross, whatever the delta.
// Cores are owned by shared_ptr: the manager, the handles and a parent sequence each hold one, so
// a handle outlives its tween safely; a killed core ignores every further request.
#pragma once

#include "engine/async/TaskCompletionSource.h"
#include "engine/tween/Ease.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// How a tween with more than one loop starts each new pass.
enum class LoopType {
    Restart, // every pass runs start to end
    Yoyo,    // odd passes run backwards, end to start
};

// A callback of a tween or sequence.
using TweenCallback = std::function<void()>;

namespace detail {

// ---------------------------------------------------------------------------------------------
// TweenCore
// ---------------------------------------------------------------------------------------------

class TweenCore : public std::enable_shared_from_this<TweenCore> {
public:
    TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;
    virtual ~TweenCore() = default;

    // --- settings -------------------------------------------------------------------------
    float delay = 0;                     // seconds before the first pass
    int loops = 1;                       // number of passes; -1 repeats for ever
    LoopType loopType = LoopType::Restart; // how passes follow each other
    Ease ease = Ease::Unset;             // curve of a pass (Unset: the kind's default)
    bool unscaled = false;               // advanced by unscaled time (ignores the time scale)
    bool autoKill = true;                // killed by the manager once complete
    std::string id;                      // optional name for KillById
    const void* target = nullptr;        // optional object for Kill(target)

    // --- state ----------------------------------------------------------------------------
    float pos = 0;             // place on the timeline: seconds since creation, delay included
    bool started = false;      // the first pass began (start values captured, OnStart fired)
    bool complete = false;     // the timeline is at its end
    bool killed = false;       // dead: every request is ignored
    bool playing = true;       // advanced by updates (top level only)
    bool nested = false;       // owned by a sequence, which moves it
    int completedLoops = 0;    // passes finished going forwards
    unsigned generation = 0;   // bumped by every move and kill, to notice re-entrant changes

    // --- callbacks (each list runs in the order added) -------------------------------------
    std::vector<TweenCallback> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // Awaiters of the end: resolved on completion and on kill.
    TaskCompletionSource<void> done;

    // --- timeline -------------------------------------------------------------------------
    // Seconds of one pass.
    virtual float LoopDuration() const = 0;
    // Seconds of every pass together (infinite for endless loops).
    float LoopsDuration() const;
    // Delay plus every pass (infinite for endless loops).
    float FullDuration() const { return delay + LoopsDuration(); }
    // Moves the timeline to `p` (clamped), applying values and, when `fire`, the callbacks.
    void MoveTo(float p, bool fire) { Move(p, fire, p >= pos); }
    // As MoveTo with the direction given: a sequence moving backwards passes `forward` false even
    // when a zero-length child stays at the same place.
    void Move(float p, bool fire, bool forward);
    // Jumps to the end (no effect on endless loops); `withCallbacks` runs the callbacks crossed.
    void CompleteNow(bool withCallbacks);
    // Goes back to the start without callbacks and clears the completed state.
    void RewindNow();
    // Marks the core dead, runs OnKill (when `fire`), resolves the awaiters, drops the callbacks.
    void KillNow(bool fire);

    // Runs a callback list; a throwing callback is reported and the rest still run.
    static void Fire(const std::vector<TweenCallback>& list);

protected:
    // Captures start values before the first pass.
    virtual void Startup() {}
    // Applies the pass-local time range [from -> to] (seconds within one pass). `passStart` is
    // set on the first range of a pass that begins at its start going forwards.
    virtual void ApplyRange(float from, float to, bool passStart, bool fire) = 0;
    // Puts nested children back to their start, before a restarted pass.
    virtual void RewindChildren() {}
    // Kills nested children (a killed sequence takes its children with it).
    virtual void KillChildren() {}
    // Maps pass-local time before it is applied (a sequence's own ease); identity by default.
    virtual float MapTime(float t) const { return t; }

private:
    // Walks the passes between two pass-time places, forwards or backwards; false when a
    // callback changed the timeline meanwhile.
    [[nodiscard]] bool WalkForward(float q0, float q1, bool fire, unsigned gen);
    [[nodiscard]] bool WalkBackward(float q0, float q1, bool fire, unsigned gen);
    // Pass-local time of pass `loop` after the yoyo mirror and MapTime.
    float LocalTime(long loop, float t) const;
    // Resolves the end of the timeline: flag, awaiters, OnComplete.
    void Finish(bool fire);
};

// Infinity, for endless timelines.
inline constexpr float kForever = std::numeric_limits<float>::infinity();

} // namespace detail
} // namespace engine

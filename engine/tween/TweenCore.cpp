// TweenCore.cpp: walking a timeline through its delay and passes.
#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

// ---------------------------------------------------------------------------------------------
// Durations and callbacks
// ---------------------------------------------------------------------------------------------

float TweenCore::LoopsDuration() const {
    const float d = LoopDuration();
    // A zero-length pass ends at once even when it would repeat for ever.
    if (!(d > 0)) return 0;
    if (loops < 0) return kForever;
    return d * static_cast<float>(std::max(loops, 1));
}

void TweenCore::Fire(const std::vector<TweenCallback>& list) {
    // A copy: a callback may add callbacks to the list it runs from.
    const auto copy = list;
    for (const auto& fn : copy) {
        if (!fn) continue;
        try { fn(); } catch (...) { ReportUnobservedException(std::current_exception()); }
    }
}

float TweenCore::LocalTime(long loop, float t) const {
    const float d = LoopDuration();
    t = std::clamp(t, 0.0f, d);
    if (loopType == LoopType::Yoyo && (loop % 2) == 1) t = d - t;
    return MapTime(t);
}

// ---------------------------------------------------------------------------------------------
// Moving
// ---------------------------------------------------------------------------------------------

void TweenCore::Move(float p, bool fire, bool forward) {
    if (killed) return;
    auto keep = shared_from_this(); // a callback may drop the last owner
    const float full = FullDuration();
    if (!(p > 0)) p = 0; // NaN too
    if (p > full) p = full;
    const float old = pos;
    const unsigned gen = ++generation;
    pos = p;
    const float q0 = old - delay, q1 = p - delay;
    const float d = LoopDuration();

    if (forward) {
        if (q1 < 0) return; // still in the delay
        if (!started) {
            started = true;
            Startup();
            if (fire) Fire(onStart);
            if (generation != gen) return;
        }
        if (!(d > 0)) {
            if (!complete) ApplyRange(0, 0, true, fire);
        } else if (!WalkForward(std::max(q0, 0.0f), q1, fire, gen)) {
            return;
        }
    } else {
        complete = false;
        if (started && !(d > 0)) ApplyRange(0, 0, false, fire);
        else if (started && q0 > 0 && !WalkBackward(q0, std::max(q1, 0.0f), fire, gen)) return;
    }
    if (generation != gen) return;

    if (d > 0) {
        const float passes = std::floor(std::max(q1, 0.0f) / d);
        completedLoops = loops < 0 ? static_cast<int>(std::min(passes, 1e9f))
                                   : std::min(static_cast<int>(passes), std::max(loops, 1));
    }
    // Endless timelines are kept small so float precision never runs out; an even number of
    // passes is dropped so the yoyo direction stays the same.
    if (loops < 0 && d > 0 && q1 > 2048 * d) {
        const float drop = 2 * d * std::floor(q1 / (2 * d)) - 2 * d;
        pos -= drop;
    }
    if (fire) Fire(onUpdate);
    if (generation != gen) return;
    if (forward && p >= full && !complete) Finish(fire);
}

bool TweenCore::WalkForward(float q0, float q1, bool fire, unsigned gen) {
    const float d = LoopDuration();
    float cur = q0;
    long k = static_cast<long>(std::floor(cur / d));
    if (static_cast<float>(k + 1) * d <= cur) ++k; // rounding at a boundary
    while (cur < q1) {
        const float ls = static_cast<float>(k) * d, le = static_cast<float>(k + 1) * d;
        const bool atStart = cur <= ls;
        const bool passStart = atStart && (k == 0 || loopType == LoopType::Restart);
        if (atStart && k > 0 && loopType == LoopType::Restart) {
            RewindChildren();
            if (generation != gen) return false;
        }
        const float segEnd = std::min(q1, le);
        ApplyRange(LocalTime(k, cur - ls), LocalTime(k, segEnd - ls), passStart, fire);
        if (generation != gen) return false;
        cur = segEnd;
        if (segEnd >= le) {
            ++k;
            if (fire && (loops < 0 || k < std::max(loops, 1))) {
                Fire(onStepComplete);
                if (generation != gen) return false;
            }
        }
    }
    return true;
}

bool TweenCore::WalkBackward(float q0, float q1, bool fire, unsigned gen) {
    const float d = LoopDuration();
    float cur = q0;
    long k = static_cast<long>(std::ceil(cur / d)) - 1;
    if (k > 0 && static_cast<float>(k) * d >= cur) --k; // rounding at a boundary
    k = std::max(k, 0L);
    while (cur > q1 && k >= 0) {
        const float ls = static_cast<float>(k) * d;
        const float segEnd = std::max(q1, ls);
        ApplyRange(LocalTime(k, cur - ls), LocalTime(k, segEnd - ls), false, fire);
        if (generation != gen) return false;
        cur = segEnd;
        if (segEnd <= ls) --k;
    }
    return true;
}

void TweenCore::Finish(bool fire) {
    auto keep = shared_from_this();
    complete = true;
    if (LoopDuration() > 0 && loops >= 0) completedLoops = std::max(loops, 1);
    if (fire) Fire(onComplete);
    (void)done.TrySetResult();
}

// ---------------------------------------------------------------------------------------------
// Control
// ---------------------------------------------------------------------------------------------

void TweenCore::CompleteNow(bool withCallbacks) {
    if (killed || std::isinf(FullDuration())) return;
    auto keep = shared_from_this();
    const bool was = complete;
    const unsigned before = generation;
    Move(FullDuration(), withCallbacks, true);
    // Completing by hand always tells the tween's own listeners, even when the callbacks passed
    // on the way are skipped.
    if (!was && complete && !withCallbacks && !killed && generation == before + 1) Fire(onComplete);
}

void TweenCore::RewindNow() {
    if (killed) return;
    Move(0, false, false);
    complete = false;
}

void TweenCore::KillNow(bool fire) {
    if (killed) return;
    auto keep = shared_from_this();
    killed = true;
    playing = false;
    ++generation;
    KillChildren();
    auto killCallbacks = std::move(onKill);
    // Dropping the callbacks breaks cycles of callbacks that hold their own tween's handle.
    onStart.clear(); onUpdate.clear(); onStepComplete.clear(); onComplete.clear();
    onKill.clear();
    if (fire) Fire(killCallbacks);
    (void)done.TrySetResult();
}

} // namespace engine::detail

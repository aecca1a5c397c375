// TweenManager.cpp: the per-frame pass and the bulk operations.
#include "engine/tween/TweenManager.h"

#include "engine/async/Assert.h"

#include <algorithm>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Update
// ---------------------------------------------------------------------------------------------

TweenManager& TweenManager::Instance() {
    static TweenManager manager;
    return manager;
}

// Null and already dead cores are dropped silently. Nothing checks for duplicates, so a core added
// twice would be advanced twice per frame.
void TweenManager::Add(std::shared_ptr<detail::TweenCore> core) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (core && !core->killed) tweens_.push_back(std::move(core));
}

void TweenManager::Update(float scaledDt, float unscaledDt) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Written as a negated comparison because every comparison with NaN is false, so NaN also ends
    // up as 0.
    if (!(scaledDt > 0)) scaledDt = 0;
    if (!(unscaledDt > 0)) unscaledDt = 0;
    // A depth count, not a flag: if a callback calls Update again, the inner call must not sweep
    // while the outer one is still running.
    ++updating_;
    // A snapshot: callbacks may create tweens (they wait for the next update) or kill any.
    const auto snapshot = tweens_;
    for (const auto& c : snapshot) {
        // Tested per item, since a callback run earlier in this loop may have killed, paused or
        // nested a later tween.
        if (c->killed || c->nested || !c->playing || c->complete) continue;
        const float dt = c->unscaled ? unscaledDt : scaledDt;
        try {
            // With delay 0.2, pos 0.15 and dt 0.1, pos becomes 0.25, which is 0.05 into the first
            // pass. A dt of 0 still counts as a forward move, so OnUpdate runs once the delay is
            // over.
            c->MoveTo(c->pos + dt, true);
        } catch (...) {
            ReportUnobservedException(std::current_exception());
            c->KillNow(true);
            continue;
        }
        // State is read again after the move: OnComplete may have restarted the tween or put it in
        // a sequence, and then it must live on.
        if (c->complete && c->autoKill && !c->nested) c->KillNow(true);
    }
    // Must come before Sweep, which does nothing while the depth is above 0.
    --updating_;
    Sweep();
}

void TweenManager::Sweep() {
    if (updating_ > 0) return;
    std::erase_if(tweens_, [](const auto& c) { return c->killed || c->nested; });
}

// ---------------------------------------------------------------------------------------------
// Bulk operations
// ---------------------------------------------------------------------------------------------

template <typename Pred> int TweenManager::KillWhere(Pred pred, bool complete) {
    // Kill callbacks may add tweens and reallocate the list, so a copy is walked; tweens added
    // meanwhile survive this call.
    const auto snapshot = tweens_;
    int n = 0;
    for (const auto& c : snapshot) {
        if (c->killed || c->nested || !pred(*c)) continue;
        Tween(c).Kill(complete);
        ++n;
    }
    Sweep();
    return n;
}

int TweenManager::KillAll(bool complete) {
    ENGINE_ASSERT_MAIN_THREAD();
    return KillWhere([](const detail::TweenCore&) { return true; }, complete);
}

int TweenManager::Kill(const void* target, bool complete) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Null is the default target, so without this check every tween lacking a target would match.
    if (!target) return 0;
    return KillWhere([target](const detail::TweenCore& c) { return c.target == target; }, complete);
}

int TweenManager::KillById(std::string_view id, bool complete) {
    ENGINE_ASSERT_MAIN_THREAD();
    return KillWhere([id](const detail::TweenCore& c) { return c.id == id; }, complete);
}

int TweenManager::PauseAll() {
    ENGINE_ASSERT_MAIN_THREAD();
    int n = 0;
    // No snapshot needed, as setting the flag runs no callbacks.
    for (const auto& c : tweens_)
        if (!c->killed && !c->nested && c->playing) { c->playing = false; ++n; }
    return n;
}

int TweenManager::PlayAll() {
    ENGINE_ASSERT_MAIN_THREAD();
    int n = 0;
    for (const auto& c : tweens_)
        if (!c->killed && !c->nested && !c->playing) { c->playing = true; ++n; }
    return n;
}

bool TweenManager::IsTweening(const void* target) const {
    // Dead entries stay listed until the next sweep, hence the killed test.
    return target && std::any_of(tweens_.begin(), tweens_.end(), [target](const auto& c) {
               return !c->killed && !c->nested && c->target == target;
           });
}

std::vector<Tween> TweenManager::TweensOf(const void* target) const {
    std::vector<Tween> out;
    for (const auto& c : tweens_)
        if (target && !c->killed && !c->nested && c->target == target) out.emplace_back(c);
    return out;
}

int TweenManager::ActiveCount() const {
    // Paused tweens count too, as do completed ones kept by SetAutoKill(false).
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                          [](const auto& c) { return !c->killed && !c->nested; }));
}

} // namespace engine

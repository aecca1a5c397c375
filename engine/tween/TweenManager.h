// TweenManager.h: the registry that advances every top-level tween once per frame.
//
// The engine's frame loop calls `Update(scaledDt, unscaledDt)` once per frame after late update;
// tests call it directly with fixed deltas. Each tween advances by the scaled delta, or the
// unscaled one when it was made with SetUpdate(true); negative or NaN deltas count as 0. Tweens
// created during an update (in a callback) first move on the next update; tweens killed during
// an update are skipped from then on. A callback or a value setter that throws is reported to the
// unobserved-exception handler; a tween whose setter throws is killed so the fault is not
// repeated every frame. Nested tweens belong to their sequence and are not listed here.
//
// Main thread only.
#pragma once

#include "engine/tween/Tween.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class TweenManager {
public:
    // The one manager that the frame loop updates.
    static TweenManager& Instance();

    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Advances every playing tween by its delta, in creation order.
    void Update(float scaledDt, float unscaledDt);
    // Registers a new top-level tween (the factories do this).
    void Add(std::shared_ptr<detail::TweenCore> core);

    // Kills every tween, completing each first when `complete`. Returns how many were killed.
    int KillAll(bool complete = false);
    // Kills the tweens whose target is `target`. Returns how many.
    int Kill(const void* target, bool complete = false);
    // Kills the tweens whose id is `id`. Returns how many.
    int KillById(std::string_view id, bool complete = false);
    // Pauses or resumes every tween. Returns how many changed.
    int PauseAll();
    int PlayAll();
    // Whether a live tween animates `target`.
    bool IsTweening(const void* target) const;
    // Live top-level tweens with `target`.
    std::vector<Tween> TweensOf(const void* target) const;
    // Number of live top-level tweens.
    int ActiveCount() const;

private:
    // Kills the listed tweens that match `pred`.
    template <typename Pred> int KillWhere(Pred pred, bool complete);
    // Drops dead and nested tweens from the list (not during an update).
    void Sweep();

    std::vector<std::shared_ptr<detail::TweenCore>> tweens_; // top-level tweens, creation order
    int updating_ = 0;                                       // depth of Update calls
};

} // namespace engine

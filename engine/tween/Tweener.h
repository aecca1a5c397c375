// Tweener.h: the core of a value tween (internal to engine/tween).
//
// A tweener reads its start value through `getter` when its first pass begins (so tweens
// appended one after another in a sequence chain naturally) and writes every mixed value
// through `setter`. The mix is start + (end - start) * eased, or `evaluate` for special shapes
// (punch, shake), which then receive the unmixed end value.
#pragma once

#include "engine/tween/TweenCore.h"

#include <functional>

namespace engine::detail {

template <typename T> class TweenerCore final : public TweenCore {
public:
    std::function<T()> getter;             // reads the current value
    std::function<void(const T&)> setter;  // writes a mixed value
    T start{};                             // value at the start of a pass
    T end{};                               // value at the end of a pass (an offset when relative)
    float duration = 0;                    // seconds of one pass
    bool relative = false;                 // `end` is added to the start value at start-up
    bool hasStart = false;                 // `start` was given (From) and is not read at start-up
    // Custom mix of (start, end, eased progress); empty for the straight mix.
    std::function<T(const T&, const T&, float)> evaluate;
    // Adjusts (start, end) after start-up, told whether `end` was relative (rotation paths).
    std::function<void(T&, T&, bool)> onStartup;

    float LoopDuration() const override { return duration; }

    // Makes the tween run from its end value to the current one, applying the new start now.
    void MakeFrom() {
        if (started || killed) return;
        const T current = getter();
        start = relative ? current + end : end;
        end = current;
        relative = false;
        hasStart = true;
        setter(start);
    }
    // Makes the tween start from `value`, applying it now.
    void MakeFrom(const T& value) {
        if (started || killed) return;
        start = value;
        hasStart = true;
        setter(start);
    }

protected:
    void Startup() override {
        if (!hasStart) start = getter();
        const bool wasRelative = relative;
        if (relative) { end = start + end; relative = false; }
        if (onStartup) onStartup(start, end, wasRelative);
    }

    void ApplyRange(float, float to, bool passStart, bool) override {
        // A zero-length pass jumps to its end going forwards and back to its start backwards.
        const float linear = duration > 0 ? to / duration : (passStart ? 1.0f : 0.0f);
        const float f = duration > 0 ? EvaluateEase(ease, linear) : linear;
        if (evaluate) setter(evaluate(start, end, f));
        else setter(start + (end - start) * f);
    }
};

} // namespace engine::detail

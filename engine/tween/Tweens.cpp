// Tweens.cpp: factories.
#include "engine/tween/Tweens.h"

#include "engine/tween/SequenceCore.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweener.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

namespace {

// Builds a core without registering it, so the factories can still set its target, ease, evaluate
// or onStartup before Register hands it over. Callers that pass lambdas name T explicitly, because
// a lambda does not deduce std::function<T()>.
template <typename T>
std::shared_ptr<detail::TweenerCore<T>> MakeCore(std::function<T()> getter, std::function<void(T)> setter,
                                                 T end, float duration) {
    auto core = std::make_shared<detail::TweenerCore<T>>();
    // Calling an empty std::function throws, so a missing getter reads as T{} and, below, a
    // missing setter drops the value. The setter wrapper also adapts a by-value setter to the
    // const T& form that the core stores.
    core->getter = getter ? std::move(getter) : std::function<T()>([] { return T{}; });
    core->setter = [s = std::move(setter)](const T& v) { if (s) s(v); };
    core->end = end;
    // Negative input becomes a zero-length pass too, which ApplyRange jumps across without
    // dividing.
    core->duration = duration > 0 ? duration : 0; // NaN too
    return core;
}

// Add has to come first, because the move into the returned handle empties `core`.
template <typename T> Tween Register(std::shared_ptr<detail::TweenerCore<T>> core) {
    TweenManager::Instance().Add(core);
    return Tween(std::move(core));
}

// A null pointer registers nothing and gives a default Tween. Otherwise both lambdas hold the raw
// address, which also becomes the target.
template <typename T> Tween ToValue(T* value, T end, float duration) {
    if (!value) return Tween();
    auto core = MakeCore<T>([value] { return *value; }, [value](T v) { *value = v; }, end, duration);
    core->target = value;
    return Register(std::move(core));
}

// Signed difference b - a in degrees, in (-180, 180].
float DeltaAngle(float a, float b) {
    // fmod keeps the sign of b - a and stays less than 360 from zero, so one correction is enough.
    // From 350 to 10 the difference is -340, which becomes 20; from 180 to 0 it is -180, which
    // becomes 180.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Value tweens
// ---------------------------------------------------------------------------------------------

Tween Tweens::To(std::function<float()> g, std::function<void(float)> s, float end, float duration) {
    return Register(MakeCore<float>(std::move(g), std::move(s), end, duration));
}
Tween Tweens::To(std::function<Vec2()> g, std::function<void(Vec2)> s, Vec2 end, float duration) {
    return Register(MakeCore<Vec2>(std::move(g), std::move(s), end, duration));
}
Tween Tweens::To(std::function<Vec3()> g, std::function<void(Vec3)> s, Vec3 end, float duration) {
    return Register(MakeCore<Vec3>(std::move(g), std::move(s), end, duration));
}
Tween Tweens::To(std::function<Color()> g, std::function<void(Color)> s, Color end, float duration) {
    return Register(MakeCore<Color>(std::move(g), std::move(s), end, duration));
}

Tween Tweens::To(float* value, float end, float duration) { return ToValue(value, end, duration); }
Tween Tweens::To(Vec2* value, Vec2 end, float duration) { return ToValue(value, end, duration); }
Tween Tweens::To(Vec3* value, Vec3 end, float duration) { return ToValue(value, end, duration); }
Tween Tweens::To(Color* value, Color end, float duration) { return ToValue(value, end, duration); }

// ---------------------------------------------------------------------------------------------
// Special shapes
// ---------------------------------------------------------------------------------------------

Tween Tweens::RotateZ(std::function<Quat()> getter, std::function<void(Quat)> setter, float degrees, float duration) {
    // The fallback is needed here as well as in MakeCore: the lambdas below wrap the getter and
    // are never empty themselves, so MakeCore could not tell that it is missing.
    auto get = getter ? std::move(getter) : std::function<Quat()>([] { return Quat::Identity(); });
    auto core = MakeCore<float>([get] { return get().EulerAngles().z; },
                                [get, setter](float z) {
                                    // x and y are read afresh for each write, so a change made to
                                    // them while the tween runs is carried along instead of being
                                    // reset to a start-up value.
                                    const Vec3 e = get().EulerAngles();
                                    if (setter) setter(Quat::Euler(e.x, e.y, z));
                                },
                                degrees, duration);
    // Moves an absolute end to the equivalent angle nearest the start: from 350 to 10 the end
    // becomes 370, so the mix climbs 20 degrees instead of falling 340. A relative end is already
    // start + degrees and must not be wrapped, or a turn of 270 would become -90.
    core->onStartup = [](float& start, float& end, bool wasRelative) {
        if (!wasRelative) end = start + DeltaAngle(start, end);
    };
    return Register(std::move(core));
}

Tween Tweens::Punch(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 punch,
                    float duration, int vibrato, float elasticity) {
    auto core = MakeCore<Vec3>(std::move(getter), std::move(setter), punch, duration);
    // Uses the cleaned core->duration, so NaN never reaches the rounding. A vibrato of 10 over 0.5
    // seconds gives 5 half-swings. A whole number lets the sine finish at a zero crossing, and the
    // minimum of 1 keeps a very short punch from having no swing.
    const float halfSwings = std::max(1.0f, std::round(static_cast<float>(std::max(vibrato, 1)) * core->duration));
    const float back = std::clamp(elasticity, 0.0f, 1.0f);
    core->ease = Ease::Linear;
    core->evaluate = [halfSwings, back](const Vec3& start, const Vec3& p, float f) {
        // With 5 half-swings, f = 0.1 gives a first peak of 0.9 and f = 0.3 a trough of -0.7,
        // which an elasticity of 0.5 reduces to -0.35. The factor 1 - f brings the offset to zero
        // at the end.
        float w = std::sin(halfSwings * 3.14159265f * f) * (1 - f);
        if (w < 0) w *= back;
        return start + p * w;
    };
    return Register(std::move(core));
}

Tween Tweens::Shake(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 strength,
                    float duration, int vibrato, std::uint32_t seed) {
    auto core = MakeCore<Vec3>(std::move(getter), std::move(setter), strength, duration);
    // At least two steps, so that there is one inner key to move to; a zero duration also ends up
    // here with 2.
    const int steps = std::max(2, static_cast<int>(std::round(static_cast<float>(std::max(vibrato, 1)) * core->duration)));
    // Offsets per step, as fractions of the strength, fading to zero at the end.
    std::vector<Vec3> keys(static_cast<size_t>(steps) + 1);
    std::mt19937 rng(seed);
    // Maps the generator's full 32-bit range to -1..1. The braced list below evaluates its calls
    // left to right, so a seed assigns its numbers to the axes in a fixed order.
    const auto unit = [&rng] { return static_cast<float>(rng()) / 4294967295.0f * 2 - 1; };
    for (int i = 1; i < steps; ++i) {
        // Only inner keys are filled, leaving both ends at rest. With 5 steps the fades are 0.8,
        // 0.6, 0.4 and 0.2.
        const float fade = 1 - static_cast<float>(i) / static_cast<float>(steps);
        keys[static_cast<size_t>(i)] = Vec3{unit(), unit(), unit()} * fade;
    }
    core->ease = Ease::Linear;
    core->evaluate = [keys = std::move(keys), steps](const Vec3& start, const Vec3& s, float f) {
        const float x = std::clamp(f, 0.0f, 1.0f) * static_cast<float>(steps);
        // At f = 1, x equals steps; capping i at steps - 1 keeps i + 1 inside the keys and makes
        // the Lerp weight 1, which lands on the last key. With 5 steps, f = 0.5 gives x = 2.5,
        // halfway between keys 2 and 3.
        const int i = std::min(static_cast<int>(x), steps - 1);
        const Vec3 o = Lerp(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(i) + 1], x - static_cast<float>(i));
        return start + Scale(o, s);
    };
    return Register(std::move(core));
}

Tween Tweens::Float(float from, float to, float duration, std::function<void(float)> onValue) {
    // The start is a captured constant, so it does not matter when start-up reads it.
    auto core = MakeCore<float>([from] { return from; }, std::move(onValue), to, duration);
    return Register(std::move(core));
}

Tween Tweens::DelayedCall(float delay, TweenCallback fn, bool unscaled) {
    // The wait is the tween's duration, mixing 0 to 0 into a setter that does nothing. A negative
    // or NaN delay becomes zero in MakeCore.
    auto core = MakeCore<float>([] { return 0.0f; }, [](float) {}, 0.0f, delay);
    core->ease = Ease::Linear;
    core->unscaled = unscaled;
    // An empty callback is left out of the list, so completion has nothing uncallable to run.
    if (fn) core->onComplete.push_back(std::move(fn));
    return Register(std::move(core));
}

// ---------------------------------------------------------------------------------------------
// Sequences
// ---------------------------------------------------------------------------------------------

Sequence Tweens::NewSequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    TweenManager::Instance().Add(core);
    return Sequence(std::move(core));
}

} // namespace engine

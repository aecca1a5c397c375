// Tweens.h: making tweens and sequences.
//
// Every factory registers the new tween with TweenManager::Instance(); it starts playing on the
// next update (after its delay), reading its start value at that moment. Value tweens go through
// a getter and a setter, or straight to a variable (`To(&alpha, 0.0f, 0.5f)`, which also makes the
// variable the tween's target for TweenManager::Kill(target)). A pointer tween must be killed
// before its variable dies.
//
//     auto seq = Tweens::NewSequence();
//     seq.Append(Tweens::To(&alpha, 1.0f, 0.5f))
//        .AppendInterval(0.2f)
//        .AppendCallback([] { Log("shown"); });
//     co_await seq;
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Quat.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <functional>

namespace engine {

struct Tweens {
    // --- value tweens through a getter and a setter ----------------------------------------
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    static Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float duration);
    static Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration);
    static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);

    // --- value tweens of a variable (the variable is the target) ---------------------------
    static Tween To(float* value, float end, float duration);
    static Tween To(Vec2* value, Vec2 end, float duration);
    static Tween To(Vec3* value, Vec3 end, float duration);
    static Tween To(Color* value, Color end, float duration);

    // --- special shapes --------------------------------------------------------------------
    // Turns a rotation about z to `degrees`: by the shorter way round, or, with SetRelative,
    // by exactly `degrees` more (so -20 relative turns 20 degrees clockwise). The x and y Euler
    // angles of the rotation are kept.
    static Tween RotateZ(std::function<Quat()> getter, std::function<void(Quat)> setter, float degrees, float duration);
    // Punches a value: it springs towards start + `punch` and back, `vibrato` half-swings per
    // second fading out, and ends exactly on the start value. `elasticity` (0..1) scales the
    // swings past the start to the other side.
    static Tween Punch(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 punch,
                       float duration, int vibrato = 10, float elasticity = 1);
    // Shakes a value: random offsets up to `strength` per axis, `vibrato` per second, fading out
    // and ending exactly on the start value. The same `seed` gives the same shake.
    static Tween Shake(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 strength,
                       float duration, int vibrato = 10, std::uint32_t seed = 1);
    // A value that goes from `from` to `to` and is handed to `onValue` (no getter needed).
    static Tween Float(float from, float to, float duration, std::function<void(float)> onValue);
    // Runs `fn` after `delay` seconds (unscaled: ignores the time scale). Killing it cancels the
    // call; Complete runs it at once.
    static Tween DelayedCall(float delay, TweenCallback fn, bool unscaled = false);

    // --- sequences -------------------------------------------------------------------------
    // A new, empty sequence.
    static Sequence NewSequence();
};

} // namespace engine

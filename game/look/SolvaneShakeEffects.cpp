#include "game/look/SolvaneShakeEffects.h"

#include "game/board/Config.h"
#include "game/look/Orb.h"

#include "engine/core/Object.h"
#include "engine/tween/Tweens.h"

#include <random>

namespace Solvane {

namespace {
engine::Vec3& Offset() {
    static engine::Vec3 offset;
    return offset;
}
} // namespace

engine::Vec3 SolvaneShakeEffects::CameraOffset() { return Offset(); }

void ShakeFeedback::Play() {
    ++plays;
    // One shake at a time: the running one stops where it is and the camera starts from rest.
    if (running_.IsActive()) running_.Kill();
    Offset() = {};
    // A fresh pattern each time, so no two shakes move alike.
    static std::mt19937 seeds{std::random_device{}()};
    lastSeed = seed ? seed : seeds() | 1u;
    running_ = engine::Tweens::Shake([] { return Offset(); }, [](engine::Vec3 v) { Offset() = v; },
                                     {strength, strength, 0}, duration, vibrato, lastSeed)
                   .OnComplete([] { Offset() = {}; })
                   .OnKill([] { Offset() = {}; });
}

bool ShakeFeedback::IsShaking() const { return running_.IsActive() && !running_.IsComplete(); }

void SolvaneShakeEffects::Start() {
    engine::Ref<SolvaneShakeEffects> self(this);
    Orb::OrbFull.Subscribe([self](Orb*) {
        if (SolvaneShakeEffects* s = self.Get(); s && GameConf().vis_screen_shake) s->AnyOrbFull.Play();
    });
}

} // namespace Solvane

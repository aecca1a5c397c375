#include "game/look/SolvaneShakeEffects.h"

#include "game/board/Config.h"
#include "game/look/Orb.h"

#include "engine/core/Object.h"
#include "engine/tween/Tweens.h"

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
    Offset() = {};
    engine::Tweens::Shake([] { return Offset(); }, [](engine::Vec3 v) { Offset() = v; }, {strength, strength, 0},
                          duration)
        .OnComplete([] { Offset() = {}; });
}

void SolvaneShakeEffects::Start() {
    engine::Ref<SolvaneShakeEffects> self(this);
    Orb::OrbFull.Subscribe([self](Orb*) {
        if (SolvaneShakeEffects* s = self.Get(); s && GameConf().vis_screen_shake) s->AnyOrbFull.Play();
    });
}

} // namespace Solvane

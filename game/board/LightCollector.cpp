/*
 * Binds the energy core to the scene: beams arrive through HitByLight while sources trace, the
 * later Update integrates the rate they left behind, and a colour change also moves the owner's
 * layer, because casts select what they can strike by layer.
 */
#include "game/board/LightCollector.h"

#include "game/board/Config.h"
#include "game/board/LightSource.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace Solvane {

bool LightCollector::HitByLight(const LightSource& source, float intensity) {
    return LightCollectorCore::HitByLight(source.ColorID, BeamShare(intensity, GameConf().light_collector_rate.value_or("")));
}

void LightCollector::Clear() { LightCollectorCore::Clear(engine::Time::FrameCount()); }

void LightCollector::ApplyColorId(Solvane::ColorID colorId) {
    // Goes first: a bad id throws here before the field or layer changes, and LayerName reads the
    // rule just stored.
    LightCollectorCore::ApplyColorId(colorId);
    ColorIDField = static_cast<int>(colorId);
    // Until the board names its layers (RegisterBoardComponents) the layer stays as it is.
    (void)Owner().SetLayerByName(LayerName());
}

void LightCollector::Awake() { ApplyColorId(static_cast<Solvane::ColorID>(ColorIDField)); }

void LightCollector::Update() { LightCollectorCore::Update(engine::Time::DeltaTime()); }

} // namespace Solvane

// LightCollector.h: the scene component of a lit piece's energy store.
//
// Wraps `LightCollectorCore` with what the scene supplies: the configured share mode
// (`light_collector_rate`), the frame number for the once-per-frame reset, the scaled frame
// delta for the integration, and the physics layer of its object ("OrbWhite" or "Orb<n>",
// set whenever the colour rule changes). Its update runs after every light source has traced
// (script order `kScriptOrder`, above `LightSource::kScriptOrder`). The collider that beams
// strike must sit on the collector's own object, which is what the layer rule relies on.
#pragma once

#include "game/board/LightCollectorCore.h"

#include "engine/core/Component.h"

namespace Solvane {

class LightSource;

class LightCollector : public engine::Component, public LightCollectorCore {
public:
    // Runs after the light sources in the frame.
    static constexpr int kScriptOrder = 20;

    // The colour rule as authored (-2..7); applied at creation.
    int ColorIDField = -1;

    // A beam of `source` with `intensity` ended here; true when this collector took part.
    bool HitByLight(const LightSource& source, float intensity);
    // The reset before a trace, once per frame.
    void Clear();
    // Sets the colour rule and moves the object to its layer. Throws std::out_of_range for an
    // id outside -2..7 (nothing changes).
    void ApplyColorId(ColorID colorId);

protected:
    void Awake() override;
    void Update() override;
};

} // namespace Solvane

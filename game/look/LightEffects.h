// LightEffects.h: fades a glass piece's opacity, or the intensity of the light sources below an
// object, in or out (in-out sine, after `Delay`). A glass fades only itself; otherwise each
// light source tweens its `SourceIntensity` from 0 back to its value (fade in) or to 0 (fade
// out), and with `MeshTransparentMaterial` set its mesh renderers that have "_BaseColor" get
// that material and fade its alpha. Fades are not only looks: a glass below 0.001 opacity stops
// acting on beams and a source's intensity is what collectors receive, so every step of a fade
// marks light dirty.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <optional>

namespace Solvane {

class LightEffects : public engine::Component {
public:
    float Delay = 0;                                      // seconds before every fade
    std::optional<engine::Material> MeshTransparentMaterial;  // fading material for source meshes
    float FadeInDuration = 0;                             // > 0: fade in at creation

    // Fades in or out over `duration` seconds.
    void HandleFade(float duration, bool fadein);

protected:
    void Awake() override;
};

} // namespace Solvane

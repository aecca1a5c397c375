// GlassLook.h: how a glass piece looks: its tint from the beams that reached it in the last
// trace (`HandleMaterialColors`), its glow quad and scene light, and its opacity fades.
//
// Filter glass shows its filter colour at saturation 0.75, semi-reflective glass its reflected
// colour at 0.5 (both with top colour strength 1). Clear glass is grey (0.5, 0.5, 0.5) while
// no beam reaches it; otherwise the intensity-weighted mean of the beam colours with its
// brightness replaced by clamp(3 × Σ intensity × value, 0.5, 3) (a high-dynamic-range colour),
// and its light shines with MaxLightIntensity × √(largest intensity × value). The material is
// touched only when the applied colour changes. Mirrors keep their own look and no glow.
//
// Drawn as: the body (glass shader: the tint, brighter than 1 when lit, so it blooms), an
// outline `edgeWidthPixels` wide on screen whatever the piece's scale, the glow quad, and the
// scene light as a wide soft pool of the light's colour on the board, as strong as the
// light's intensity against `MaxLightIntensity`.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"

#include <optional>

namespace Solvane {

class Glass;
class MeshRenderer;
class PolylineRenderer;

// The look one frame's beam record gives a glass.
struct GlassTint {
    engine::Color color{0.5f, 0.5f, 0.5f, 1};  // tint ("_BaseColor" and "_TintColor")
    std::optional<float> topColorStrength;     // "_TopColorStrength", when set
    float intensity = 0;                       // summed beam intensity
    bool lightOn = false;                      // the scene light is enabled
    float lightIntensity = 0;                  // its intensity
};

// The glass's scene light (colour and intensity stand for the engine's light).
struct GlassLight {
    bool enabled = false;
    engine::Color color = engine::Color::White();
    float intensity = 0;
};

class GlassLook : public engine::Component {
public:
    float bodyAlpha = 0.35f;     // alpha of the glass body while opaque
    float glowQuadMRAlpha = 0.35f;  // the glow material's base alpha
    float glowRadius = 0.6f;     // glow quad radius at full scale
    float edgeWidthPixels = 2.5f;  // outline width on screen (design pixels)
    float lightRadius = 1.6f;    // reach of the scene light's pool
    float lightStrength = 0.22f; // the pool's brightness at full light

    // The tint of a glass for its current beam record.
    static GlassTint HandleMaterialColors(const Glass& glass);

    // --- Reads ---
    const GlassLight& Light() const { return light_; }
    // The colour last applied, or none.
    const std::optional<engine::Color>& AppliedColor() const { return prevGlassColor_; }
    // Times the material was changed.
    int MaterialChanges() const { return changes_; }
    MeshRenderer* Body() const { return body_; }
    MeshRenderer* GlowQuad() const { return glow_; }
    PolylineRenderer* Edge() const { return edge_; }
    MeshRenderer* LightPool() const { return lightMR_; }

    // --- Operations ---
    // Below 0 opaque; from 0 up fading with that alpha (the glass's collider follows).
    void SetOpacity(float value);
    // Applies a colour: material properties, then the glow quad (unless a mirror or no glow).
    void SetGlassColor(engine::Color color, std::optional<float> topColorStrength, float intensity);

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void BuildMeshes();
    void ApplyAlpha();
    void ShowLight();

    Glass* glass_ = nullptr;                       // the glass on this object
    MeshRenderer* body_ = nullptr;                 // filled outline
    PolylineRenderer* edge_ = nullptr;             // outline, pixel-wide
    MeshRenderer* lightMR_ = nullptr;              // the scene light's pool
    MeshRenderer* glow_ = nullptr;                 // glow quad (additive disc)
    GlassLight light_;                             // scene light
    std::optional<engine::Color> prevGlassColor_;  // last applied colour
    int changes_ = 0;                              // material changes
    unsigned glowSeed_ = 1;                        // rotation of a hidden glow quad
};

} // namespace Solvane

// Star.h: a collectible lit by the beams that cross it.
//
// The tracer calls `AddLight` once per beam segment that crosses the star. In a dirty frame the
// star's step (script order `kScriptOrder`, before the light sources) zeroes the sum, so every
// retrace starts from nothing; frames without a retrace keep the last sum. In the late pass a
// change of `State` (sum ≥ Threshold) swaps the material and is reported to the star system
// (`GameView::StarCollected` / `StarLost`) whether or not the level has started; only after the
// player's first touch does lighting also play "star_on", pulse the graphics (scale 1 →
// AnimScale → 1, out-quad) and the star effect. `SetAlwaysOn` freezes a star lit for good.
#pragma once

#include "game/board/LightSource.h"

#include "game/look/ParticleEffect.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace Solvane {

class MeshRenderer;

class Star : public engine::Component, public LightReceiver {
public:
    // Before the light sources trace.
    static constexpr int kScriptOrder = 5;

    engine::Ref<engine::SceneObject> GFX;         // the graphics, pulsed when the star lights
    engine::Ref<ParticleEffect> StarOnEffect;     // plays when it lights
    float AnimScale = 1.1f;                       // pulse scale
    float AnimDuration = 0.3f;                    // pulse half-length, seconds
    engine::Material OnMat;                       // lit look
    engine::Material OffMat;                      // unlit look
    float Threshold = 0.1f;                       // summed intensity that lights the star

    // --- Reads ---
    bool State() const { return accLight_ >= Threshold; }
    float AccLight() const { return accLight_; }
    bool PrevState() const { return prevState_; }
    bool AlwaysOn() const { return alwaysOn_; }
    MeshRenderer* Renderer() const { return mr_; }
    // Pulses started.
    int Pulses() const { return pulses_; }

    // --- Operations ---
    void AddLight(float intensity) override { accLight_ += intensity; }
    // Shows the star lit for good; nothing without a mesh renderer.
    void SetAlwaysOn();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void Pulse();

    MeshRenderer* mr_ = nullptr;  // first mesh renderer among the children
    float accLight_ = 0;          // summed intensity of this trace
    bool prevState_ = false;      // last reported state
    bool alwaysOn_ = false;       // frozen lit
    int pulses_ = 0;              // pulses started
};

} // namespace Solvane

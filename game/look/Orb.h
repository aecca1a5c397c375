// Orb.h: the goal piece and its effect set.
//
// Every frame while the board is interactive each orb counts itself into `TotalOrbs` (and into
// `OrbsComplete` when its collector is complete); the win test reads both after the orbs ran.
// The counters are zeroed at the start of every frame (`ResetCounters`, called by the frame
// start; an orb also zeroes them itself at its first step of a frame, so a frame never sees
// the last one's counts). The orb's hum (its own looping player) is audible only while the
// collector is filling or emptying on an interactive board with sounds on: volume
// lerp(0, energyMaxVolume, clamp01(ratio / 0.2)), pitch 1 + 2 × ratio. On completion: the
// completion effect, then (unless the end screen is up) "orb_complete" and, when `haptic_type`
// contains "orb", a success haptic, then `OrbFull`. Script order `kScriptOrder`: after the
// collectors. The orb also draws itself: a ring in its colour and a disc filled by its ratio.
#pragma once

#include "game/board/Colors.h"

#include "game/look/ParticleEffect.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <memory>

namespace engine {
class AudioSource;
}

namespace Solvane {

class LightCollector;
class MeshRenderer;

class OrbEffects : public engine::Component {
public:
    float Ratio = 0;                        // the orb's fill ratio
    bool Growing = false;                   // the orb's collector is Increasing
    engine::Ref<ParticleEffect> Root;       // starts and stops the set
    engine::Ref<ParticleEffect> InProgress; // plays while filling
    engine::Ref<ParticleEffect> Done;       // plays while full
    engine::Ref<ParticleEffect> Core;       // emission follows the ratio
    engine::Ref<ParticleEffect> InnerStar;  // takes the colour only
    float CoreMinRate = 10;                 // Core rate at ratio 0
    float CoreMaxRate = 50;                 // Core rate at ratio 1

    // Start colour of InProgress, Core and InnerStar.
    void SetColor(engine::Color color);
    // Makes the five effects as children (for pieces whose template has none).
    void CreateDefaultEffects();

protected:
    void Update() override;
};

class Orb : public engine::Component {
public:
    // After the collectors, before the win test.
    static constexpr int kScriptOrder = 30;

    // Orbs counted this frame, and those complete.
    static inline int32_t TotalOrbs = 0;
    static inline int32_t OrbsComplete = 0;
    // Raised with the orb that completed.
    static inline engine::Event<Orb*> OrbFull;
    // The frame start: zeroes both counters.
    static void ResetCounters();

    float energyMaxVolume = 0.5f;               // hum volume at full strength
    engine::Ref<OrbEffects> Effects;            // particle set
    engine::Ref<ParticleEffect> OrbCompleteEffect;  // played once on completion

    // Recolours the orb (collector rule, effects).
    void ApplyColorId(ColorID colorId);

    // --- Reads ---
    LightCollector* Collector() const { return lc_; }
    engine::AudioSource* Hum() const { return energyAS_.get(); }

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnComplete();
    void SetHumVolume(float v);

    LightCollector* lc_ = nullptr;                 // own collector
    std::shared_ptr<engine::AudioSource> energyAS_;  // the hum
    uint64_t completeSub_ = 0;                     // OnComplete handler
    MeshRenderer* ring_ = nullptr;                 // outline in the orb's colour
    MeshRenderer* fill_ = nullptr;                 // disc scaled by the ratio
    MeshRenderer* back_ = nullptr;                 // dim body
};

} // namespace Solvane

// DiscoBall.h: a piece that, while its light collector is full, throws a ring of beams in the
// colours that reach it and plays dance music.
//
// At start it makes `NumLights` inactive light sources on child objects "lightSource" at its
// centre, light i pointing 360 / NumLights x i degrees about the view axis from the ball's own
// up; each emits from its own object and ignores the ball's collector. The beams' colours follow
// the colours hitting the collector (rules -1 and -2 record them): sorted ascending, white
// standing for the whole palette, light i taking colour (i mod count); with none hitting, the
// sparkle effect stops.
//
//   collector event   what the ball does
//   OnComplete        "disco" plays, every light on, the ball breathes (ScaleDuration 0.5)
//   OnEmpty           "disco" stops, every light off, the breath stops, DiscoBallVFX at scale 1
//
// While the board is not interactive the music stops, or, when the level was won, fades to 30 %
// of its volume over a second; it resumes when the board is interactive again and the ball is
// still full. The music stops when the ball is removed. Main thread.
#pragma once

#include "game/board/Colors.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/particles/ParticleSystem.h"

#include <vector>

namespace Solvane {

class LightCollector;
class LightSource;

class DiscoBall : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> OnEffect;   // sparkles while colours hit the ball
    int NumLights = 16;                              // beams in the ring
    engine::Ref<engine::SceneObject> DiscoBallVFX;  // the graphics that breathe

    // The generated light sources, in ring order.
    const std::vector<engine::Ref<LightSource>>& Lights() const { return lights_; }
    // The music plays (the ball is full and the board interactive).
    bool DiscoPlaying() const { return discoPlaying_; }
    // The breath of DiscoBallVFX the look runs: 0.5 s while full, 0 (none) otherwise.
    float ScaleDuration() const { return scaleDuration_; }
    // The music's normal volume (taken at start).
    float Volume() const { return volume_; }
    // The collector on the same object, or null.
    LightCollector* Collector() const { return lc_; }

protected:
    void Awake() override;      // takes its collector: full lights it, empty darkens it, colours recolour it
    void Start() override;      // makes its ring of light sources and notes the music's volume
    void Update() override;     // plays its music while the board is played, fades it on a win
    void OnDestroy() override;  // lets go of the collector and stops its music

private:
    void ColorsHitChanged();
    void Completed();
    void Emptied();
    void SetLightsActive(bool active);

    LightCollector* lc_ = nullptr;
    std::vector<engine::Ref<LightSource>> lights_;
    bool discoPlaying_ = false;
    float scaleDuration_ = 0;
    float volume_ = 1;
    float fadeFrom_ = 0, fadeElapsed_ = -1;  // the win's fade: start volume, seconds (-1: none)
    engine::EventId subs_[3] = {0, 0, 0};    // complete, empty, colours
};

} // namespace Solvane

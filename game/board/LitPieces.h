// LitPieces.h: the small pieces whose whole behaviour is a reaction to their light collector.
//
//   piece               on OnComplete                               on OnEmpty
//   PoweredLightSource  "powered_ls_on", Target.Active = true         "powered_ls_off", Target.Active = false
//   Rocket              "rocket_start", destroys its own object        -
//   Fireworks           "firework_start", destroys its own object      -
//   LightBulb           "lightbulb_on"                                 "lightbulb_off"
//   Candle              "candle_lit"                                   "candle_off"
//
// A powered source's target is inactive from creation until the collector first completes; it
// picks up its new `Active` at its next trace, so each change marks light dirty; so does the
// removal of a rocket or firework, so the beams it stopped run on. The sounds
// play whether or not the level has started (silent with sounds off).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

#include <string>

namespace Solvane {

class LightCollector;
class LightSource;

// The shared part: finds the collector at creation and subscribes to its two events.
class CollectorPiece : public engine::Component {
public:
    LightCollector* Collector() const { return lc_; }

protected:
    void Awake() override;
    void OnDestroy() override;
    // Sound played on completion and on emptying ("" for none).
    virtual const char* CompleteSound() const = 0;
    virtual const char* EmptySound() const { return ""; }
    virtual void Completed() {}
    virtual void Emptied() {}

private:
    void Play(const char* sound);

    LightCollector* lc_ = nullptr;
    engine::EventId completeSub_ = 0;
    engine::EventId emptySub_ = 0;
};

class PoweredLightSource : public CollectorPiece {
public:
    engine::Ref<LightSource> Target;  // the source it powers

protected:
    void Awake() override;
    void Start() override;
    const char* CompleteSound() const override { return "powered_ls_on"; }
    const char* EmptySound() const override { return "powered_ls_off"; }
    void Completed() override;
    void Emptied() override;
};

class Rocket : public CollectorPiece {
protected:
    const char* CompleteSound() const override { return "rocket_start"; }
    void Completed() override;
};

class Fireworks : public CollectorPiece {
protected:
    const char* CompleteSound() const override { return "firework_start"; }
    void Completed() override;
};

class LightBulb : public CollectorPiece {
protected:
    const char* CompleteSound() const override { return "lightbulb_on"; }
    const char* EmptySound() const override { return "lightbulb_off"; }
};

class Candle : public CollectorPiece {
protected:
    const char* CompleteSound() const override { return "candle_lit"; }
    const char* EmptySound() const override { return "candle_off"; }
};

} // namespace Solvane

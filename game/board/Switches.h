// Switches.h: pieces that change the level while it is played, driven by a light collector.
//
//   Switch     its collector on the same object turns `Target` on and off:
//              event          normal switch                  inverse switch
//              OnComplete     "switch_on",  target on        -
//              OnDecreasing   "switch_off", target off       -
//              OnIncreasing   -                              "switch_off", target off
//              OnEmpty        -                              "switch_on",  target on
//              At creation the target is set to `Inverse` (a normal switch starts it off). The
//              sound plays only once the level has started; the target change always happens.
//   Door       `Active` opens (leaf x scale to 0 over OpenDuration) or closes it (to 1 over
//              CloseDuration), with "door_opening" / "door_closing" every time; its own
//              collector opens it on OnComplete and closes it on OnDecreasing.
//   LightGroup the light sources among its children: at start each coloured one takes the
//              palette colour of its index among them (white ones keep white but count);
//              `SetActive` sets every one's Active.
// Switches and doors take a new colour rule through the SwitchIndicator on their object
// (`ApplyColorId`), so the indicator's tinted parts follow; without one the collector takes it.
//
// A switch drives the first kind its target carries, in this order: Platform, LightGroup, a
// light source, Spawner, Door. A target with none of them logs "unknown target for switch: {0}"
// on every state change and nothing else changes. Main thread only.
#pragma once

#include "game/board/Colors.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Solvane {

class LightCollector;

class Door : public engine::Component {
public:
    engine::Ref<engine::SceneObject> MovingDoor;  // the leaf whose x scale opens and closes
    float OpenDuration = 1;                        // seconds to open
    float CloseDuration = 1;                       // seconds to close

    // Open (true) or closed.
    bool Active() const { return active_; }
    // Opens or closes the door from wherever the leaf is now, with its sound.
    void SetActive(bool value);
    // The leaf's target x scale is reached (no change under way).
    bool Settled() const { return !moving_; }
    // Recolours its collector through the indicator on the same object (else the collector).
    void ApplyColorId(ColorID colorId);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool active_ = false;              // open
    bool moving_ = false;              // the leaf is on its way
    float from_ = 1, to_ = 1;          // x scale at the start and end of the move
    float elapsed_ = 0, duration_ = 0; // seconds spent and needed
    LightCollector* lc_ = nullptr;     // its own collector, if any
    engine::EventId completeSub_ = 0, decreasingSub_ = 0;
};

class LightGroup : public engine::Component {
public:
    // Sets Active of every light source among its children.
    void SetActive(bool value);

protected:
    void Start() override;
};

class Switch : public engine::Component {
public:
    engine::Ref<engine::SceneObject> Target;  // what the switch drives
    bool Inverse = false;                     // on while empty, off once light arrives

    // Drives the target's first known kind; logs an unknown target.
    void SetTargetState(bool active);
    // Recolours its collector through the indicator on the same object (else the collector).
    void ApplyColorId(ColorID colorId);
    // The collector on the same object, or null.
    LightCollector* Collector() const { return lc_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Plays the sound (once the level started) and drives the target.
    void Turn(bool on);

    LightCollector* lc_ = nullptr;
    engine::EventId subs_[4] = {0, 0, 0, 0};  // complete, empty, decreasing, increasing
};

} // namespace Solvane

// PlaneScript.h: the background plane under the whole level. Finger positions are measured on
// it (the level plane z = 0), and touches that land on no piece land on it (its selectable
// holds every point, below every other): with a piece selected they make a precision move or
// twist of that piece at a tenth of the finger motion, or, in the aim modes "glass" and
// "legacy_glass", aim it by dial (a single finger circling the piece turns it).
//
// Every frame: nothing when `ctrl_precision_touch` is "off", the board is not interactive or no
// piece is selected. One finger on the plane in a dial mode, with rotation allowed in the level
// and no precision touch in progress, aims the piece while its TryRulerAim accepts; otherwise
// fingers on the plane, with the plane the one selected selectable, are a precision step
// (PrecisionTouchActive is set for the HUD's hint). Runs after the pieces and their rulers, so
// its move counts for the piece's late pass. Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine::input {
class Selectable;
}

namespace Solvane {

class PlaneScript : public engine::Component {
public:
    static constexpr int kScriptOrder = -80;
    static constexpr int kPlanePriority = -1000;  // the plane's pick priority: below every piece
    // A precision touch acts in this frame (the HUD shows its precision hint).
    static inline bool PrecisionTouchActive = false;

    bool precisionMoveRotateInProgress = false;  // the plane is driving a precision step
    bool aimInProgress = false;                  // the plane is aiming the piece by dial
    bool lit = true;                             // the lit look is in use (SetLit)

    // Lit or unlit look (the quality switch).
    void SetLit(bool isLit) { lit = isLit; }
    // A tap on the plane: nothing.
    void OnTap() {}
    // The plane's selectable (made at creation when the object has none).
    engine::input::Selectable* GetSelectable() const { return planeSelectable_.Get(); }

    // Makes the game's plane object (once per scene): "Plane" with its selectable and script.
    static PlaneScript& Create(engine::SceneObject* parent = nullptr);

protected:
    void Awake() override;
    void Update() override;

private:
    void HandlePrecisionTouch();
    engine::Ref<engine::input::Selectable> planeSelectable_;  // holds every point, lowest priority
};

} // namespace Solvane

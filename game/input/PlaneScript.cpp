/*
 * Turns touches on the empty background into fine control of the last selected piece. Each frame
 * one handler tries dial aiming first, then a precision step, and two flags remember which of them
 * is running so that its end call is made once.
 */
#include "game/input/PlaneScript.h"

#include "game/board/Config.h"
#include "game/board/DragableWithRuler.h"
#include "game/board/GameView.h"
#include "game/input/Ruler.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Selectable.h"

namespace Solvane {

using engine::input::Selectable;

PlaneScript& PlaneScript::Create(engine::SceneObject* parent) {
    engine::SceneObject& o = engine::SceneObject::Create("Plane", parent);
    (void)o.SetLayerByName("Plane");  // a built-in layer
    return o.AddComponent<PlaneScript>();
}

void PlaneScript::Awake() {
    Selectable* s = GetComponent<Selectable>();
    if (!s) s = &Owner().AddComponent<Selectable>();
    s->Shape = Selectable::PickShape::Everywhere;
    s->Priority = kPlanePriority;
    planeSelectable_ = engine::Ref<Selectable>(s);
}

void PlaneScript::Update() { HandlePrecisionTouch(); }

void PlaneScript::HandlePrecisionTouch() {
    // Cleared before the early return, so the HUD hint goes off in frames where nothing acts.
    PrecisionTouchActive = false;
    DragableWithRuler* piece = DragableWithRuler::lastSelected.Get();
    Selectable* plane = planeSelectable_.Get();
    if (GameConf().ctrl_precision_touch.value_or("") == "off" || !GameView::IsInteractive || !piece || !plane) return;
    const std::vector<engine::input::Finger*>& fingers = plane->SelectingFingers();
    const std::string aim = GameConf().aim.value_or("");
    // While a precision step runs, lifting one of two fingers does not switch to aiming; the
    // remaining finger carries on the step.
    if (fingers.size() == 1 && (aim == "glass" || aim == "legacy_glass") && !precisionMoveRotateInProgress &&
        Ruler::CanRotateInActiveLevel()) {
        if (piece->TryRulerAim(*fingers[0])) {
            aimInProgress = true;
            return;
        }
    }
    // An aim ended by a second finger or by a refusal from TryRulerAim is closed here, before a
    // precision step can start in the same frame.
    if (aimInProgress) {
        aimInProgress = false;
        piece->HandleAimEnd();
    }
    if (!fingers.empty() && Selectable::SelectedCount() <= 1 && plane->IsSelected()) {
        PrecisionTouchActive = true;
        piece->HandleMoveRotateWithFingers(fingers, true, false);
        precisionMoveRotateInProgress = true;
    } else if (precisionMoveRotateInProgress) {
        precisionMoveRotateInProgress = false;
        piece->HandleMoveRotateWithFingersEnd();
    }
}

} // namespace Solvane

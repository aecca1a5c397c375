/*
 * Decides which ruler parts show from a plain set of inputs, keeping no state.
 */
#include "game/input/RulerHints.h"

namespace Solvane {

RulerHints ComputeRulerHints(const RulerHintInputs& in) {
    RulerHints out;
    out.aimDir = in.arrowHasAngle;
    out.oldArrows = out.oldCircle = in.legacy && in.playground && in.shown;
    // When idle, both gizmos can show; a move alone hides the aim gizmo, an aim alone hides the
    // move gizmo, and with both running neither hides the other.
    out.moveGizmo = !in.legacy && in.shown && (in.moveInProgress || !in.aimInProgress) && in.hasOwner && in.allowMoves &&
                    in.rotationDiscovered;
    out.aimGizmo = in.canRotateInLevel && !in.legacy && in.shown && (in.aimInProgress || !in.moveInProgress) && in.hasOwner &&
                   in.allowRotates;
    out.moveHints = out.moveGizmo && (!in.hideHintsAfterSuccess || !in.moveDone);
    out.aimHints = out.aimGizmo && (!in.hideHintsAfterSuccess || !in.rotateDone);
    return out;
}

} // namespace Solvane

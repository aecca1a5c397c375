// RulerHints.h: which parts of a ruler show (ToggleHints), as a function of the ruler's state
// and the game's settings, so the table can be read and tested on its own.
//
//   AimDir                  while an aim by dial gives the arrow an angle
//   OldArrows, OldCircle    legacy look, in the sandbox, while shown
//   move gizmo              not legacy, shown, (moving or not aiming), a piece that may move,
//                           rotation discovered
//   aim gizmo               rotation allowed in the level, not legacy, shown, (aiming or not
//                           moving), a piece that may rotate
//   move hint, aim hint     their gizmo, while hints stay (not `hide_ruler_hints_after_success`,
//                           or the gesture was never done)
#pragma once

namespace Solvane {

struct RulerHintInputs {
    bool legacy = false;               // the setting `aim` is "legacy"
    bool playground = false;           // the sandbox is open
    bool shown = false;                // the ruler is shown
    bool moveInProgress = false;       // a move is in progress
    bool aimInProgress = false;        // an aim (dial or twist) is in progress
    bool arrowHasAngle = false;        // the aim has an arrow angle (dial, not twist)
    bool hasOwner = false;             // the ruler belongs to a piece
    bool allowMoves = false;           // the piece may move
    bool allowRotates = false;         // the piece may rotate
    bool rotationDiscovered = false;   // DragableWithRuler::RotationDiscovered
    bool canRotateInLevel = false;     // Ruler::CanRotateInActiveLevel
    bool hideHintsAfterSuccess = false;  // the setting `hide_ruler_hints_after_success`
    bool moveDone = false;             // the state's MoveDone
    bool rotateDone = false;           // the state's RotateDone
};

struct RulerHints {
    bool aimDir = false;
    bool oldArrows = false;
    bool oldCircle = false;
    bool moveGizmo = false;
    bool aimGizmo = false;
    bool moveHints = false;
    bool aimHints = false;

    bool operator==(const RulerHints&) const = default;
};

RulerHints ComputeRulerHints(const RulerHintInputs& in);

} // namespace Solvane

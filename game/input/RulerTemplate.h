// RulerTemplate.h: the game's ruler template: the handle each draggable piece makes for itself
// (DragableWithRuler::RulerTemplate). A ruler is an object of its own at the piece's place:
// its selectable (a circle a little larger than the pieces', picked below them and above the
// background), a frame ring (the older look), a move gizmo, an aim gizmo, their hints and the
// aim arrow, each a faint picture the ruler fades in and out.
#pragma once

#include "engine/math/Vector.h"

namespace Solvane {

class DragableWithRuler;
class IPieceRuler;

// The ruler's pick circle and priority (pieces pick at 0, the plane far below).
inline constexpr float kRulerPickRadius = 1.3f;
inline constexpr int kRulerPickPriority = -10;

// Makes a ruler for `piece` at `position`, inactive until the piece activates it.
IPieceRuler* MakeRuler(DragableWithRuler& piece, engine::Vec3 position);
// Installs MakeRuler as the pieces' ruler template.
void InstallRulerTemplate();

} // namespace Solvane

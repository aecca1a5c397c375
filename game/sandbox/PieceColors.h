// PieceColors.h: the sandbox's colour change of a piece (the HUD's colour button, a new orb's pick).
//
// The piece's orb takes the colour when it has one (a piece with an orb and a light source is
// recoloured through its orb only); otherwise its light source, glass or collector does, as the
// level reader colours pieces. Then, also when that change threw, the piece's own draggable is
// told and the light marked dirty; the exception then reaches the caller. No target and no
// selected piece: nothing changes and the light is not marked.
#pragma once

#include "game/board/Colors.h"

#include <optional>

namespace engine {
class SceneObject;
}

namespace Solvane {

// Gives `target` (none: the selected piece) the light colour. Throws std::out_of_range for an id
// outside -2..7 (after the draggable was told and the light marked).
void ApplyColorChange(ColorID colorId, engine::SceneObject* target);

// The colour a level file stores for a piece (the board's rule), or none for colourless pieces;
// throws std::invalid_argument for a piece of no known kind.
std::optional<ColorID> PieceColorID(const engine::SceneObject& piece);

} // namespace Solvane

// BoardComponents.h: registration of the light puzzle's component types, so scenes and piece
// templates can name them, and the game's physics layer names on scene objects.
// `RegisterBoardComponents` is idempotent; call it once before loading levels.
#pragma once

#include "game/board/Colors.h"

namespace engine {
class SceneObject;
}

namespace Solvane {

// Registers Collider2D, LightSource, LightCollector, Glass, Portal, BlackHole, Wall, Pin and
// the markers, and names the object layers after the query layers ("Glass", "Wall", ...).
void RegisterBoardComponents();

// Gives a piece a light colour: its light source, else its glass (filter or reflected colour),
// else its collector's rule. Throws std::out_of_range for an id outside -2..7.
void ApplyColorChange(ColorID colorId, engine::SceneObject& piece);

// Forgets the run-wide light state (dirty mark, frame segment list) for a new level or test.
void ResetLightState();

} // namespace Solvane

// BoardComponents.h: registration of the light puzzle's component types, so scenes and piece
// templates can name them, and the game's physics layer names on scene objects.
// `RegisterBoardComponents` is idempotent; call it once before loading levels.
#pragma once

#include "game/board/Colors.h"

#include <optional>

namespace engine {
class SceneObject;
}

namespace Solvane {

// Registers Collider2D, LightSource, LightCollector, Glass, Portal, BlackHole, Wall, Pin,
// the switches, doors, tracks, bombs, balloons, disco balls and the balloon level,
// DragableWithRuler and the markers, and names the object layers after the query layers
// ("Glass", "Wall", ...).
void RegisterBoardComponents();

// Gives a piece a light colour: a switch or door through its indicator, a bomb, balloon or disco
// ball through its collector, a powered source its beam; else its light source, else its glass
// (filter or reflected colour), else its collector's rule. Throws std::out_of_range for an id outside -2..7.
void ApplyColorChange(ColorID colorId, engine::SceneObject& piece);

// The colour a level file stores for a piece, by the first rule that applies: a powered source's
// beam colour, glass (its
// reflected colour when semi-reflective, else its filter colour), a light collector's rule, a
// light source's colour; none for walls, pins, portals, black holes, composite glass,
// one-way mirrors, stars (pieces on the "Star" layer) and the balloon level. Any other piece throws
// std::invalid_argument naming it: a board holding one cannot be written.
std::optional<ColorID> GetColorID(const engine::SceneObject& piece);

// Forgets the run-wide light state (dirty mark, frame segment list) for a new level or test.
void ResetLightState();

} // namespace Solvane

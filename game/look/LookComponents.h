// LookComponents.h: registration of the pieces' looks, and the dressing of a built board.
//
// The look types register once (`RegisterLookComponents`, after the board's own types) so
// templates may name them; pieces whose template does not carry them get them when the board is
// dressed (`DressBoard`). Both are idempotent. Main thread.
#pragma once

namespace engine {
class SceneObject;
}

namespace Solvane {

// Registers Orb, OrbEffects, Star, the beam renderer and the other looks.
// Idempotent.
void RegisterLookComponents();

// Adds what a built board needs to be seen: Orb on every non-manual collector of a piece
// without another lit role (lit pieces, bombs, balloons and disco balls get their own looks;
// switches and doors are never goals), Star on star pieces, GlassLook on glass, bodies on light
// sources, walls and pins. Idempotent per piece.
void DressBoard(engine::SceneObject& board);

} // namespace Solvane

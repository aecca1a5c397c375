// Placement.h: the world placement of a scene object's transform as the renderer's Affine.
// The renderer itself takes plain placements; this is the one bridge from the scene tree.
#pragma once

#include "engine/render/Affine.h"

namespace engine {

class Transform;

// Where a mesh under `t` lands: the transform's full chain (translation, rotation and scale).
Affine PlacementOf(const Transform& t);

} // namespace engine

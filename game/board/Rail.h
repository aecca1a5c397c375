// Rail.h: what a draggable piece asks of a rail that bounds its moves and of a platform that
// carries it. The rail and platform pieces (Track, Platform) implement these; a piece names them
// in its `Track` and `Platform` fields.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {
class Transform;
}

namespace Solvane {

// A rail: clamps a move into its bounds and sets the position.
class IRail : public engine::Component {
public:
    // Puts `target` at `newPos` with x and y clamped into the rail's reach (z as given).
    virtual void ApplyMove(engine::Transform& target, engine::Vec3 newPos) = 0;
};

// A platform: carries a piece, which the player may move only when the platform allows it.
class IPlatform : public engine::Component {
public:
    // The platform carries `target` from now on.
    virtual void Attach(engine::Transform* target) = 0;
    // The player may move the carried piece (the platform then follows it).
    virtual bool AllowsInteraction() const = 0;
};

} // namespace Solvane

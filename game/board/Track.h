// Track.h: the rail that bounds a platform's travel and a draggable piece's moves, and the
// mover that carries a piece in a straight line until it is far away.
//
// Track: at creation its z becomes 0.49 (x and y kept). On activation `bounds` is the rail's
// box (`Size` around its position, times its scale); `IsHorizontal` = wider than tall; `Min` and
// `Max` are the box's corners pulled in by `Margin`, at the rail's z. `ApplyMove` clamps x and y
// into the same reach, the lower bound applied first, so on a rail narrower than twice the
// margin the upper bound wins.
// AutoMover: every frame position += Direction * Velocity * frame time, marking light dirty
// while `Dirty`; it destroys its object once x or y lies outside [-DestroyBounds, DestroyBounds].
#pragma once

#include "game/board/Rail.h"

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace Solvane {

// The rail's axis-aligned box.
struct TrackBounds {
    engine::Vec2 min{0, 0};  // lower-left corner
    engine::Vec2 max{0, 0};  // upper-right corner
};

class Track : public IRail {
public:
    float Margin = 0.5f;           // how far the reach stays inside the box
    engine::Vec2 Size{1, 1};       // the rail's extent before its scale
    TrackBounds bounds;            // taken on activation
    bool IsHorizontal = false;     // wider than tall
    engine::Vec3 Min{0, 0, 0};     // lowest reachable corner
    engine::Vec3 Max{0, 0, 0};     // highest reachable corner

    // Puts `target` at `newPos` with x and y clamped into the reach (z as given).
    void ApplyMove(engine::Transform& target, engine::Vec3 newPos) override;
    // The clamp ApplyMove uses, without a transform.
    engine::Vec3 Clamp(engine::Vec3 newPos) const;

protected:
    void Awake() override;
    void OnEnable() override;
};

class AutoMover : public engine::Component {
public:
    float Velocity = 0;                   // units per second
    engine::Vec3 Direction{0, 1, 0};      // direction of travel
    bool Dirty = true;                    // mark light dirty while moving
    float DestroyBounds = 50;             // removed beyond this distance in x or y

protected:
    void Update() override;
};

} // namespace Solvane

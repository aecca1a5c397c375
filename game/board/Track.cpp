/*
 * Fixes a rail's reach once per activation and holds positions inside it, and moves free pieces
 * along a straight line until they leave the board. The box is a snapshot of position and scale,
 * so a rail moved later keeps its old reach until it is enabled again.
 */
#include "game/board/Track.h"

#include "game/board/LightSource.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace Solvane {

// ---- Track ----

void Track::Awake() {
    engine::Transform& t = Owner().GetTransform();
    engine::Vec3 p = t.Position();
    t.SetPosition({p.x, p.y, 0.49f});
}

void Track::OnEnable() {
    engine::Transform& t = Owner().GetTransform();
    engine::Vec3 p = t.Position();
    engine::Vec3 s = t.LossyScale();
    // The absolute value keeps the half extents positive under a mirrored scale, so `min` stays
    // below `max`; rotation plays no part.
    float hw = std::abs(Size.x * s.x) / 2, hh = std::abs(Size.y * s.y) / 2;
    bounds.min = {p.x - hw, p.y - hh};
    bounds.max = {p.x + hw, p.y + hh};
    // A square rail counts as not horizontal.
    IsHorizontal = hw > hh;
    Min = {bounds.min.x + Margin, bounds.min.y + Margin, p.z};
    Max = {bounds.max.x - Margin, bounds.max.y - Margin, p.z};
}

engine::Vec3 Track::Clamp(engine::Vec3 newPos) const {
    // Lower bound first, then upper: a rail narrower than twice the margin pins to the upper.
    float x = std::min(std::max(newPos.x, bounds.min.x + Margin), bounds.max.x - Margin);
    float y = std::min(std::max(newPos.y, bounds.min.y + Margin), bounds.max.y - Margin);
    return {x, y, newPos.z};
}

void Track::ApplyMove(engine::Transform& target, engine::Vec3 newPos) { target.SetPosition(Clamp(newPos)); }

// ---- AutoMover ----

void AutoMover::Update() {
    engine::Transform& t = Owner().GetTransform();
    engine::Vec3 p = t.Position();
    float dt = engine::Time::DeltaTime();
    p = {p.x + Direction.x * Velocity * dt, p.y + Direction.y * Velocity * dt, p.z + Direction.z * Velocity * dt};
    t.SetPosition(p);
    if (Dirty) LightSource::SetDirty();
    // Tested on the new position after the light is marked, so the last step still marks it;
    // exactly at the limit the object stays.
    if (std::abs(p.x) > DestroyBounds || std::abs(p.y) > DestroyBounds) engine::Destroy(&Owner());
}

} // namespace Solvane

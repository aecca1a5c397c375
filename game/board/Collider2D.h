// Collider2D.h: a scene object's shape in the level's 2-D query world.
//
// A `Collider2D` puts one shape of its object into `PhysicsScene::World()`: a solid circle, a
// solid box, or an edge loop (glass outlines, hit from both sides). The collider takes its
// object's layer and tag, and its world pose (position, turn about z, scale, the parents'
// turns and scales baked in) at every `PhysicsScene::SyncTransforms()`; the tracer syncs once
// per traced frame. The collider counts while its component is enabled and its object active.
// Hits hand back the `Collider2D` as their user data.
//
// When the query world refuses the collider or a change, the log says why (the layer, a world
// map that cannot be inverted such as a zero scale, or the shape's fault); a refused pose keeps
// the last accepted one and is logged once until a pose is accepted again. Only OnDestroy removes
// the collider, so a stale handle is a contract failure (ENGINE_ASSERT).
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/physics2d/World2D.h"

#include <vector>

namespace Solvane {

// The shape kinds a piece can carry.
enum class ColliderKind { Circle = 0, Box = 1, Edge = 2 };

class Collider2D : public engine::Component {
public:
    // --- Settings ---
    ColliderKind Kind = ColliderKind::Circle;  // shape kind
    float Radius = 0.5f;                       // circle radius (local)
    engine::Vec2 Size{1, 1};                   // box size (local)
    engine::Vec2 Offset{};                     // shape centre in the object's space
    std::vector<engine::Vec2> Points;          // edge loop points (local); set by glass at start

    // Replaces the edge loop (applied at once).
    void SetPoints(std::vector<engine::Vec2> points);
    // The handle in the query world (invalid while not registered).
    engine::ColliderHandle Handle() const { return handle_; }
    // Pushes pose, layer, tag and enabled flag to the query world (stored until its Sync).
    void PushState();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Shape2D BuildShape() const;
    void Register();
    // Logs a refused change with its reason (a stale handle is a contract failure).
    void Check(const engine::Result<void, engine::ColliderError>& changed, const char* what) const;

    engine::ColliderHandle handle_;  // slot in PhysicsScene::World()
    bool poseRefused_ = false;       // the last pose was refused (and logged)
};

// The level's query world and its upkeep.
class PhysicsScene {
public:
    // The world every collider lives in.
    static engine::World2D& World();
    // Pushes every live collider's pose, layer, tag and flag, then syncs the world.
    static void SyncTransforms();
    // The collider behind a hit (null for a foreign or missing one).
    static Collider2D* ColliderOf(const engine::RaycastHit2D& hit) {
        return static_cast<Collider2D*>(hit.userData);
    }
    // The world map of an object's transform in the level plane.
    static engine::Affine2 WorldMap(const engine::Component& c);

private:
    friend class Collider2D;
    static std::vector<Collider2D*>& Live();
};

} // namespace Solvane

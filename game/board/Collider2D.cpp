/*
 * Mirrors scene colliders into one shared 2-D query world. Enabling a collider puts it on the live
 * list and registers its shape; SyncTransforms then pushes the state of each listed collider and
 * syncs the world once for all of them. Disabling only clears the flag in the world, so a collider
 * keeps its slot and list entry until it is destroyed.
 */
#include "game/board/Collider2D.h"

#include "engine/async/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace Solvane {

using engine::Vec2;

// ---------------------------------------------------------------------------------------------
// Query world
// ---------------------------------------------------------------------------------------------

engine::World2D& PhysicsScene::World() {
    static engine::World2D world;
    return world;
}

std::vector<Collider2D*>& PhysicsScene::Live() {
    static std::vector<Collider2D*> live;
    return live;
}

// Reads the map off three transformed points: the image of the origin is the translation, and the
// images of the unit x and y points minus it are the columns. An object at (3, 2), turned 90
// degrees counter-clockwise and scaled by 2, sends (1, 0) to (3, 4), so col0 is (0, 2), and (0, 1)
// to (1, 2), so col1 is (-2, 0). Depth is dropped.
engine::Affine2 PhysicsScene::WorldMap(const engine::Component& c) {
    const engine::Transform& t = c.GetTransform();
    engine::Vec3 o = t.TransformPoint({0, 0, 0});
    engine::Vec3 x = t.TransformPoint({1, 0, 0});
    engine::Vec3 y = t.TransformPoint({0, 1, 0});
    engine::Affine2 m;
    m.col0 = {x.x - o.x, x.y - o.y};
    m.col1 = {y.x - o.x, y.y - o.y};
    m.translation = {o.x, o.y};
    return m;
}

void PhysicsScene::SyncTransforms() {
    for (Collider2D* c : Live()) c->PushState();
    World().Sync();
}

// ---------------------------------------------------------------------------------------------
// Collider
// ---------------------------------------------------------------------------------------------

engine::Shape2D Collider2D::BuildShape() const {
    switch (Kind) {
    case ColliderKind::Box: return engine::PolygonShape::Box(Size, Offset);
    case ColliderKind::Edge: {
        engine::ChainShape chain;
        chain.points.reserve(Points.size());
        // Edge points have no separate centre to carry Offset, so it is added to each of them. For
        // (0,0), (1,0), (1,1), (0,0) the repeated last point is then dropped and three remain.
        for (Vec2 p : Points) chain.points.push_back(p + Offset);
        // An outline whose last point repeats the first is closed by the loop itself.
        if (chain.points.size() > 2 && chain.points.front() == chain.points.back()) chain.points.pop_back();
        chain.closed = true;
        return chain;
    }
    case ColliderKind::Circle:
    default: return engine::CircleShape{Offset, Radius};
    }
}

void Collider2D::Register() {
    engine::World2D& world = PhysicsScene::World();
    if (handle_.IsValid() && world.Contains(handle_)) return;
    // Not an error: SetPoints calls Register again once an outline arrives, provided the collider
    // is active and enabled by then.
    if (Kind == ColliderKind::Edge && Points.size() < 2) return;  // no outline yet
    engine::ColliderDesc desc;
    desc.shape = BuildShape();
    desc.layer = Owner().Layer();
    desc.tag = Owner().Tag();
    desc.ownerId = Owner().InstanceId();
    // PhysicsScene::ColliderOf casts this pointer back to a Collider2D, so nothing else may be
    // stored here.
    desc.userData = this;
    desc.world = PhysicsScene::WorldMap(*this);
    engine::Result<engine::ColliderHandle, engine::ColliderError> added = world.Add(std::move(desc));
    if (!added) {
        handle_ = {};
        engine::Log::Error("Collider2D on '" + Owner().Name() + "' was refused by the query world: " + added.Error().Describe());
        return;
    }
    handle_ = added.Value();
    poseRefused_ = false;
}

void Collider2D::Check(const engine::Result<void, engine::ColliderError>& changed, const char* what) const {
    if (changed) return;
    ENGINE_ASSERT_MSG(changed.Error().kind != engine::ColliderRefusal::StaleHandle,
                      "a Collider2D's handle went stale; only its OnDestroy removes it");
    engine::Log::Error("Collider2D on '" + Owner().Name() + "' refused its " + what + ": " + changed.Error().Describe());
}

void Collider2D::SetPoints(std::vector<Vec2> points) {
    Points = std::move(points);
    engine::World2D& world = PhysicsScene::World();
    if (handle_.IsValid() && world.Contains(handle_)) {
        // A registered collider swaps its shape in place and keeps its handle. An inactive,
        // unregistered one only stores the points, and OnEnable registers it with them later.
        Check(world.SetShape(handle_, BuildShape()), "outline");
    } else if (IsActiveAndEnabled()) {
        Register();
    }
}

void Collider2D::PushState() {
    engine::World2D& world = PhysicsScene::World();
    if (!handle_.IsValid()) return;
    const bool live = world.Contains(handle_);
    ENGINE_ASSERT_MSG(live, "a Collider2D's handle went stale; only its OnDestroy removes it");
    if (!live) return;
    Check(world.SetLayer(handle_, Owner().Layer()), "layer");
    if (!world.CompareTag(handle_, Owner().Tag())) Check(world.SetTag(handle_, Owner().Tag()), "tag");
    Check(world.SetEnabled(handle_, IsActiveAndEnabled()), "enabled flag");
    // Pushed every traced frame: a pose that stays refused (a zero scale) is logged once.
    engine::Result<void, engine::ColliderError> posed = world.SetPose(handle_, PhysicsScene::WorldMap(*this));
    // Refused, refused, accepted, refused over four frames logs twice, on the first and the
    // fourth, because an accepted pose clears the flag.
    if (!posed && !poseRefused_) Check(posed, "pose (the last accepted pose stays)");
    poseRefused_ = !posed;
}

void Collider2D::OnEnable() {
    auto& live = PhysicsScene::Live();
    // OnDisable leaves the collider on the list, so enabling it again must not add a second entry.
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
    Register();
    // Register returns early for a collider that already has a slot, so the flag cleared by
    // OnDisable has to be set again here.
    if (handle_.IsValid()) Check(PhysicsScene::World().SetEnabled(handle_, true), "enabled flag");
}

void Collider2D::OnDisable() {
    if (handle_.IsValid()) Check(PhysicsScene::World().SetEnabled(handle_, false), "enabled flag");
}

void Collider2D::OnDestroy() {
    auto& live = PhysicsScene::Live();
    // The list holds raw pointers; an entry left behind would have SyncTransforms call PushState
    // on a destroyed collider.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (handle_.IsValid()) Check(PhysicsScene::World().Remove(handle_), "removal");
    handle_ = {};
}

} // namespace Solvane

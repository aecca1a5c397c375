/*
 * Adds meshes to the switches, doors, platforms, tracks and spawners of a board, and keeps the
 * wire between a switch and its target up to date. DressMechanisms walks the board once per kind
 * and hands each piece to its own dressing function, which builds child objects at fixed draw
 * orders. The first named child doubles as the mark that a piece is already dressed. Wires start
 * as empty meshes; SwitchWire fills them in its late pass, after the frame's movement, and redraws
 * them only when an end has moved.
 */
#include "game/look/SwitchLooks.h"

#include "game/board/Collider2D.h"
#include "game/board/Colors.h"
#include "game/board/LightAffectors.h"
#include "game/board/LightCollector.h"
#include "game/board/Platform.h"
#include "game/board/Spawner.h"
#include "game/board/SwitchIndicator.h"
#include "game/board/Switches.h"
#include "game/board/Track.h"
#include "game/look/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace Solvane {

namespace {

using C = SwitchLookColors;

// Looks at direct children only and compares exact names. The dressing functions rely on it to
// avoid adding a look twice, so a child's name must match in the check and in the call that
// creates it.
bool HasChild(const engine::SceneObject& o, const char* name) {
    for (engine::SceneObject* c : o.Children())
        if (c->Name() == name) return true;
    return false;
}

// The radius of the circle collider on `o`, or `fallback`.
float CircleRadius(const engine::SceneObject& o, float fallback) {
    const Collider2D* c = o.GetComponent<Collider2D>();
    return c && c->Kind == ColliderKind::Circle ? c->Radius : fallback;
}

// A renderer on `o` itself (the indicator paints the object's own renderer).
void AddOwnMesh(engine::SceneObject& o, engine::Mesh mesh, int order) {
    if (o.GetComponent<MeshRenderer>()) return;
    auto& mr = o.AddComponent<MeshRenderer>();
    mr.mesh = std::move(mesh);
    mr.sortingOrder = order;
}

// The sizes nest inside the switch body. With radius 0.5 the light reaches 0.275, the coloured
// ring spans 0.3 to 0.39 and the switch rim starts at 0.43, so none covers another. Repaint comes
// last because the paint hook skips objects that have no renderer yet.
void DressIndicator(SwitchIndicator& indicator) {
    engine::SceneObject& o = indicator.Owner();
    const float r = CircleRadius(o, 0.5f);
    if (engine::SceneObject* light = indicator.LightMR.Get()) AddOwnMesh(*light, engine::Mesh::Disc(r * 0.55f, 32), 5);
    for (const auto& ref : indicator.ColorIDMeshes)
        if (engine::SceneObject* tinted = ref.Get()) AddOwnMesh(*tinted, engine::Mesh::Ring(r * 0.6f, r * 0.78f, 32), 4);
    indicator.Repaint();
}

void DressSwitch(Switch& sw) {
    engine::SceneObject& o = sw.Owner();
    // The body marks the whole switch as done, wire included, so Target has to be set before the
    // first dressing for a wire to appear.
    if (HasChild(o, "SwitchBody")) return;
    const float r = CircleRadius(o, 0.5f);
    AddMeshChild(o, "SwitchBody", engine::Mesh::Disc(r, 32), 2, C::kBody);
    AddMeshChild(o, "SwitchRim", engine::Mesh::Ring(r * 0.86f, r, 32), 3, C::kRim);
    engine::SceneObject* target = sw.Target.Get();
    if (!target) return;
    MeshRenderer& mr = AddMeshChild(o, "SwitchWire", engine::Mesh{}, -5);
    // The component sits on the wire's own child object: it draws with the renderer there and
    // takes the parent, the switch, as its starting point.
    auto& wire = mr.Owner().AddComponent<SwitchWire>();
    wire.To = engine::Ref<engine::SceneObject>(target);
    const LightCollector* lc = sw.Collector();
    const ColorID rule = lc ? lc->ColorId() : ColorID::Black;
    // An any-colour or all-colour switch has no colour of its own to show.
    wire.color = rule == ColorID::Black || rule == ColorID::White ? C::kAnyColourWire : Colors::GetByID(rule);
    wire.color.a = 0.7f;
}

void DressDoor(Door& door) {
    engine::SceneObject& o = door.Owner();
    if (HasChild(o, "DoorHinge")) return;
    engine::SceneObject* leaf = door.MovingDoor.Get();
    // Leaving before the hinge is made keeps the door unmarked, so a later call can still dress it
    // once it has a leaf.
    if (!leaf) return;
    // The leaf's walls take the door's colour before the generic wall look would.
    for (Wall* w : leaf->GetComponentsInChildren<Wall>(true)) {
        engine::SceneObject& wo = w->Owner();
        Collider2D* c = wo.GetComponent<Collider2D>();
        // Only box colliders have a Size to build the quad from. A wall that already has a "Look"
        // child keeps it.
        if (!c || c->Kind != ColliderKind::Box || HasChild(wo, "Look")) continue;
        MeshRenderer& mr = AddMeshChild(wo, "Look", engine::Mesh::Quad(c->Size), 1, C::kLeaf);
        mr.Owner().GetTransform().SetLocalPosition({c->Offset.x, c->Offset.y, 0});
    }
    MeshRenderer& pin = AddMeshChild(o, "DoorHinge", engine::Mesh::Disc(0.2f, 24), 2, C::kHinge);
    // The pin is a child of the door, not of the leaf, and is placed at the leaf's origin, so it
    // does not follow when the leaf moves by itself.
    pin.Owner().GetTransform().SetPosition(leaf->GetTransform().Position());
}

void DressPlatform(Platform& platform) {
    engine::SceneObject& o = platform.Owner();
    if (HasChild(o, "PlatformPlate")) return;
    AddMeshChild(o, "PlatformPlate", engine::Mesh::Quad({1.3f, 1.3f}), -2, C::kPlate);
    engine::Mesh edge = engine::Mesh::Quad({1.3f, 0.08f});
    engine::Mesh side = engine::Mesh::Quad({0.08f, 1.3f});
    engine::Mesh frame;
    // Each pass adds one horizontal and one vertical bar. The plate reaches 0.65 from its centre;
    // a bar 0.08 thick centred at 0.61 spans 0.57 to 0.65, so the frame ends flush with the plate.
    for (float s : {-1.f, 1.f}) {
        engine::Mesh e = edge, v = side;
        for (auto& vert : e.vertices) vert.position.y += s * 0.61f;
        for (auto& vert : v.vertices) vert.position.x += s * 0.61f;
        frame.Append(e);
        frame.Append(v);
    }
    AddMeshChild(o, "PlatformEdge", std::move(frame), -1, C::kPlateEdge);
}

void DressSpawner(Spawner& spawner) {
    engine::SceneObject& o = spawner.Owner();
    if (HasChild(o, "SpawnerHatch")) return;
    AddMeshChild(o, "SpawnerHatch", engine::Mesh::Quad({0.9f, 0.5f}), -1, C::kBody);
    engine::SceneObject* at = spawner.SpawnPoint.Get();
    MeshRenderer& mouth = AddMeshChild(o, "SpawnerMouth", engine::Mesh::Ring(0.16f, 0.24f, 24), 0, C::kRim);
    if (at) mouth.Owner().GetTransform().SetPosition(at->GetTransform().Position());
}

void DressTrack(Track& track) {
    engine::SceneObject& o = track.Owner();
    if (HasChild(o, "RailBed")) return;
    AddMeshChild(o, "RailBed", engine::Mesh::Quad(track.Size), -4, C::kRailBed);
    const bool horizontal = track.Size.x >= track.Size.y;
    // The margin is taken off both ends: a 6 by 1 track with margin 0.5 gets a groove 5 long.
    // Margins longer than the track give 0 instead of a negative length.
    const float along = std::max(0.0f, (horizontal ? track.Size.x : track.Size.y) - 2 * track.Margin);
    const engine::Vec2 groove = horizontal ? engine::Vec2{along, 0.08f} : engine::Vec2{0.08f, along};
    AddMeshChild(o, "RailGroove", engine::Mesh::Quad(groove), -3, C::kRailGroove);
}

} // namespace

// ---- SwitchWire ----

void SwitchWire::LateUpdate() {
    engine::SceneObject* target = To.Get();
    engine::Transform* parent = GetTransform().Parent();
    if (!target || !parent) {
        if (auto* mr = GetComponent<MeshRenderer>()) mr->enabled = false;
        return;
    }
    const engine::Vec3 a = parent->Position(), b = target->GetTransform().Position();
    // built_ forces the first draw even when both ends lie at the origin, where from_ and to_
    // start out. Only x and y count; a change in depth alone redraws nothing.
    if (built_ && from_ == engine::Vec2{a.x, a.y} && to_ == engine::Vec2{b.x, b.y}) return;
    from_ = {a.x, a.y};
    to_ = {b.x, b.y};
    Rebuild();
}

void SwitchWire::Rebuild() {
    built_ = true;
    engine::Transform& t = GetTransform();
    // World coordinates whatever the switch's pose: undo its rotation and scale.
    t.SetPosition({0, 0, kZ});
    t.SetRotation(engine::Quat::Identity());
    const engine::Vec3 s = t.Parent() ? t.Parent()->LossyScale() : engine::Vec3{1, 1, 1};
    auto inv = [](float v) { return std::abs(v) > 1e-6f ? 1 / v : 1.0f; };
    // Cancels the parent's scale: under a switch scaled by 2 the wire gets 0.5, so mesh units stay
    // world units. An axis scaled to nearly zero keeps 1, which avoids dividing by zero.
    t.SetLocalScale({inv(s.x), inv(s.y), inv(s.z)});
    if (auto* mr = GetComponent<MeshRenderer>()) {
        mr->mesh = engine::Mesh::Line(from_, to_, kWidth, color, color);
        // The line's colour is already passed into the mesh, so the material stays white and does
        // not tint it a second time.
        mr->material.color = engine::Color::White();
        mr->enabled = true;
    }
}

// ---- Dressing ----

void InstallIndicatorPaint() {
    SwitchIndicator::Paint = [](engine::SceneObject& object, engine::Color color) {
        if (auto* mr = object.GetComponent<MeshRenderer>()) {
            // Writes the colour both as a material property and as the plain tint, so the two stay
            // equal.
            mr->material.SetColor("_BaseColor", color);
            mr->material.color = color;
        }
    };
}

void DressMechanisms(engine::SceneObject& board) {
    for (Switch* sw : board.GetComponentsInChildren<Switch>(true)) DressSwitch(*sw);
    for (Door* d : board.GetComponentsInChildren<Door>(true)) DressDoor(*d);
    for (SwitchIndicator* i : board.GetComponentsInChildren<SwitchIndicator>(true)) DressIndicator(*i);
    for (Platform* p : board.GetComponentsInChildren<Platform>(true)) DressPlatform(*p);
    for (Track* t : board.GetComponentsInChildren<Track>(true)) DressTrack(*t);
    for (Spawner* s : board.GetComponentsInChildren<Spawner>(true)) DressSpawner(*s);
}

} // namespace Solvane

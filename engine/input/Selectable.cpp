/*
 * Picks, selects and releases scene objects under fingers. A press runs from FingerDown through
 * PickAt to Select, or to DeselectAll when nothing is hit; a release runs through FingerUp, which
 * leaves the selection standing. All of them share one process-wide list of enabled selectables,
 * kept up to date by OnEnable, OnDisable and OnDestroy. Loops that raise notices walk a copy of
 * that list, because a handler may enable or disable objects on the way.
 */
#include "engine/input/Selectable.h"

#include "engine/async/Assert.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/World2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::input {

namespace {

// Holds plain pointers without owning the objects, in the order they were enabled; one that is
// enabled again goes to the back.
std::vector<Selectable*>& Live() {
    static std::vector<Selectable*> live;
    return live;
}

// The world map of a selectable's object in the level plane: position, turn about z, scale.
Affine2 PlaneMap(const Selectable& s) {
    const Transform& t = s.GetTransform();
    Pose2D pose;
    pose.position = t.Position().XY();
    pose.rotationDeg = t.EulerAngles().z;
    const Vec3 scale = t.LossyScale();
    pose.scale = {scale.x, scale.y};
    return Affine2::FromPose(pose);
}

// Everywhere and None both give no shape, so callers test for Everywhere first; otherwise a
// background would count as untouchable.
std::optional<Shape2D> ShapeOf(const Selectable& s) {
    switch (s.Shape) {
    case Selectable::PickShape::Circle: return Shape2D{CircleShape{s.Offset, s.Radius}};
    case Selectable::PickShape::Box: return Shape2D{PolygonShape::Box(s.Size, s.Offset)};
    case Selectable::PickShape::Everywhere:
    case Selectable::PickShape::None: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------

void Selectable::Select(Finger* finger) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Copy: deselect notices may change the list.
    for (Selectable* other : std::vector<Selectable*>(Live()))
        if (other != this && other->selected_) other->Deselect();
    // Set before OnSelected, so its handlers already see this object as selected.
    selected_ = true;
    // A finger that has already lifted is not recorded, and one already listed is not added twice,
    // so the single erase in FingerUp removes it completely.
    if (finger && finger->isSet && std::find(fingers_.begin(), fingers_.end(), finger) == fingers_.end())
        fingers_.push_back(finger);
    OnSelected.Invoke(finger);
}

void Selectable::Deselect() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!selected_) return;
    // The flag drops before the notice, so a handler that calls Deselect again returns at once
    // instead of recursing.
    selected_ = false;
    fingers_.clear();
    OnDeselected.Invoke();
}

int Selectable::SelectedCount() {
    int n = 0;
    for (const Selectable* s : Live()) n += s->selected_ ? 1 : 0;
    return n;
}

void Selectable::DeselectAll() {
    for (Selectable* s : std::vector<Selectable*>(Live())) s->Deselect();
}

const std::vector<Selectable*>& Selectable::All() { return Live(); }

// Touch::Reset calls this before it frees the fingers, since the pointers kept here would dangle.
// The selected flag stays as it was.
void Selectable::ForgetFingers() {
    for (Selectable* s : Live()) s->fingers_.clear();
}

// ---------------------------------------------------------------------------------------------
// Picking
// ---------------------------------------------------------------------------------------------

bool Selectable::Contains(Vec2 worldPoint) const {
    if (Shape == PickShape::Everywhere) return true;
    std::optional<Shape2D> shape = ShapeOf(*this);
    if (!shape) return false;
    // A throwaway world with one shape, tested by the same kind of point query as PickAt. Unlike
    // PickAt, this does not ask whether the object is enabled.
    World2D one;
    auto added = one.Add({.shape = *shape, .world = PlaneMap(*this)});
    return added && one.OverlapPoint(worldPoint).IsValid();
}

Selectable* Selectable::PickAt(Vec2 worldPoint) {
    ENGINE_ASSERT_MAIN_THREAD();
    // The shapes go into a query world of their own, found by its point query.
    World2D world;
    std::vector<Selectable*> candidates;
    for (Selectable* s : Live()) {
        if (!s->IsActiveAndEnabled()) continue;
        if (s->Shape == PickShape::Everywhere) {
            candidates.push_back(s);
            continue;
        }
        std::optional<Shape2D> shape = ShapeOf(*s);
        if (!shape) continue;
        // A shape the query world refuses (zero scale, bad size) cannot be touched.
        (void)world.Add({.shape = *shape, .ownerId = s->InstanceId(), .userData = s, .world = PlaneMap(*s)});
    }
    for (ColliderHandle h : world.OverlapPointAll(worldPoint))
        if (auto info = world.Info(h)) candidates.push_back(static_cast<Selectable*>(info->userData));
    Selectable* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Selectable* s : candidates) {
        const float d = Distance(s->GetTransform().Position().XY(), worldPoint);
        // Priority outranks distance: priority 1 at distance 0.4 beats priority 0 at distance 0.1.
        // Distance runs to the object's position, not to its Offset, and an exact tie goes to the
        // higher instance id.
        const bool better = !best || s->Priority > best->Priority ||
                            (s->Priority == best->Priority && (d < bestDistance || (d == bestDistance && s->InstanceId() > best->InstanceId())));
        if (better) {
            best = s;
            bestDistance = d;
        }
    }
    return best;
}

void Selectable::FingerDown(Finger& finger) {
    std::optional<Vec3> point = finger.WorldPosition(0);
    // A finger whose ray misses the plane picks nothing, so it also drops the selection.
    Selectable* picked = point ? PickAt(point->XY()) : nullptr;
    if (picked) picked->Select(&finger);
    else DeselectAll();
}

void Selectable::FingerUp(Finger& finger) {
    for (Selectable* s : std::vector<Selectable*>(Live())) {
        auto it = std::find(s->fingers_.begin(), s->fingers_.end(), &finger);
        if (it == s->fingers_.end()) continue;
        // Removed before the notices, so handlers no longer find the finger in SelectingFingers.
        s->fingers_.erase(it);
        s->OnSelectUp.Invoke(finger);
        if (finger.tap) s->OnTap.Invoke(finger);
    }
}

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

void Selectable::OnEnable() {
    if (!listed_) Live().push_back(this);
    listed_ = true;
}

void Selectable::OnDisable() {
    // A selectable that cannot be touched is no longer selected.
    Deselect();
    // Comes after Deselect, so OnDeselected handlers still find this object in All().
    std::erase(Live(), this);
    listed_ = false;
}

// Raises no notice. Erasing does nothing when OnDisable has already taken the object off the list.
void Selectable::OnDestroy() {
    std::erase(Live(), this);
    listed_ = false;
}

} // namespace engine::input

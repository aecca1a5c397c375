// SceneObjectUtils.h: scene-object helpers and two small components.
//
//   Clone              a copy of a component's object under the same parent, same world pose
//   TemporaryDeactivate/TemporaryActivate   switch now, switch to the fixed opposite on Dispose
//   IsDestroyed, HasComponent, HasComponentInChildren, ClearChildren
//   FollowObject       copies its target's world position every frame (not the rotation)
//   ObjectActivator    switches objects on when a trigger contact with a tagged collider begins
//                      (and off when it ends, if asked)
// Main thread only: everything here touches engine objects.
#pragma once

#include "framework/base/UndoableAction.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------------------------------------
// Copies
// ---------------------------------------------------------------------------------------------

namespace detail {
// Copies `source`'s object at its world pose under its parent with its local scale; returns the
// component of the copy at the same position in its component list.
engine::Component& CloneComponentObject(const engine::Component& source);
} // namespace detail

// A copy of the component's scene object (under the source's parent, at the source's world
// position and rotation, with its local scale); returns the matching component of the copy.
template <typename T>
T& Clone(const T& go) {
    return static_cast<T&>(detail::CloneComponentObject(go));
}

// ---------------------------------------------------------------------------------------------
// Temporary switches
// ---------------------------------------------------------------------------------------------

// Deactivates the object now; disposing the result activates it (whatever it was before).
UndoableAction TemporaryDeactivate(engine::SceneObject& go);
UndoableAction TemporaryDeactivate(engine::Component& component);
// Activates the object now; disposing the result deactivates it.
UndoableAction TemporaryActivate(engine::SceneObject& go);
UndoableAction TemporaryActivate(engine::Component& component);

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

// True when the reference was set and the engine has since destroyed the object.
template <typename T>
bool IsDestroyed(const engine::Ref<T>& ref) { return ref.IsDestroyed(); }

// Whether the object has a component of type T.
template <typename T>
bool HasComponent(const engine::SceneObject& go) { return go.GetComponent<T>() != nullptr; }

// Whether the object or one of its active descendants has a component of type T.
template <typename T>
bool HasComponentInChildren(const engine::SceneObject& go) { return go.GetComponentInChildren<T>(false) != nullptr; }

// ---------------------------------------------------------------------------------------------
// Clearing
// ---------------------------------------------------------------------------------------------

// Destroys every child, last first. While playing the destruction is deferred to the end of
// the frame (the child count does not drop at once); otherwise each child goes at once, and a
// child that fails to go is deactivated instead.
void ClearChildren(engine::SceneObject& go);

// ---------------------------------------------------------------------------------------------
// Components
// ---------------------------------------------------------------------------------------------

// Every frame, sets its own world position to the target's (the rotation is not copied).
class FollowObject : public engine::Component {
public:
    engine::Ref<engine::SceneObject> target;  // the object followed; nothing happens while unset

protected:
    void Update() override;
};

// Switches `objects` on when a trigger contact with a collider tagged activatorTag begins, and
// off when it ends if deactivateOnExit. The 2-D trigger dispatch calls the two notices below.
class ObjectActivator : public engine::Component {
public:
    std::string activatorTag;                           // tag of the colliders that switch
    bool deactivateOnExit = false;                      // switch off again when the contact ends
    std::vector<engine::Ref<engine::SceneObject>> objects;  // the objects switched, in order

    // A trigger contact with `other`'s collider began / ended.
    void OnTriggerEnter2D(const engine::SceneObject& other);
    void OnTriggerExit2D(const engine::SceneObject& other);
};

// Registers FollowObject and ObjectActivator with the component registry (once per process).
void RegisterSceneHelperComponents();

} // namespace Zantic::Zanlib

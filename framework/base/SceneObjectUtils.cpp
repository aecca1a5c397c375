// SceneObjectUtils.cpp
#include "framework/base/SceneObjectUtils.h"

#include "framework/base/ContractMarkers.h"

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Zantic::Zanlib {

// --- Copies ---

engine::Component& detail::CloneComponentObject(const engine::Component& source) {
    const engine::SceneObject& original = source.Owner();
    size_t index = 0;
    // The component is found by address, not by type, so an object with two components of the same
    // type still yields the right index.
    const auto& comps = original.Components();
    while (index < comps.size() && comps[index].get() != &source) ++index;

    const engine::Transform& t = original.GetTransform();
    engine::SceneObject& copy = engine::Instantiate(original, t.Position(), t.Rotation(), original.Parent());
    // Instantiate receives only position, rotation and parent, so the local scale is set
    // separately.
    copy.GetTransform().SetLocalScale(t.LocalScale());

    const auto& copied = copy.Components();
    // The same index in the copy is expected to hold the counterpart of the source, and Clone's
    // static_cast to T relies on that match. The check keeps the lookup below within bounds.
    if (index >= copied.size()) throw std::logic_error("Clone: the copy lacks the source component");
    return *copied[index];
}

// --- Temporary switches ---

namespace {

// Sets the flag now; the undo sets the opposite, skipping an object destroyed meanwhile.
UndoableAction Switch(engine::SceneObject& go, bool active) {
    go.SetActive(active);
    // The undo may run long after this call, so it holds a Ref rather than the plain reference,
    // which would dangle once the object is destroyed.
    engine::Ref<engine::SceneObject> ref(&go);
    return UndoableAction([ref, active] {
        if (auto* o = ref.Get()) o->SetActive(!active);
    });
}

} // namespace

UndoableAction TemporaryDeactivate(engine::SceneObject& go) { return Switch(go, false); }
// The component overloads switch the whole owning object, so its other components are affected
// too.
UndoableAction TemporaryDeactivate(engine::Component& component) { return Switch(component.Owner(), false); }
UndoableAction TemporaryActivate(engine::SceneObject& go) { return Switch(go, true); }
UndoableAction TemporaryActivate(engine::Component& component) { return Switch(component.Owner(), true); }

// --- Clearing ---

void ClearChildren(engine::SceneObject& go) {
    const bool playing = engine::Application::IsPlaying();
    // Walks a copy of the child list, because destroying a child at once can change the parent's
    // own list during the loop.
    std::vector<engine::SceneObject*> children = go.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        engine::SceneObject* child = *it;
        if (playing) {
            engine::Destroy(child);
            continue;
        }
        try {
            engine::DestroyImmediate(child);
        } catch (...) {
            // Catching here lets the loop go on to the remaining children after one failure.
            child->SetActive(false);
        }
    }
}

// --- Components ---

void FollowObject::Update() {
    ZAN_MAIN_THREAD_ONLY;
    // Get gives null for a target that is unset or already destroyed, and this object then keeps
    // its last position.
    if (auto* t = target.Get()) GetTransform().SetPosition(t->GetTransform().Position());
}

void ObjectActivator::OnTriggerEnter2D(const engine::SceneObject& other) {
    ZAN_MAIN_THREAD_ONLY;
    if (!other.CompareTag(activatorTag)) return;
    // Entries whose object is gone are skipped, so one destroyed object does not stop the others
    // from being switched.
    for (auto& o : objects)
        if (auto* obj = o.Get()) obj->SetActive(true);
}

void ObjectActivator::OnTriggerExit2D(const engine::SceneObject& other) {
    ZAN_MAIN_THREAD_ONLY;
    // The flag is read at the moment the contact ends, so changing it during a contact decides
    // whether that contact switches the objects off.
    if (!deactivateOnExit || !other.CompareTag(activatorTag)) return;
    for (auto& o : objects)
        if (auto* obj = o.Get()) obj->SetActive(false);
}

// Each type is checked by name before it is registered, so a repeated call adds nothing. The
// strings are the names under which the registry knows the types and their fields.
void RegisterSceneHelperComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    if (!registry.IsRegistered("FollowObject"))
        registry.Register<FollowObject>("FollowObject").Field("target", &FollowObject::target);
    if (!registry.IsRegistered("ObjectActivator"))
        registry.Register<ObjectActivator>("ObjectActivator")
            .Field("activatorTag", &ObjectActivator::activatorTag)
            .Field("deactivateOnExit", &ObjectActivator::deactivateOnExit)
            .Field("objects", &ObjectActivator::objects);
}

} // namespace Zantic::Zanlib

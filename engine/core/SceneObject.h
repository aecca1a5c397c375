// SceneObject.h: a node of the scene tree: name, tag, layer, active flag, transform, children
// and components. Objects are created through World (or SceneObject::Create) and owned by their
// parent or, for roots, by their scene. Destroy() is deferred to the end of the frame; hold a
// Ref<SceneObject> to notice when an object is gone. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class Scene;
class World;

// Registry entry of a C++ component type, or null (defined with the registry).
const ComponentType* FindComponentType(std::type_index type);

class SceneObject final : public Object {
public:
    ~SceneObject() override;

    // Creates an active object in the current world: under `parent`, or a root of the active scene.
    static SceneObject& Create(std::string name, SceneObject* parent = nullptr);

    // --- Identity ---
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    // Layer index in [0, 32); out-of-range values are ignored.
    int Layer() const { return layer_; }
    void SetLayer(int layer);
    // Sets the layer by its name in Layers; returns false (layer unchanged) for an unknown name.
    [[nodiscard]] bool SetLayerByName(std::string_view name);

    // --- Activity ---
    bool ActiveSelf() const { return active_; }
    // Active and every ancestor active.
    bool ActiveInHierarchy() const;
    // Changes the own flag; components below get OnEnable/OnDisable (and a first Awake).
    void SetActive(bool active);
    // Destroy was requested or has run.
    bool IsDestroying() const { return destroyRequested_ || destroyed_; }

    // Changes whenever any object of any world gains or loses a component, changes parent or is
    // destroyed: what is looked up through components and parents stays true while it holds.
    static uint64_t StructureVersion() { return structureVersion_; }

    // --- Hierarchy ---
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    SceneObject* Parent() const { return parent_; }
    // Moves under `parent` (null: a root of its scene). With worldPositionStays the world pose is
    // kept, else the local pose. Refuses (returns false) to parent under itself or a descendant.
    [[nodiscard]] bool SetParent(SceneObject* parent, bool worldPositionStays = true);
    size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    std::vector<SceneObject*> Children() const;
    int SiblingIndex() const;
    SceneObject& Root();
    bool IsChildOf(const SceneObject& ancestor) const;
    // Descendant by relative path "a/b/c" (inactive included), or null.
    SceneObject* FindChild(std::string_view path) const;
    // Path from the scene root: "Root/a/b".
    std::string Path() const;
    // The scene that owns this object's root.
    Scene* GetScene() const;
    World& GetWorld() const { return *world_; }

    // --- Components ---
    // Creates and attaches a T; Awake/OnEnable run at once unless the world is building a batch.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        AttachComponent(std::move(c), FindComponentType(typeid(T)), ScriptOrderOf<T>());
        return ref;
    }
    // Attaches an already made component of the registered `type` (may be null) that runs at
    // `scriptOrder`; the loader uses this with the registry's factory and order.
    Component& AttachComponent(std::unique_ptr<Component> component, const ComponentType* type, int scriptOrder);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // First component that is a T (or derives from it), or null. Destroyed ones are skipped.
    template <typename T> T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth-first from this object; inactive objects only with includeInactive.
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    // This object, then its ancestors.
    template <typename T> T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

private:
    friend class World;
    friend class Scene;

    SceneObject(World& world, std::string name);
    template <typename T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        auto mine = GetComponents<T>();
        out.insert(out.end(), mine.begin(), mine.end());
        for (auto& ch : children_) ch->CollectInChildren(out, includeInactive);
    }

    static inline uint64_t structureVersion_ = 0;            // see StructureVersion
    World* world_;                                           // the world that made it
    std::string name_;                                       // not unique
    std::string tag_ = "Untagged";                           // free text, compared exactly
    int layer_ = 0;                                          // index into Layers
    bool active_ = true;                                     // own flag
    bool destroyRequested_ = false;                          // deferred destroy queued
    bool destroyed_ = false;                                 // destruction has run
    Transform transform_;                                    // local pose
    SceneObject* parent_ = nullptr;                          // null for roots
    Scene* scene_ = nullptr;                                 // set on roots only
    std::vector<std::unique_ptr<SceneObject>> children_;     // owned, in sibling order
    std::vector<std::unique_ptr<Component>> components_;     // owned, in attach order
};

template <typename T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }

} // namespace engine

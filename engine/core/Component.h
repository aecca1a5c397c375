// Component.h: behaviour attached to a SceneObject, driven through the life-cycle steps.
//
// Order of calls for one component:
//   Awake      once, when its object is first active in the hierarchy (for a loaded scene or
//              template: after the whole tree exists and its references are resolved)
//   OnEnable   each time it becomes enabled and active in the hierarchy (right after Awake)
//   Start      once, at the start phase of the frame before its first Update
//   Update, LateUpdate, OnPreRender, OnPostRender, OnEndOfFrame   every frame while enabled
//   OnDisable  each time it stops being enabled and active (also before OnDestroy)
//   OnDestroy  once, if it was awoken
// Within one step, components run by the script order of their type (lower first), then by
// creation order. OnApplicationFocus/Pause/Quit reach every awoken, live component.
#pragma once

#include "engine/core/Object.h"

#include <concepts>
#include <string>

namespace engine {

class SceneObject;
class Transform;
struct ComponentType;

// Script orders with a meaning of their own; types that declare none use Default.
namespace ScriptOrder {
inline constexpr int First = -1'000'000;  // frame-start components: before every other step
inline constexpr int Default = 0;
inline constexpr int Last = 1'000'000;    // frame-end components: after every other step
} // namespace ScriptOrder

// A component type's script order, declared on the type as `static constexpr int kScriptOrder`
// (an inherited one counts), else ScriptOrder::Default. The registry and AddComponent both read
// it, so a type runs in its order whether it is added in code or loaded from a file, registered
// or not.
template <typename T> constexpr int ScriptOrderOf() {
    if constexpr (requires {
                      { T::kScriptOrder } -> std::convertible_to<int>;
                  })
        return T::kScriptOrder;
    else
        return ScriptOrder::Default;
}

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    // The object this component is attached to.
    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;

    // The component's own enabled flag.
    bool Enabled() const { return enabled_; }
    // Changes the flag; OnEnable/OnDisable follow when the object is active.
    void SetEnabled(bool enabled);
    // Enabled, awoken, not destroyed and its object active in the hierarchy.
    bool IsActiveAndEnabled() const { return live_; }

    // Script order of the type (ScriptOrderOf).
    int GetScriptOrder() const { return order_; }
    // Registration of the type, or null when it was never registered.
    const ComponentType* Type() const { return type_; }
    // The registered type name, or "" for an unregistered type.
    std::string TypeName() const;
    bool IsAwake() const { return awoken_; }
    bool IsStarted() const { return started_; }
    // Destroy was requested or has run.
    bool IsDestroying() const { return destroyRequested_ || destroyed_; }

    // Shortcuts to the owner's lookups (defined in SceneObject.h).
    template <typename T> T* GetComponent() const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnPreRender() {}
    virtual void OnPostRender() {}
    virtual void OnEndOfFrame() {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

private:
    friend class World;
    friend class SceneObject;

    SceneObject* owner_ = nullptr;       // set on attach, never null afterwards
    const ComponentType* type_ = nullptr;// registry entry, if registered
    int order_ = 0;                      // script order of the type
    uint64_t seq_ = 0;                   // creation sequence: ties in script order
    bool enabled_ = true;                // own flag
    bool parked_ = false;                // built inside a batch, not yet handed to the life cycle
    bool awoken_ = false;                // Awake has run
    bool live_ = false;                  // OnEnable has run without a matching OnDisable
    bool started_ = false;               // Start has run
    bool startQueued_ = false;           // waiting in the start queue
    bool destroyRequested_ = false;      // deferred destroy queued
    bool destroyed_ = false;             // destruction has run
};

} // namespace engine

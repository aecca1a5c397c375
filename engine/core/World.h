// World.h: the set of loaded scenes and the life cycle of every object in them.
// One World is current at a time (the Engine installs its own; without one a process default
// serves). It creates and destroys objects, finds them, keeps objects across single loads and
// runs each frame step over all live components in script order.
//
// Batches: between BeginBatch and EndBatch components are created without Awake; EndBatch
// awakens them all in script order. Loading a scene or template is one batch, so every creation
// step of the tree runs after the whole tree exists and before any Start.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;
class SceneObject;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The current world; a process default when none is installed.
    static World& Current();
    // Installs a world as current (null: back to the process default).
    static void SetCurrent(World* world);

    // --- Scenes ---
    // The scene new root objects go to (made on demand as "Untitled").
    Scene& ActiveScene();
    void SetActiveScene(Scene& scene);
    // A new, empty, loaded scene (not made active).
    Scene& CreateScene(std::string name, std::string path = {});
    // Destroys every object of the scene (OnDisable/OnDestroy run) and drops it.
    void UnloadScene(Scene& scene);
    // Unloads every scene except the kept one.
    void UnloadAllScenes();
    // The scene holding objects kept across loads.
    Scene& KeptScene();
    // Loaded scenes in load order, the kept scene last (only when it has objects).
    std::vector<Scene*> LoadedScenes() const;
    Scene* FindScene(std::string_view name) const;

    // --- Objects ---
    // A new active object under `parent`, else a root of `scene` (null: the active scene).
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr, Scene* scene = nullptr);
    // Deferred to the end of the frame; repeating it, or destroying a child of a destroyed
    // object, does nothing more.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // Destroys now: OnDisable and OnDestroy run before this returns.
    void DestroyImmediate(SceneObject* object);
    void DestroyImmediate(Component* component);
    // Moves the object's root (with its tree) into the kept scene.
    void DontDestroyOnLoad(SceneObject* object);

    // First active object with this name; a name with '/' is a path (see FindByPath).
    SceneObject* Find(std::string_view nameOrPath) const;
    // Object at "Root/a/b" in any loaded scene (a leading '/' is allowed); inactive included.
    SceneObject* FindByPath(std::string_view path) const;
    std::vector<SceneObject*> FindWithTag(std::string_view tag) const;
    // Components of type T (or derived) in creation order; on inactive objects only if asked.
    template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : all_)
            if (Visible(*c, includeInactive))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    template <typename T> T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : all_)
            if (Visible(*c, includeInactive))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    // Every object of every loaded scene, depth first.
    void ForEachObject(const std::function<void(SceneObject&)>& fn) const;
    // Live (not yet destroyed) components.
    size_t ComponentCount() const { return all_.size(); }

    // --- Batches ---
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();
    bool InBatch() const { return batchDepth_ > 0; }

    // --- Frame steps (the Engine calls these in order) ---
    void RunStarts();
    void RunUpdate();
    void RunLateUpdate();
    void RunPreRender();
    void RunPostRender();
    void RunEndOfFrame();      // OnEndOfFrame, then the deferred destroys
    void FlushDestroys();
    void NotifyFocus(bool focused);
    void NotifyPause(bool paused);
    void NotifyQuit();

    // --- For SceneObject and Component ---
    void Attach(Component& component);
    void Refresh(Component& component);
    void RefreshTree(SceneObject& object);

private:
    struct PendingDestroy {
        Ref<SceneObject> object;     // set for an object destroy
        Ref<Component> component;    // set for a component destroy
    };
    using Step = void (Component::*)();
    using FlagStep = void (Component::*)(bool);
    // Runs a life-cycle call with the graveyard held, so nothing is freed under a running caller.
    // A throwing component is reported and the step goes on.
    void Call(Component& c, Step step);
    void Call(Component& c, FlagStep step, bool flag);
    // Runs a step on every started, live component, in script order.
    void ForEachLive(Step step);
    void ForEachLive(FlagStep step, bool flag);
    static bool Visible(const Component& c, bool includeInactive);
    void QueueStart(Component& c);
    void Forget(Component& c);
    void KillTree(SceneObject& root);
    void Bury(std::unique_ptr<SceneObject> object);
    void Bury(std::unique_ptr<Component> component);
    void FreeGraveyard();
    std::unique_ptr<SceneObject> Detach(SceneObject& object);

    std::vector<std::unique_ptr<Scene>> scenes_;              // loaded scenes in load order
    std::unique_ptr<Scene> kept_;                             // objects kept across loads
    Scene* active_ = nullptr;                                 // where new roots go
    int nextSceneHandle_ = 0;                                 // scene handles
    std::vector<Component*> all_;                             // live components, by (order, seq)
    std::vector<Component*> parked_;                          // built in the open batch
    std::vector<Component*> startQueue_;                      // enabled, not yet started
    std::vector<PendingDestroy> destroyQueue_;                // deferred destroys, in request order
    std::vector<std::unique_ptr<SceneObject>> graveObjects_;  // destroyed, freed when safe
    std::vector<std::unique_ptr<Component>> graveComponents_; // destroyed, freed when safe
    std::vector<std::unique_ptr<Scene>> graveScenes_;         // unloaded, freed when safe
    int batchDepth_ = 0;                                      // open BeginBatch calls
    int callDepth_ = 0;                                       // life-cycle calls on the stack
    uint64_t nextSeq_ = 0;                                    // component creation order
};

// --- Shortcuts on the current world ---
inline void Destroy(SceneObject* object) { World::Current().Destroy(object); }
inline void Destroy(Component* component) { World::Current().Destroy(component); }
inline void DestroyImmediate(SceneObject* object) { World::Current().DestroyImmediate(object); }
inline void DestroyImmediate(Component* component) { World::Current().DestroyImmediate(component); }
inline void DontDestroyOnLoad(SceneObject* object) { World::Current().DontDestroyOnLoad(object); }
template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return World::Current().FindObjectsOfType<T>(includeInactive);
}
template <typename T> T* FindObjectOfType(bool includeInactive = false) {
    return World::Current().FindObjectOfType<T>(includeInactive);
}

} // namespace engine

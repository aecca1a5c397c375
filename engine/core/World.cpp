// World.cpp: scenes, object creation, destruction and look-ups.
#include "engine/core/World.h"

#include "engine/async/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace engine {

namespace {
World* gCurrent = nullptr;
World& DefaultWorld() {
    static World w;
    return w;
}
} // namespace

// The kept scene lives outside scenes_, so UnloadAllScenes does not reach it and the destructor
// empties it separately.
World::World() : kept_(std::make_unique<Scene>("DontDestroyOnLoad", "", -1)) {}

World::~World() {
    // Tear everything down with callbacks while the world is still whole.
    UnloadAllScenes();
    while (!kept_->roots_.empty()) DestroyImmediate(kept_->roots_.back().get());
    FreeGraveyard();
    // Another world may have become current since; its pointer must stay.
    if (gCurrent == this) gCurrent = nullptr;
}

World& World::Current() { return gCurrent ? *gCurrent : DefaultWorld(); }
void World::SetCurrent(World* world) { gCurrent = world; }

// ---- Scenes ----

Scene& World::ActiveScene() {
    // Created on demand, so merely asking for the active scene can add one, also after the last
    // scene was unloaded.
    if (!active_) active_ = &CreateScene("Untitled");
    return *active_;
}

void World::SetActiveScene(Scene& scene) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (&scene != kept_.get()) active_ = &scene;
}

Scene& World::CreateScene(std::string name, std::string path) {
    ENGINE_ASSERT_MAIN_THREAD();
    scenes_.push_back(std::make_unique<Scene>(std::move(name), std::move(path), nextSceneHandle_++));
    return *scenes_.back();
}

void World::UnloadScene(Scene& scene) {
    ENGINE_ASSERT_MAIN_THREAD();
    // The kept scene cannot be unloaded, and a scene that is already unloaded is left alone.
    if (&scene == kept_.get() || !scene.loaded_) return;
    while (!scene.roots_.empty()) DestroyImmediate(scene.roots_.back().get());
    // From here on CreateObject no longer accepts this scene and uses the active one instead.
    scene.loaded_ = false;
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
    if (it == scenes_.end()) return;
    std::unique_ptr<Scene> dead = std::move(*it);
    scenes_.erase(it);
    // Runs after the erase, so front() is a surviving scene.
    if (active_ == &scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
    // The scene is parked, not freed, because code further up the call stack may still hold a
    // reference to it.
    graveScenes_.push_back(std::move(dead));
    if (callDepth_ == 0) FreeGraveyard();
}

// Loops until the list is empty, so scenes created by callbacks during the unloading go too.
void World::UnloadAllScenes() {
    while (!scenes_.empty()) UnloadScene(*scenes_.back());
}

Scene& World::KeptScene() { return *kept_; }

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) out.push_back(s.get());
    // Listed last and only when it holds objects, so look-ups search the ordinary scenes first.
    if (!kept_->roots_.empty()) out.push_back(kept_.get());
    return out;
}

Scene* World::FindScene(std::string_view name) const {
    for (auto& s : scenes_)
        if (s->Name() == name) return s.get();
    return kept_->Name() == name ? kept_.get() : nullptr;
}

// ---- Creation ----

SceneObject& World::CreateObject(std::string name, SceneObject* parent, Scene* sceneForRoot) {
    ENGINE_ASSERT_MAIN_THREAD();
    std::unique_ptr<SceneObject> obj(new SceneObject(*this, std::move(name)));
    SceneObject& ref = *obj;
    // A destroyed parent counts as none, and the new object becomes a root.
    if (parent && !parent->destroyed_) {
        ref.parent_ = parent;
        parent->children_.push_back(std::move(obj));
    } else {
        Scene& scene = sceneForRoot && sceneForRoot->loaded_ ? *sceneForRoot : ActiveScene();
        // Detach reaches the owning list through scene_ when parent_ is null, so a root must have
        // it set.
        ref.scene_ = &scene;
        scene.roots_.push_back(std::move(obj));
    }
    return ref;
}

void World::DontDestroyOnLoad(SceneObject* object) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!object || object->destroyed_) return;
    // The whole tree moves, even when the caller passes a child deep inside it.
    SceneObject& root = object->Root();
    if (root.scene_ == kept_.get()) return;
    std::unique_ptr<SceneObject> owned = Detach(root);
    // Must follow Detach, which clears scene_.
    root.scene_ = kept_.get();
    kept_->roots_.push_back(std::move(owned));
}

// ---- Destruction ----

void World::Destroy(SceneObject* object) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!object || object->destroyed_ || object->destroyRequested_) return;
    // Makes further requests no-ops, so an object is queued once.
    object->destroyRequested_ = true;
    destroyQueue_.push_back({Ref<SceneObject>(object), {}});
}

void World::Destroy(Component* component) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!component || component->destroyed_ || component->destroyRequested_) return;
    component->destroyRequested_ = true;
    destroyQueue_.push_back({{}, Ref<Component>(component)});
}

void World::FlushDestroys() {
    // Destroys requested by OnDestroy run in the same flush.
    while (!destroyQueue_.empty()) {
        // The batch is taken out first, so requests made by callbacks land in a fresh queue
        // instead of growing the one being iterated. If A and B are queued and A's OnDestroy
        // requests C, this round handles A and B and the next one C.
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& p : queue) {
            // Each entry fills one of its two references. One whose target died earlier in the
            // flush resolves to null and is skipped.
            if (auto* o = p.object.Get()) DestroyImmediate(o);
            else if (auto* c = p.component.Get()) DestroyImmediate(c);
        }
    }
    if (callDepth_ == 0) FreeGraveyard();
}

void World::DestroyImmediate(Component* component) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!component || component->destroyed_) return;
    Component& c = *component;
    // Set before the callbacks, so a nested destroy of the same component returns at once.
    c.destroyed_ = true;
    ++SceneObject::structureVersion_;
    if (c.live_) {
        c.live_ = false;
        Call(c, &Component::OnDisable);
    }
    // A component that never awoke gets no OnDestroy.
    if (c.awoken_) Call(c, &Component::OnDestroy);
    Forget(c);
    auto& list = c.owner_->components_;
    // Looked up only after the callbacks, since they may have changed the list and moved its
    // entries.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        std::unique_ptr<Component> dead = std::move(*it);
        list.erase(it);
        Bury(std::move(dead));
    }
}

void World::DestroyImmediate(SceneObject* object) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!object || object->destroyed_) return;
    KillTree(*object);
    // Detached after KillTree, so callbacks can still follow the object's parent or scene link.
    std::unique_ptr<SceneObject> owned = Detach(*object);
    if (owned) Bury(std::move(owned));
}

void World::KillTree(SceneObject& root) {
    ++SceneObject::structureVersion_;
    // Mark first so destroys requested from the callbacks below are no-ops.
    std::vector<SceneObject*> tree;
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed_) continue;
        o->destroyed_ = true;
        tree.push_back(o);
        // Pushed in reverse so that children pop in list order: a root R with children A and B is
        // visited as R, A, A's subtree, then B.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    // Collected before any callback runs, so components added meanwhile cannot invalidate the
    // loops below.
    std::vector<Component*> comps;
    for (SceneObject* o : tree)
        for (auto& c : o->components_)
            if (!c->destroyed_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (c->live_) {
            c->live_ = false;
            Call(*c, &Component::OnDisable);
        }
    }
    // A separate pass, so the OnDisable calls above are finished across the whole tree before this
    // loop sends the first OnDestroy.
    for (Component* c : comps) {
        c->destroyed_ = true;
        if (c->awoken_) Call(*c, &Component::OnDestroy);
    }
    // Anything the callbacks attached to the dying tree dies with it, silently.
    stack = {&root};
    // Walks the tree afresh without testing destroyed_, because the first walk has already set it.
    // Tokens are marked dead only here, after the callbacks.
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->destroyed_ = true;
        o->Token()->alive = false;
        for (auto& c : o->components_) {
            c->destroyed_ = true;
            Forget(*c);
        }
        for (auto& ch : o->children_) stack.push_back(ch.get());
    }
}

std::unique_ptr<SceneObject> World::Detach(SceneObject& object) {
    auto& list = object.parent_ ? object.parent_->children_ : object.scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &object; });
    // Null means the object was no longer in its list, so the caller has nothing to bury.
    if (it == list.end()) return nullptr;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    list.erase(it);
    object.parent_ = nullptr;
    object.scene_ = nullptr;
    return owned;
}

void World::Forget(Component& c) {
    c.Token()->alive = false;
    // These lists hold raw pointers, so a component left in one would dangle once it is freed.
    auto drop = [&](std::vector<Component*>& v) { v.erase(std::remove(v.begin(), v.end(), &c), v.end()); };
    drop(all_);
    drop(startQueue_);
    drop(parked_);
}

void World::Bury(std::unique_ptr<SceneObject> object) {
    graveObjects_.push_back(std::move(object));
    // While callDepth_ is above 0 the object stays in memory, so a callback can destroy its own
    // object and still return into it.
    if (callDepth_ == 0) FreeGraveyard();
}

void World::Bury(std::unique_ptr<Component> component) {
    graveComponents_.push_back(std::move(component));
    if (callDepth_ == 0) FreeGraveyard();
}

void World::FreeGraveyard() {
    // Destructors of user components may not call back into the world's lists.
    auto objects = std::move(graveObjects_);
    // Held in locals, so anything buried by a destructor goes into the member lists and not into
    // the ones being freed. Locals die in reverse order: scenes, then components, then objects.
    auto components = std::move(graveComponents_);
    auto scenes = std::move(graveScenes_);
    graveObjects_.clear();
    graveComponents_.clear();
    graveScenes_.clear();
}

// ---- Look-ups ----

void World::ForEachObject(const std::function<void(SceneObject&)>& fn) const {
    // Holds raw pointers, so fn must not cause objects still waiting here to be freed.
    std::vector<SceneObject*> stack;
    for (Scene* s : LoadedScenes()) {
        for (auto it = s->roots_.rbegin(); it != s->roots_.rend(); ++it) stack.push_back(it->get());
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            if (o->destroyed_) continue;
            fn(*o);
            // Read after fn, so children that fn adds to this object are visited too.
            for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
        }
    }
}

SceneObject* World::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        SceneObject* o = FindByPath(nameOrPath);
        // Only the first path match is tested; if it is inactive the result is null. The name
        // search below passes over inactive objects and goes on.
        return o && o->ActiveInHierarchy() ? o : nullptr;
    }
    SceneObject* found = nullptr;
    ForEachObject([&](SceneObject& o) {
        // ForEachObject cannot stop early, so the check on found keeps the first match.
        if (!found && o.Name() == nameOrPath && o.ActiveInHierarchy()) found = &o;
    });
    return found;
}

SceneObject* World::FindByPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // "/Ship/Hull/Gun" has lost its leading slash here and splits into root "Ship" and rest
    // "Hull/Gun".
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (rootName.empty()) return nullptr;
    for (Scene* s : LoadedScenes())
        for (auto& r : s->roots_) {
            if (r->destroyed_ || r->Name() != rootName) continue;
            // A root with the right name but without the rest of the path does not end the search;
            // later roots of the same name are tried.
            if (SceneObject* o = r->FindChild(rest)) return o;
        }
    return nullptr;
}

std::vector<SceneObject*> World::FindWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    ForEachObject([&](SceneObject& o) {
        if (o.CompareTag(tag) && o.ActiveInHierarchy()) out.push_back(&o);
    });
    return out;
}

} // namespace engine

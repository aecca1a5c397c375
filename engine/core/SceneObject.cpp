/*
 * Keeps the object tree linked and tells the world when it changes. Ownership sits in one list at
 * a time, the parent's children_ or the scene's roots_, while parent_ and scene_ point back up.
 * Only roots store a scene, so other objects find theirs by climbing. Changes to activity, parent
 * or components end with a call into World, made once the new state is complete.
 */
#include "engine/core/SceneObject.h"

#include "engine/async/Assert.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string name, SceneObject* parent) {
    ENGINE_ASSERT_MAIN_THREAD();
    return World::Current().CreateObject(std::move(name), parent);
}

// ---- Identity and activity ----

void SceneObject::SetLayer(int layer) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (layer >= 0 && layer < Layers::kCount) layer_ = layer;
}

bool SceneObject::SetLayerByName(std::string_view name) {
    ENGINE_ASSERT_MAIN_THREAD();
    int layer = Layers::NameToLayer(name);
    if (layer < 0) return false;
    layer_ = layer;
    return true;
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    ENGINE_ASSERT_MAIN_THREAD();
    // A destroyed object keeps its flag, and an unchanged flag causes no refresh.
    if (active_ == active || destroyed_) return;
    active_ = active;
    // The whole subtree is refreshed because each descendant's ActiveInHierarchy depends on this
    // flag.
    world_->RefreshTree(*this);
}

// ---- Hierarchy ----

bool SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Already in place counts as success; sibling order stays as it is.
    if (parent == parent_) return true;
    if (destroyed_ || (parent && (parent == this || parent->IsChildOf(*this) || parent->destroyed_))) return false;
    // Pose and scene are read before unlinking, since both are found through the current parent
    // chain.
    Vec3 pos = transform_.Position();
    Quat rot = transform_.Rotation();
    Vec3 scale = transform_.LossyScale();
    Scene* scene = GetScene();

    // Take ownership out of the old place.
    std::unique_ptr<SceneObject> self;
    auto& from = parent_ ? parent_->children_ : scene->roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    // Ownership moves into self first; erasing a slot that still owned the object would destroy it
    // in the middle of the move.
    self = std::move(*it);
    from.erase(it);
    ++structureVersion_;

    if (parent) {
        parent_ = parent;
        scene_ = nullptr;
        parent->children_.push_back(std::move(self));
    } else {
        parent_ = nullptr;
        scene_ = scene;
        scene->roots_.push_back(std::move(self));
    }
    if (worldPositionStays) {
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
        Vec3 parentScale = parent_ ? parent_->transform_.LossyScale() : Vec3::One();
        auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
        // World scale 6 under a parent scale of 2 becomes local 3; a zero parent scale gives 0.
        transform_.SetLocalScale({div(scale.x, parentScale.x), div(scale.y, parentScale.y), div(scale.z, parentScale.z)});
    }
    // Comes last, as the new ancestors may change whether this subtree is active.
    world_->RefreshTree(*this);
    return true;
}

std::vector<SceneObject*> SceneObject::Children() const {
    std::vector<SceneObject*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    return out;
}

int SceneObject::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

SceneObject& SceneObject::Root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

// Takes the first live match at each level and never goes back: with two children "a", "a/b" fails
// if only the second has "b". Empty parts are skipped, so "a//b" equals "a/b", and an empty path
// returns this object.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* o = this;
    while (!path.empty() && o) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        for (auto& c : o->children_)
            if (!c->destroyed_ && c->name_ == part) { next = c.get(); break; }
        o = next;
    }
    return const_cast<SceneObject*>(o);
}

std::string SceneObject::Path() const {
    std::string path = name_;
    for (const SceneObject* o = parent_; o; o = o->parent_) path = o->name_ + "/" + path;
    return path;
}

Scene* SceneObject::GetScene() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

// ---- Components ----

Component& SceneObject::AttachComponent(std::unique_ptr<Component> component, const ComponentType* type, int scriptOrder) {
    ENGINE_ASSERT_MAIN_THREAD();
    Component& c = *component;
    c.owner_ = this;
    c.type_ = type;
    c.order_ = scriptOrder;
    components_.push_back(std::move(component));
    ++structureVersion_;
    // Owner, type, order and storage are set before this call because outside a batch the
    // component may wake at once and use them.
    world_->Attach(c);
    return c;
}

} // namespace engine

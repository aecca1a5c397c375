/*
 * Lists and searches a scene's owned root objects, handing out raw pointers without ownership.
 */
#include "engine/core/Scene.h"

#include "engine/core/SceneObject.h"

namespace engine {

// Defined here because destroying roots_ needs the complete SceneObject type.
Scene::~Scene() = default;

std::vector<SceneObject*> Scene::RootObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

SceneObject* Scene::FindRoot(std::string_view name) const {
    for (auto& r : roots_)
        if (r->Name() == name) return r.get();
    return nullptr;
}

} // namespace engine

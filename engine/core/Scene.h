// Scene.h: a loaded scene: a name, the file it came from and its root objects.
// Scenes are made and unloaded by World (and SceneLoader); the world keeps one extra scene,
// "DontDestroyOnLoad", for objects kept across single loads.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

class Scene {
public:
    Scene(std::string name, std::string path, int handle)
        : name_(std::move(name)), path_(std::move(path)), handle_(handle) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    // The file it was loaded from, or "".
    const std::string& Path() const { return path_; }
    // Unique per world, never reused.
    int Handle() const { return handle_; }
    bool IsLoaded() const { return loaded_; }

    size_t RootCount() const { return roots_.size(); }
    std::vector<SceneObject*> RootObjects() const;
    // First root with that name (inactive included), or null.
    SceneObject* FindRoot(std::string_view name) const;

private:
    friend class World;
    friend class SceneObject;

    std::string name_;                                   // scene name
    std::string path_;                                   // source file
    int handle_;                                         // world-unique id
    bool loaded_ = true;                                 // false once unloaded
    std::vector<std::unique_ptr<SceneObject>> roots_;    // owned root objects
};

} // namespace engine

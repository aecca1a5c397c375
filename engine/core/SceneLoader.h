// SceneLoader.h: scenes and templates (prefabs) as JSON files, and cloning of live objects.
//
// A scene file:    { "name": "Level", "objects": [ <object>, ... ] }
// A template file: one <object>.
// An <object>:     { "name": "Board", "tag": "Untagged", "layer": "Default" (or an index),
//                    "active": true, "position": [x,y,z], "rotation": [x,y,z,w] (or "euler":
//                    [x,y,z] degrees), "scale": [x,y,z],
//                    "components": [ { "type": "Mirror", "enabled": true, "fields": { ... } } ],
//                    "children": [ <object>, ... ] }        every key but "name" is optional.
// References are path strings: "Board/Glass" starts at a root object of the same file (the
// template's own root included); "/Root/a" names an object already loaded in any scene. The
// first object matching each name is taken. All references are resolved after the whole tree
// is created and before any Awake. Unknown types, fields, keys and unresolved references
// throw SceneError naming the file, object, component and field; nothing of a failed load stays.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/FieldCodec.h"
#include "engine/math/Quat.h"
#include "engine/math/Vector.h"

#include <filesystem>
#include <functional>
#include <string>

namespace engine {

class Scene;
class SceneObject;

enum class LoadSceneMode {
    Single,    // unloads every other scene first (kept objects stay)
    Additive,  // adds to the loaded scenes
};

class SceneLoader {
public:
    // Loads a scene file; Single makes it the active scene. Throws SceneError.
    static Scene& LoadScene(const std::filesystem::path& file, LoadSceneMode mode = LoadSceneMode::Single);
    // The same from a parsed document; `source` names it in errors.
    static Scene& LoadSceneJson(const Json& doc, LoadSceneMode mode, const std::string& source = "scene");
    // Builds a scene in code exactly as a scene file loads: BeforeFirstSceneLoad (once per run)
    // before anything exists, then the new scene, then `build` inside one batch (its objects are
    // made with World::CreateObject into that scene; every creation step runs after the whole
    // scene exists, in script order, before any start step). Single unloads the other scenes
    // first and makes it the active one; SceneLoaded follows. A build that throws leaves nothing.
    static Scene& BuildScene(const std::string& name, const std::function<void(Scene&)>& build,
                             LoadSceneMode mode = LoadSceneMode::Single);
    // Destroys the scene's objects and drops it.
    static void UnloadScene(Scene& scene);

    // Builds a template under `parent` (null: a root of the active scene). Without
    // worldPositionStays its pose is taken as local to the parent, else as the world pose.
    static SceneObject& InstantiateTemplate(const std::filesystem::path& file, SceneObject* parent = nullptr,
                                            bool worldPositionStays = false);
    static SceneObject& InstantiateTemplateJson(const Json& object, SceneObject* parent = nullptr,
                                                bool worldPositionStays = false,
                                                const std::string& source = "template");
    // Template files are parsed once; this forgets them (after assets change).
    static void ClearTemplateCache();

    // An object tree as a template document; references inside the tree are written from its
    // root, others as "/absolute/path". Throws SceneError for an unregistered component type.
    static Json SaveObject(const SceneObject& root);
    // A scene as a scene document.
    static Json SaveScene(const Scene& scene);

    // Parses a JSON file; SceneError names the file when it is missing or malformed.
    static Json ReadJsonFile(const std::filesystem::path& file);
    // Writes a JSON file atomically (temp file, fsync, rename), indented by 2.
    static void WriteJsonFile(const std::filesystem::path& file, const Json& doc);

    // Raised after a scene's objects are awoken.
    static Event<Scene&, LoadSceneMode>& SceneLoaded();
    // Raised once per engine run, just before its first scene load or build begins.
    static Event<>& BeforeFirstSceneLoad();
    // Lets the next load raise BeforeFirstSceneLoad again (a new Engine calls this).
    static void ResetFirstLoad();
};

// A copy of `original` (its registered fields, tree and references; references into the
// copied tree point at the copy) named "<name>(Clone)". Without worldPositionStays the copy
// keeps the original's local pose under `parent`, else its world pose.
SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr, bool worldPositionStays = false);
// A copy placed at a world position and rotation.
SceneObject& Instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent = nullptr);

} // namespace engine

// MeshRenderer.h: a mesh with a material on a scene object, and the pass that draws every
// enabled one of a world through a camera.
//
// Materials stand for shaders: pieces set the named properties the game's shaders expose
// ("_BaseColor", "_EmissionColor", ...) and the tint and blend that show them here. Drawing is
// the painter's (render queue, then far to near, then sorting order); SDL has no depth buffer.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
class Renderer;
class SceneObject;
class World;
}

namespace Solvane {

class MeshRenderer : public engine::Component {
public:
    engine::Mesh mesh;          // local-space triangles
    engine::Material material;  // tint, blend and shader properties
    int sortingOrder = 0;       // within a render queue: lower first
    bool enabled = true;        // drawn only while enabled (and the object is active)
};

// Creates a child object `name` of `parent` (local pose kept at identity) carrying a renderer of
// `mesh` tinted `color` at `sortingOrder`.
MeshRenderer& AddMeshChild(engine::SceneObject& parent, const char* name, engine::Mesh mesh, int sortingOrder,
                           engine::Color color = engine::Color::White());

// Builders of the few shapes the pieces draw.
struct PieceMeshes {
    // A unit cube centred on its origin.
    static engine::Mesh Cube();
    // A five-pointed star of outer radius `r` in the xy plane.
    static engine::Mesh StarShape(float r);
};

// Draws every enabled mesh renderer of the world's active objects.
void RenderWorld(engine::Renderer& renderer, const engine::Camera& camera, engine::World& world);

} // namespace Solvane

// MeshRenderer.h: a mesh with a material on a scene object, a pixel-wide outline on one
// (PolylineRenderer), and the pass that draws every enabled one of a world through a camera.
//
// Pieces set the named properties their shaders read ("_BaseColor", "_EmissionColor", ...)
// and a tint that stands for them where there are no shaders (the software renderer). Drawing
// is the painter's (render queue, then sorting order, then far to near); there is no depth
// buffer. Render queues below `kSceneQueue` are the background: the lens camera draws only those.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <limits>
#include <vector>

namespace engine {
class Renderer;
class SceneObject;
class World;
}

namespace Solvane {

// Render queues of the level view: the background first, then the lens over it, then the pieces.
inline constexpr int kBackgroundQueue = -100;  // background plane and grid
inline constexpr int kLensQueue = -50;         // the black hole's lens
inline constexpr int kSceneQueue = -40;        // from here on: the pieces, beams and effects

class MeshRenderer : public engine::Component {
public:
    engine::Mesh mesh;          // local-space triangles
    engine::Material material;  // tint, blend and shader properties
    int sortingOrder = 0;       // within a render queue: lower first
    bool enabled = true;        // drawn only while enabled (and the object is active)
};

// An outline drawn `widthPixels` wide on screen whatever the piece's scale (times the pass's
// line scale), with mitred joins.
class PolylineRenderer : public engine::Component {
public:
    std::vector<engine::Vec3> points;  // local space
    bool closed = true;                // joins the last point to the first
    float widthPixels = 2;             // at the design resolution (540 x 960)
    engine::Material material;         // tint, blend and queue
    int sortingOrder = 0;              // within a render queue: lower first
    bool enabled = true;               // drawn only while enabled (and the object is active)
};

// What one drawing pass of a world takes.
struct RenderPass {
    int minQueue = std::numeric_limits<int>::min();  // render queues drawn: minQueue..maxQueue
    int maxQueue = std::numeric_limits<int>::max();
    float lineScale = 1;  // screen pixels per design pixel (outline widths)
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

// Draws every enabled mesh and polyline renderer of the world's active objects whose render
// queue is in the pass's range.
void RenderWorld(engine::Renderer& renderer, const engine::Camera& camera, engine::World& world,
                 const RenderPass& pass = {});

} // namespace Solvane

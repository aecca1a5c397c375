// BeamHelpers.h: two small users of the beam's stretched box: `ConnectPointsWithCubeMesh` joins
// points to a centre point with boxes every frame, and `CameraLines` is a debug drawer of
// segments as screen-wide lines after the scene (the game never fills it).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/board/Lines2.h"

#include <vector>

namespace engine {
struct Camera;
class Renderer;
class SceneObject;
class World;
}

namespace Solvane {

class ConnectPointsWithCubeMesh : public engine::Component {
public:
    engine::Material lineMat;                            // the boxes' material
    float radius = 0.05f;                                // box cross-section
    engine::Ref<engine::SceneObject> mainPoint;          // the centre
    std::vector<engine::Ref<engine::SceneObject>> points; // joined to the centre
    engine::Mesh cubeMesh;                               // the box (a unit cube when empty)

    // The ring objects made at start, one per point ("Connecting ring #i").
    const std::vector<engine::SceneObject*>& Rings() const { return rings_; }

protected:
    void Start() override;
    void Update() override;

private:
    std::vector<engine::SceneObject*> rings_;
};

class CameraLines : public engine::Component {
public:
    engine::Material lineMat;     // the lines' material (tinted by each segment's colour)
    std::vector<LineObj> Lines;   // drawn once by the next frame, then emptied

    // Draws the lines of every CameraLines of the world on the level plane, one pixel wide, and
    // empties their lists (after the scene).
    static void DrawAll(engine::Renderer& renderer, const engine::Camera& camera, engine::World& world);
};

} // namespace Solvane

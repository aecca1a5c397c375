// BeamHelpers.cpp: boxes from a centre point, and the debug lines.
#include "game/look/BeamHelpers.h"

#include "game/look/Lines2Renderer.h"
#include "game/look/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Affine.h"
#include "engine/render/Renderer.h"

#include <string>

namespace Solvane {

// The ring list is built once here, in the order of `points`, and that shared index is how
// `Update` pairs them. A point added later gets no ring.
void ConnectPointsWithCubeMesh::Start() {
    if (cubeMesh.vertices.empty()) cubeMesh = PieceMeshes::Cube();
    for (size_t i = 0; i < points.size(); ++i) {
        engine::SceneObject& ring = engine::SceneObject::Create("Connecting ring #" + std::to_string(i), &Owner());
        (void)ring.SetParent(&Owner(), false);
        // Like a beam's display object: the box is a child one unit up, as thick as `radius`.
        MeshRenderer& box = AddMeshChild(ring, "Box", cubeMesh, 0);
        // The ring itself is what `Update` moves and stretches, so the thickness and offset sit on
        // the child box, where they survive each repositioning.
        box.material = lineMat;
        box.Owner().GetTransform().SetLocalPosition({0, 1, 0});
        box.Owner().GetTransform().SetLocalScale({radius, 1, radius});
        rings_.push_back(&ring);
    }
}

// The loop stops at the shorter list, so `points` may grow or shrink after start. When the centre
// or a point is gone, its ring is skipped and stays at its last pose.
void ConnectPointsWithCubeMesh::Update() {
    const engine::SceneObject* centre = mainPoint.Get();
    for (size_t i = 0; i < rings_.size() && i < points.size(); ++i) {
        const engine::SceneObject* p = points[i].Get();
        if (!centre || !p) continue;
        Lines2Renderer::PositionSegmentObject(*rings_[i], centre->GetTransform().Position(), p->GetTransform().Position());
    }
}

void CameraLines::DrawAll(engine::Renderer& renderer, const engine::Camera& camera, engine::World& world) {
    for (CameraLines* cl : world.FindObjectsOfType<CameraLines>()) {
        if (!cl->Owner().ActiveInHierarchy()) continue;
        for (const LineObj& line : cl->Lines) {
            // A copy, so one segment's tint doesn't carry over to the next; a segment without a
            // colour takes the material's own.
            engine::Material m = cl->lineMat;
            m.color = line.color.value_or(m.color);
            renderer.DrawPolyline({{line.from.x, line.from.y, 0}, {line.to.x, line.to.y, 0}}, false,
                                  engine::Affine::Identity(), 1, m, camera);
        }
        cl->Lines = {};
    }
}

} // namespace Solvane

/*
 * Makes the mesh children and basic shapes that pieces are drawn with, and draws a world through a
 * camera. RenderWorld collects mesh renderers, then outlines, then particles into one draw list
 * and renders it once at the end, so the list can order them together. The pass's queue range
 * decides what is taken, which lets the background and the pieces be drawn separately.
 */
#include "game/look/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/ParticleMesh.h"
#include "engine/render/Placement.h"
#include "engine/render/Renderer.h"

#include <cmath>

namespace Solvane {

MeshRenderer& AddMeshChild(engine::SceneObject& parent, const char* name, engine::Mesh mesh, int sortingOrder,
                           engine::Color color) {
    // The returned renderer sits on this new child, so a caller that moves or scales its owner
    // changes the drawn part and not the piece.
    engine::SceneObject& o = engine::SceneObject::Create(name, &parent);
    (void)o.SetParent(&parent, false);  // a new child: never refused
    auto& mr = o.AddComponent<MeshRenderer>();
    mr.mesh = std::move(mesh);
    mr.material.color = color;
    mr.sortingOrder = sortingOrder;
    return mr;
}

engine::Mesh PieceMeshes::Cube() {
    engine::Mesh m;
    const float h = 0.5f;
    // Each face: four corners, two triangles.
    const engine::Vec3 faces[6][4] = {
        {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}},  // front (toward the camera)
        {{-h, -h, h}, {-h, h, h}, {h, h, h}, {h, -h, h}},      // back
        {{-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-h, -h, h}},  // left
        {{h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}},      // right
        {{-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}},      // top
        {{-h, -h, -h}, {-h, -h, h}, {h, -h, h}, {h, -h, -h}},  // bottom
    };
    // Faces share no corners, which gives 24 vertices and 36 indices. Texture coordinates come
    // from x and y alone: front and back span 0 to 1, while the left face has u = 0 throughout.
    for (const auto& f : faces) {
        // Read before the face's corners are added, so it is the index of the first one: the
        // second face starts at 4 and gets 4, 5, 6, 4, 6, 7.
        auto base = static_cast<uint32_t>(m.vertices.size());
        for (const auto& p : f) m.vertices.push_back({p, engine::Color::White(), {p.x + h, p.y + h}});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
    }
    return m;
}

// A fan around a centre vertex. `r` must not be zero, because the texture coordinates divide by
// it.
engine::Mesh PieceMeshes::StarShape(float r) {
    engine::Mesh m;
    m.vertices.push_back({{0, 0, 0}, engine::Color::White(), {0.5f, 0.5f}});
    for (int i = 0; i < 10; ++i) {
        // Starts at 90 degrees and steps by 36, so the even points are the tips and the first one
        // points straight up, with texture coordinates (0.5, 1).
        float a = 3.14159265f / 2 + i * 3.14159265f / 5;
        float rr = i % 2 == 0 ? r : r * 0.45f;
        engine::Vec3 p{rr * std::cos(a), rr * std::sin(a), 0};
        m.vertices.push_back({p, engine::Color::White(), {0.5f + p.x / (2 * r), 0.5f + p.y / (2 * r)}});
    }
    for (uint32_t i = 0; i < 10; ++i) {
        m.indices.push_back(0);
        m.indices.push_back(1 + i);
        // The remainder closes the shape: at i = 9 it gives 1, the first rim vertex.
        m.indices.push_back(1 + (i + 1) % 10);
    }
    return m;
}

void RenderWorld(engine::Renderer& renderer, const engine::Camera& camera, engine::World& world, const RenderPass& pass) {
    // Both ends count: a maxQueue of kSceneQueue - 1 is -41 and takes the background at -100 and
    // the lens at -50, but no pieces.
    auto inPass = [&](const engine::Material& m) { return m.renderQueue >= pass.minQueue && m.renderQueue <= pass.maxQueue; };
    engine::DrawList list;
    for (MeshRenderer* mr : world.FindObjectsOfType<MeshRenderer>()) {
        if (!mr->enabled || mr->mesh.indices.empty() || !inPass(mr->material) || !mr->Owner().ActiveInHierarchy()) continue;
        list.Add(mr->mesh, engine::PlacementOf(mr->Owner().GetTransform()), mr->material, mr->sortingOrder);
    }
    for (PolylineRenderer* pr : world.FindObjectsOfType<PolylineRenderer>()) {
        if (!pr->enabled || pr->points.size() < 2 || !inPass(pr->material) || !pr->Owner().ActiveInHierarchy()) continue;
        // A width of 2 at a line scale of 1.5 draws 3 pixels wide.
        list.AddPolyline(pr->points, pr->closed, pr->widthPixels * pass.lineScale,
                         engine::PlacementOf(pr->Owner().GetTransform()), pr->material, pr->sortingOrder);
    }
    // Every live particle of the pass in one mesh: one draw.
    engine::Mesh particles;
    // One material serves all particles, so its queue puts all of them in the pass or none. They
    // are also added without a sorting order of their own.
    const engine::Material particleMat = engine::ParticleMaterial();
    if (inPass(particleMat)) {
        for (engine::ParticleSystem* ps : world.FindObjectsOfType<engine::ParticleSystem>())
            if (ps->ParticleCount() > 0 && ps->Owner().ActiveInHierarchy()) engine::AppendParticleSprites(*ps, particles);
        if (!particles.indices.empty()) list.Add(particles, engine::Affine::Identity(), particleMat);
    }
    list.Render(renderer, camera);
}

} // namespace Solvane

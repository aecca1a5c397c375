// GeneratedMesh.h: the solid mesh of a glass piece, extruded from its outline.
//
// The outline (without its closing point) becomes a front face at z = -height/2 facing the
// camera (-z), a back face at +height/2 facing +z, and one quad per outline edge facing
// outwards. Each triangle's outward normal is cross(v2 - v1, v3 - v1); seen on screen (x right,
// y up, camera looking down +z) a face turned to the camera winds clockwise. A clockwise outline is extruded as its
// counter-clockwise mirror, so the sides still face outwards. Normals are recomputed per vertex;
// the glass shading needs no texture coordinates, so none are generated.
#pragma once

#include "engine/math/Vector.h"

#include <span>
#include <string>
#include <vector>

namespace Solvane {

// A triangle mesh: positions, index triples, per-vertex normals.
struct MeshData {
    std::vector<engine::Vec3> vertices;  // positions
    std::vector<int> triangles;          // three vertex indices per triangle
    std::vector<engine::Vec3> normals;   // one per vertex (empty until recomputed)

    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
    // Appends another mesh, shifting its indices.
    void Append(const MeshData& other);
    // Moves every vertex by `offset`.
    void Translate(engine::Vec3 offset);
    // Each vertex normal: the normalised sum of the (area-weighted) normals of its triangles.
    void RecalculateNormals();
};

// A mesh, or why none could be built.
struct [[nodiscard]] MeshResult {
    MeshData mesh;      // empty on error
    std::string error;  // empty on success

    bool Ok() const { return error.empty(); }
};

class GeneratedMesh {
public:
    // Extrudes a simple outline into a closed solid `height` thick. Neighbouring points that
    // coincide (a closing point, two arcs meeting) count once, as in the triangulation.
    static MeshResult GenerateFromPolygon(std::span<const engine::Vec2> points, float height);

    // One flat face. Not convex: the points are the vertices and the triangles come from ear
    // clipping, (v1, v2, v3) when forward, else (v3, v2, v1). Convex: a fan from the first
    // point where each triangle has three vertices of its own, indexed (2, 1, 0) from its
    // first vertex when forward, else (0, 1, 2).
    static MeshResult MakePlaneMesh(std::span<const engine::Vec3> points3, bool forward,
                                    bool in_3d_space_convex_shape);
};

} // namespace Solvane

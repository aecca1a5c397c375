// GeneratedMesh.cpp: plane meshes and extrusion.
#include "game/geometry/GeneratedMesh.h"

#include "game/geometry/GeometryUtils.h"
#include "game/geometry/Triangulation.h"

#include <algorithm>
#include <cmath>

namespace Solvane {

using engine::Vec2;
using engine::Vec3;

// ---------------------------------------------------------------------------------------------
// MeshData
// ---------------------------------------------------------------------------------------------

void MeshData::Append(const MeshData& other) {
    // Must be read before the insert. With 4 vertices already present, an incoming index of 2
    // becomes 6.
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (int i : other.triangles) triangles.push_back(base + i);
    // The old normals no longer match the vertices one for one, so they are dropped. Call
    // RecalculateNormals once after the last Append.
    normals.clear();
}

void MeshData::Translate(Vec3 offset) {
    for (Vec3& v : vertices) v += offset;
}

void MeshData::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3{});
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        // Left unnormalised on purpose: its length is twice the triangle's area, which gives the
        // area weighting, and a flat triangle adds nothing.
        const Vec3 n = engine::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) n = n.Normalized();
}

// ---------------------------------------------------------------------------------------------
// Faces
// ---------------------------------------------------------------------------------------------

MeshResult GeneratedMesh::MakePlaneMesh(std::span<const Vec3> points3, bool forward, bool in_3d_space_convex_shape) {
    MeshResult out;
    MeshData& m = out.mesh;
    if (!in_3d_space_convex_shape) {
        TriangulationResult tri = Triangulation::TriangulateConcavePolygon(points3);
        if (!tri.Ok()) return {{}, tri.error};
        // The triangles carry indices into `points3`, so every point is copied, even one the
        // triangulation merged away. Leaving it out would shift all later indices.
        m.vertices.assign(points3.begin(), points3.end());
        for (const Triangle& t : tri.triangles) {
            // The clipper returns its triples clockwise in x-y, so keeping their order makes the
            // normal point to -z and swapping the ends makes it point to +z.
            if (forward) m.triangles.insert(m.triangles.end(), {t.v1.index, t.v2.index, t.v3.index});
            else m.triangles.insert(m.triangles.end(), {t.v3.index, t.v2.index, t.v1.index});
        }
        return out;
    }
    if (points3.size() < 3) return {{}, "a convex face needs at least 3 points"};
    for (size_t k = 0; k + 2 < points3.size(); ++k) {
        const int first = static_cast<int>(m.vertices.size());
        // Own vertices per triangle keep shared corners from blending normals. A quad becomes
        // corners (0, 1, 2) and (0, 2, 3), six vertices in all.
        m.vertices.insert(m.vertices.end(), {points3[0], points3[k + 1], points3[k + 2]});
        if (forward) m.triangles.insert(m.triangles.end(), {first + 2, first + 1, first});
        else m.triangles.insert(m.triangles.end(), {first, first + 1, first + 2});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Extrusion
// ---------------------------------------------------------------------------------------------

MeshResult GeneratedMesh::GenerateFromPolygon(std::span<const Vec2> points, float height) {
    if (!std::isfinite(height) || !(height > 0)) return {{}, "the extrusion height must be a positive number"};
    // Coinciding neighbours would only add flat side quads.
    std::vector<Vec3> p;
    std::vector<Vec2> corners;
    // Without a repeated closing point, the wrap from the last corner to the first below gives one
    // real side instead of a zero-width one.
    for (int i : Triangulation::DistinctCorners(points)) {
        p.emplace_back(points[i], 0.0f);
        corners.push_back(points[i]);
    }
    // Sides face outwards only for a counter-clockwise ring.
    if (GeometryUtils::SignedArea(corners) < 0) std::reverse(p.begin(), p.end());

    // This call also validates the outline: too few corners or crossing edges come back as its
    // error, so the side loop can rely on at least three corners.
    MeshResult front = MakePlaneMesh(p, true, false);
    if (!front.Ok()) return front;
    MeshResult back = MakePlaneMesh(p, false, false);
    if (!back.Ok()) return back;
    const float half = height / 2;
    front.mesh.Translate({0, 0, -half});
    back.mesh.Translate({0, 0, half});

    MeshResult out;
    out.mesh.Append(front.mesh);
    out.mesh.Append(back.mesh);
    const Vec3 o{0, 0, half};
    for (size_t i = 0; i < p.size(); ++i) {
        const size_t j = (i + 1) % p.size();
        // On a counter-clockwise ring this corner order turns the normal outwards: a bottom edge
        // running along +x gets a side facing -y.
        const Vec3 quad[4] = {p[i] + o, p[i] - o, p[j] - o, p[j] + o};
        // The result needs no error check, as the convex branch fails only below three points and
        // a quad has four.
        MeshResult side = MakePlaneMesh(quad, false, true);
        out.mesh.Append(side.mesh);
    }
    // Front, back and sides share no vertices, so summing normals per vertex keeps the rim edges
    // sharp.
    out.mesh.RecalculateNormals();
    return out;
}

} // namespace Solvane

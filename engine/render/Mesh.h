// Mesh.h: triangles with a colour and a texture coordinate per vertex, and builders for the
// shapes the game draws most (quads, discs, line ribbons). Coordinates are local; uv has v up.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

struct Vertex {
    Vec3 position;               // local space
    Color color = Color::White();  // multiplied with the material tint (and the texture)
    Vec2 uv;                     // texture coordinate, (0,0) bottom-left, (1,1) top-right
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle

    size_t TriangleCount() const { return indices.size() / 3; }
    // Every vertex gets this colour.
    void SetColor(Color c);
    // Appends another mesh's triangles (its indices are shifted).
    void Append(const Mesh& other);

    // An axis-aligned rectangle in the xy plane, centred on the origin, uv covering 0..1.
    static Mesh Quad(Vec2 size, Color color = Color::White());
    // One triangle.
    static Mesh Triangle(Vec3 a, Vec3 b, Vec3 c, Color color = Color::White());
    // A filled circle of `segments` wedges in the xy plane; uv maps the bounding square.
    static Mesh Disc(float radius, int segments, Color color = Color::White());
    // A ring between two radii.
    static Mesh Ring(float innerRadius, float outerRadius, int segments, Color color = Color::White());
    // A flat strip of `width` from a to b in the xy plane; colours run from a to b, uv.x along it.
    static Mesh Line(Vec2 a, Vec2 b, float width, Color colorA, Color colorB);
    // A line with a soft edge, for additive glow: full `color` across `coreWidth`, fading to
    // transparent at `glowWidth` (clamped to at least the core).
    static Mesh GlowLine(Vec2 a, Vec2 b, float coreWidth, float glowWidth, Color color);
    // A polygon fan-filled from its outline (convex outlines only; concave glass comes triangulated).
    static Mesh ConvexPolygon(const std::vector<Vec2>& outline, Color color = Color::White());
};

} // namespace engine

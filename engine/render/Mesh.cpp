// Mesh.cpp: mesh builders.
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kTau = 6.28318530717958647f;

} // namespace

// ---------------------------------------------------------------- editing

void Mesh::SetColor(Color c) {
    for (Vertex& v : vertices) v.color = c;
}

void Mesh::Append(const Mesh& other) {
    // Taken before the insert, while it still equals the index the first appended vertex will get:
    // with 4 vertices present, incoming indices 0, 1, 2 become 4, 5, 6.
    const auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (uint32_t i : other.indices) indices.push_back(base + i);
}

// ---------------------------------------------------------------- builders

Mesh Mesh::Quad(Vec2 size, Color color) {
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    Mesh m;
    m.vertices = {
        {{-hx, -hy, 0}, color, {0, 0}},
        {{hx, -hy, 0}, color, {1, 0}},
        {{hx, hy, 0}, color, {1, 1}},
        {{-hx, hy, 0}, color, {0, 1}},
    };
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

Mesh Mesh::Triangle(Vec3 a, Vec3 b, Vec3 c, Color color) {
    Mesh m;
    m.vertices = {{a, color, {0, 0}}, {b, color, {1, 0}}, {c, color, {0.5f, 1}}};
    m.indices = {0, 1, 2};
    return m;
}

Mesh Mesh::Disc(float radius, int segments, Color color) {
    // Fewer than three wedges would enclose no area.
    segments = std::max(segments, 3);
    Mesh m;
    // The centre is vertex 0, so rim vertex i is stored at 1 + i.
    m.vertices.push_back({{0, 0, 0}, color, {0.5f, 0.5f}});
    for (int i = 0; i < segments; ++i) {
        const float a = kTau * float(i) / float(segments);
        const float c = std::cos(a), s = std::sin(a);
        m.vertices.push_back({{c * radius, s * radius, 0}, color, {0.5f + c * 0.5f, 0.5f + s * 0.5f}});
    }
    for (int i = 0; i < segments; ++i) {
        m.indices.push_back(0);
        m.indices.push_back(uint32_t(1 + i));
        // The modulo joins the last wedge to the first rim vertex: with 8 segments it is 0, 8, 1.
        m.indices.push_back(uint32_t(1 + (i + 1) % segments));
    }
    return m;
}

Mesh Mesh::Ring(float innerRadius, float outerRadius, int segments, Color color) {
    segments = std::max(segments, 3);
    Mesh m;
    // Scales positions so that the outer edge lies 0.5 from the uv centre: with radii 1 and 2 the
    // scale is 0.25 and the inner edge lies at 0.25. A zero outer radius skips the division.
    const float uvScale = outerRadius > 0 ? 0.5f / outerRadius : 0;
    for (int i = 0; i < segments; ++i) {
        const float a = kTau * float(i) / float(segments);
        const float c = std::cos(a), s = std::sin(a);
        // Inner then outer, so step i owns vertices 2i and 2i + 1; the index loop below relies on
        // this order.
        for (float r : {innerRadius, outerRadius})
            m.vertices.push_back({{c * r, s * r, 0}, color, {0.5f + c * r * uvScale, 0.5f + s * r * uvScale}});
    }
    for (int i = 0; i < segments; ++i) {
        // The last step wraps to the first pair: with 8 segments, i = 7 gives i0 = 14 and i1 = 0.
        const auto i0 = uint32_t(2 * i), i1 = uint32_t(2 * ((i + 1) % segments));
        m.indices.insert(m.indices.end(), {i0, i0 + 1, i1 + 1, i0, i1 + 1, i1});
    }
    return m;
}

Mesh Mesh::Line(Vec2 a, Vec2 b, float width, Color colorA, Color colorB) {
    const Vec2 side = Perp((b - a).Normalized()) * (width * 0.5f);
    Mesh m;
    m.vertices = {
        {Vec3(a - side), colorA, {0, 0}},
        {Vec3(b - side), colorB, {1, 0}},
        {Vec3(b + side), colorB, {1, 1}},
        {Vec3(a + side), colorA, {0, 1}},
    };
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

Mesh Mesh::GlowLine(Vec2 a, Vec2 b, float coreWidth, float glowWidth, Color color) {
    glowWidth = std::max(glowWidth, coreWidth);
    const Vec2 side = Perp((b - a).Normalized());
    // Offsets run from one edge to the other: core 2 and glow 6 give -3, -1, 1, 3, and v becomes
    // 0, 1/3, 2/3, 1.
    const float offsets[4] = {-glowWidth * 0.5f, -coreWidth * 0.5f, coreWidth * 0.5f, glowWidth * 0.5f};
    // The outer vertices keep the colour and lose only alpha, so interpolation fades the opacity
    // without shifting the hue.
    Color clear = color;
    clear.a = 0;
    Mesh m;
    for (int end = 0; end < 2; ++end) {
        const Vec2 p = end == 0 ? a : b;
        for (int k = 0; k < 4; ++k) {
            const bool edge = k == 0 || k == 3;
            const float v = (offsets[k] + glowWidth * 0.5f) / std::max(glowWidth, 1e-6f);
            m.vertices.push_back({Vec3(p + side * offsets[k]), edge ? clear : color, {float(end), v}});
        }
    }
    // End a holds vertices 0 to 3 and end b 4 to 7, which leaves three bands between them; k = 1
    // is the core, with triangles 1, 5, 6 and 1, 6, 2.
    for (uint32_t k = 0; k < 3; ++k) m.indices.insert(m.indices.end(), {k, 4 + k, 5 + k, k, 5 + k, k + 1});
    return m;
}

Mesh Mesh::ConvexPolygon(const std::vector<Vec2>& outline, Color color) {
    Mesh m;
    if (outline.size() < 3) return m;
    Vec2 lo = outline[0], hi = outline[0];
    for (Vec2 p : outline) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // The floor keeps the uv division finite when the outline has no extent along one axis.
    const Vec2 span{std::max(hi.x - lo.x, 1e-6f), std::max(hi.y - lo.y, 1e-6f)};
    for (Vec2 p : outline)
        m.vertices.push_back({Vec3(p), color, {(p.x - lo.x) / span.x, (p.y - lo.y) / span.y}});
    // Triangles fan out from point 0: five points give 0 1 2, 0 2 3 and 0 3 4.
    for (uint32_t i = 1; i + 1 < outline.size(); ++i) m.indices.insert(m.indices.end(), {0, i, i + 1});
    return m;
}

} // namespace engine

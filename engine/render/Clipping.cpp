// Clipping.cpp: Sutherland-Hodgman against one plane at a time.
#include "engine/render/Clipping.h"

namespace engine {

namespace {

ClipVertex Between(const ClipVertex& a, const ClipVertex& b, float t) {
    return {a.p + (b.p - a.p) * t, Lerp(a.color, b.color, t), Lerp(a.uv, b.uv, t)};
}

} // namespace

// Walks the edges in order, keeping each inside corner and adding a point wherever an edge crosses
// the plane. A triangle that loses one corner comes out with four.
void ClipPolygon(std::vector<ClipVertex>& poly, Vec3 normal, float offset) {
    if (poly.empty()) return;
    std::vector<ClipVertex> out;
    out.reserve(poly.size() + 2);
    for (size_t i = 0; i < poly.size(); ++i) {
        const ClipVertex& a = poly[i];
        const ClipVertex& b = poly[(i + 1) % poly.size()];
        const float da = Dot(normal, a.p) + offset;
        const float db = Dot(normal, b.p) + offset;
        if (da >= 0) out.push_back(a);
        // The signs differ here, so da - db cannot be zero. With da = 3 and db = -1, t is 0.75,
        // three quarters of the way to b.
        if ((da >= 0) != (db >= 0)) out.push_back(Between(a, b, da / (da - db)));
    }
    poly.swap(out);
}

void ClipPolygonToRect(std::vector<ClipVertex>& poly, Vec2 lo, Vec2 hi) {
    ClipPolygon(poly, {1, 0, 0}, -lo.x);
    ClipPolygon(poly, {-1, 0, 0}, hi.x);
    ClipPolygon(poly, {0, 1, 0}, -lo.y);
    ClipPolygon(poly, {0, -1, 0}, hi.y);
}

} // namespace engine

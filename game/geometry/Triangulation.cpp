// Triangulation.cpp: input checks and ear clipping.
#include "game/geometry/Triangulation.h"

#include "game/geometry/GeometryUtils.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace Solvane::Triangulation {

using engine::Vec2;
using engine::Vec3;

// ---------------------------------------------------------------------------------------------
// Input checks
// ---------------------------------------------------------------------------------------------

namespace {

// Neighbours closer than this fraction of the outline's extent count as one point.
constexpr float kMergeDistance = 1e-6f;

// Segments a-b and c-d lie on one line and share more than nothing.
bool CollinearOverlap(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const Vec2 ab = b - a;
    // The test is exact: both c and d must give a cross product of zero, so a segment even
    // slightly off the line is left to the crossing test.
    if (engine::Cross(ab, c - a) != 0 || engine::Cross(ab, d - a) != 0) return false;
    const float len = engine::Dot(ab, ab);
    // Positions along a-b scaled by its squared length, so the segment spans 0 to `len`. For a =
    // (0,0), b = (2,0), c = (3,0), d = (1,0) they are 6 and 2 against 4, an overlap. Touching at
    // one point counts as well.
    const float tc = engine::Dot(c - a, ab), td = engine::Dot(d - a, ab);
    return std::max(tc, td) >= 0 && std::min(tc, td) <= len;
}

} // namespace

// Returns the first problem found, or an empty string for a simple polygon. Expects neighbours to
// be merged already, since any exact repeat is an error here.
std::string ValidateSimplePolygon(std::span<const Vec2> points) {
    const size_t n = points.size();
    if (n < 3) return fmt::format("a polygon needs at least 3 points, got {}", n);
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return fmt::format("point {} is not finite", i);
        minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
    }
    for (size_t i = 0; i < n; ++i) {
        // All pairs are compared, not just neighbours, so an outline that pinches together at one
        // corner is rejected too.
        for (size_t j = i + 1; j < n; ++j) {
            if (points[i] == points[j]) return fmt::format("points {} and {} coincide", i, j);
        }
    }
    const float extent = std::max(maxX - minX, maxY - minY);
    const float area = GeometryUtils::SignedArea(points);
    // The limit grows with the square of the extent, so the verdict does not depend on the
    // outline's size. At extent 2 it is 4e-7.
    if (!(std::fabs(area) > 1e-7f * extent * extent)) return "the polygon has zero area";

    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = points[i], b = points[(i + 1) % n];
        // A corner that folds straight back onto the edge before it.
        const Vec2 c = points[(i + 2) % n];
        // Neighbouring edges are skipped by the pair test below, so this is the only check on
        // them. A straight run through b has a positive dot product and is allowed.
        if (engine::Cross(b - a, c - b) == 0 && engine::Dot(b - a, c - b) < 0)
            return fmt::format("the polygon folds back on itself at point {}", (i + 1) % n);
        // Starts two edges on because neighbours share a corner, which the end-point-inclusive
        // test would report as a crossing.
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // edges n-1 and 0 share point 0
            const Vec2 p = points[j], q = points[(j + 1) % n];
            // Counting end points also catches a corner resting on a distant edge. Parallel edges
            // never register as crossing, so overlap needs its own test.
            if (GeometryUtils::AreLinesIntersecting(a, b, p, q, true) || CollinearOverlap(a, b, p, q))
                return fmt::format("the polygon intersects itself (edges {} and {})", i, j);
        }
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Ear clipping
// ---------------------------------------------------------------------------------------------

namespace {

// p inside the counter-clockwise triangle a, b, c or on one of its edges.
bool InOrOnTriangle(Vec2 a, Vec2 b, Vec2 c, Vec2 p) {
    return engine::Cross(b - a, p - a) >= 0 && engine::Cross(c - b, p - b) >= 0 && engine::Cross(a - c, p - c) >= 0;
}

// Working ring over the input, in counter-clockwise order.
struct Ring {
    std::vector<Vertex> verts;   // in ring order
    std::vector<int> prev, next; // ring neighbours (positions in verts)
    // `alive` is 0 for a clipped corner, whose links and `reflex` flag are then stale and must not
    // be read.
    std::vector<char> reflex, alive;

    Vec2 P(int i) const { return verts[i].position.XY(); }

    // Depends on the current links, so it has to run again for a corner whenever one of its
    // neighbours is clipped.
    void Classify(int i) {
        const Vec2 p = P(prev[i]), v = P(i), q = P(next[i]);
        // Twice the signed area of previous, own and next corner; positive means a left turn,
        // convex on this counter-clockwise ring.
        const float d = p.x * v.y + q.x * p.y + v.x * q.y - p.x * q.y - q.x * v.y - v.x * p.y;
        reflex[i] = !(d > 0);  // collinear corners count as reflex
    }

    // A convex corner whose triangle holds no reflex corner, inside or on its edges. A reflex
    // corner on the new diagonal would leave the rest of the ring touching itself and end in a
    // flat triangle, so it blocks the ear too.
    bool IsEar(int i) const {
        if (reflex[i]) return false;
        const int pi = prev[i], ni = next[i];
        const Vec2 a = P(pi), b = P(i), c = P(ni);
        for (int k = 0; k < static_cast<int>(verts.size()); ++k) {
            // Testing reflex corners is enough: if any part of the ring reaches into the triangle,
            // a reflex corner does. The flags of the whole ring must therefore be set before the
            // first call.
            if (!alive[k] || !reflex[k] || k == pi || k == i || k == ni) continue;
            if (InOrOnTriangle(a, b, c, P(k))) return false;
        }
        return true;
    }
};

Triangle Make(const Ring& r, int a, int b, int c) { return {r.verts[a], r.verts[b], r.verts[c]}; }

TriangulationResult Clip(std::vector<Vertex> verts) {
    TriangulationResult out;
    const int n = static_cast<int>(verts.size());
    Ring r;
    r.verts = std::move(verts);
    if (n == 3) {
        // Reversed because the ring is counter-clockwise and the triangles are returned clockwise,
        // as in the general case below.
        out.triangles.push_back(Make(r, 2, 1, 0));
        return out;
    }
    r.prev.resize(n); r.next.resize(n); r.reflex.assign(n, 0); r.alive.assign(n, 1);
    for (int i = 0; i < n; ++i) {
        r.prev[i] = GeometryUtils::ClampListIndex(i - 1, n);
        r.next[i] = GeometryUtils::ClampListIndex(i + 1, n);
    }
    for (int i = 0; i < n; ++i) r.Classify(i);
    std::vector<int> ears;
    // The list works as a queue: cuts take from the front, and corners that turn into ears join at
    // the back.
    for (int i = 0; i < n; ++i) if (r.IsEar(i)) ears.push_back(i);

    int remaining = n;
    // n corners always give n - 2 triangles: the loop cuts n - 3 and the last three corners form
    // one more. A hexagon yields 3 + 1.
    out.triangles.reserve(n - 2);
    while (remaining > 3) {
        if (ears.empty()) {
            engine::Log::Error("earVertices.Count == 0; most likely points were given clock-wise");
            // Triangles cut so far are thrown away, so a caller gets a full triangulation or none.
            return {{}, "ear clipping ran out of ears: the polygon is not simple"};
        }
        const int e = ears.front();
        ears.erase(ears.begin());
        const int p = r.prev[e], q = r.next[e];
        // Ear, previous, next is the clockwise order. MakePlaneMesh relies on it for the facing of
        // its triangles.
        out.triangles.push_back(Make(r, e, p, q));
        r.alive[e] = 0;
        --remaining;
        // Relink before classifying, or p and q would be judged by the corner just removed. Only
        // these two lose a neighbour, so no other angle changes.
        r.next[p] = q;
        r.prev[q] = p;
        r.Classify(p);
        r.Classify(q);
        // Either may already be queued and may have stopped being an ear. Removing both first
        // prevents stale and duplicate entries.
        std::erase(ears, p);
        std::erase(ears, q);
        if (r.IsEar(p)) ears.push_back(p);
        if (r.IsEar(q)) ears.push_back(q);
    }
    int v = 0;
    while (!r.alive[v]) ++v;
    // The three survivors are linked in a circle, so starting from any of them gives the same
    // clockwise triangle.
    out.triangles.push_back(Make(r, v, r.prev[v], r.next[v]));
    return out;
}

} // namespace

std::vector<int> DistinctCorners(std::span<const Vec2> points) {
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (Vec2 p : points) {
        // Left out of the extent only. A non-finite point is never within `eps` of another, so it
        // stays in the result and ValidateSimplePolygon can report it.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (!any) { minX = maxX = p.x; minY = maxY = p.y; any = true; }
        minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
    }
    // Relative to the outline's size: corners of a piece 2 units wide merge within 2e-6.
    const float eps = kMergeDistance * std::max(maxX - minX, maxY - minY);
    auto same = [&](int a, int b) { return engine::Distance(points[a], points[b]) <= eps; };
    std::vector<int> kept;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        // Compared with the last kept point, not the previous input point, so a long run of tiny
        // steps still yields a corner once it has moved far enough.
        if (!kept.empty() && same(kept.back(), i)) continue;
        kept.push_back(i);
    }
    while (kept.size() > 1 && same(kept.back(), kept.front())) kept.pop_back();
    // Indices rather than points, so callers can refer back to their own list. The wrap-around
    // merge drops from the end: a closed square of five points gives 0, 1, 2, 3.
    return kept;
}

TriangulationResult TriangulateConcavePolygon(std::span<const Vec3> points) {
    std::vector<Vec2> all;
    all.reserve(points.size());
    // All tests and cuts use x and y only, so a face standing upright on the x-y plane would look
    // like a line and be rejected.
    for (const Vec3& p : points) all.push_back(p.XY());
    std::vector<Vertex> verts;
    std::vector<Vec2> flat;
    for (int i : DistinctCorners(all)) {
        // Keeps the position in the caller's list, not in the merged one, so the resulting indices
        // fit the points as they were passed in.
        verts.push_back({i, points[i]});
        flat.push_back(all[i]);
    }
    if (std::string why = ValidateSimplePolygon(flat); !why.empty()) {
        engine::Log::Error("triangulation rejected: " + why);
        return {{}, why};
    }
    // Clip a clockwise outline as its counter-clockwise mirror: same faces, same winding.
    if (GeometryUtils::SignedArea(flat) < 0) std::reverse(verts.begin(), verts.end());
    // `flat` still has the input order at this point. Only `verts` was turned round, and Clip
    // requires it counter-clockwise.
    return Clip(std::move(verts));
}

TriangulationResult TriangulateConcavePolygon(std::span<const Vec2> points) {
    std::vector<Vec3> lifted;
    lifted.reserve(points.size());
    // The z of 0 is only a filler, and the indices in the result match `points` directly.
    for (Vec2 p : points) lifted.emplace_back(p, 0.0f);
    return TriangulateConcavePolygon(std::span<const Vec3>(lifted));
}

std::vector<Triangle> TriangulateConvexPolygon(std::span<const Vertex> vertices) {
    std::vector<Triangle> out;
    // A fan from the first vertex that keeps the input's winding and checks nothing, so convexity
    // is up to the caller. Five vertices give three triangles, fewer than three give none.
    for (size_t i = 0; i + 2 < vertices.size(); ++i)
        out.push_back({vertices[0], vertices[i + 1], vertices[i + 2]});
    return out;
}

} // namespace Solvane::Triangulation

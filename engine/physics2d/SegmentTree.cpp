#include "engine/physics2d/SegmentTree.h"

#include <algorithm>
#include <cmath>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Build
// ---------------------------------------------------------------------------------------------

void SegmentTree::Build(const std::vector<Vec2>& points, bool closed) {
    points_ = points;
    nodes_.clear();
    edgeCount_ = points_.size() < 2 ? 0 : uint32_t(points_.size() - (closed ? 0 : 1));
    if (edgeCount_ == 0) return;
    Vec2 lo = points_[0], hi = points_[0];
    for (Vec2 p : points_) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Padding keeps flat boxes (horizontal or vertical edges) and grazing vertices inside the
    // boxes despite rounding in the slab test.
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, std::fabs(lo.x), std::fabs(lo.y),
                                   std::fabs(hi.x), std::fabs(hi.y), 1e-3f});
    nodes_.reserve(2 * (edgeCount_ / kLeafEdges + 1));
    BuildNode(0, edgeCount_, extent * 1e-5f);
}

int32_t SegmentTree::BuildNode(uint32_t begin, uint32_t end, float pad) {
    const int32_t index = int32_t(nodes_.size());
    nodes_.push_back(Node{{}, {}, begin, end, -1, -1});
    if (end - begin > kLeafEdges) {
        const uint32_t mid = begin + (end - begin) / 2;
        const int32_t l = BuildNode(begin, mid, pad);
        const int32_t r = BuildNode(mid, end, pad);
        Node& n = nodes_[size_t(index)];
        n.left = l;
        n.right = r;
        n.lo = {std::min(nodes_[size_t(l)].lo.x, nodes_[size_t(r)].lo.x), std::min(nodes_[size_t(l)].lo.y, nodes_[size_t(r)].lo.y)};
        n.hi = {std::max(nodes_[size_t(l)].hi.x, nodes_[size_t(r)].hi.x), std::max(nodes_[size_t(l)].hi.y, nodes_[size_t(r)].hi.y)};
        return index;
    }
    Vec2 lo = EdgeStart(begin), hi = lo;
    for (uint32_t e = begin; e < end; ++e)
        for (Vec2 p : {EdgeStart(e), EdgeEnd(e)}) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
    Node& n = nodes_[size_t(index)];
    n.lo = lo - Vec2{pad, pad};
    n.hi = hi + Vec2{pad, pad};
    return index;
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

std::optional<EdgeHit> SegmentTree::Cast(const Ray2& ray) const {
    if (nodes_.empty()) return std::nullopt;
    std::optional<EdgeHit> best;
    Ray2 r = ray;  // maxT shrinks to the best hit so far
    int32_t stack[64];
    int top = 0;
    if (!RayBoxEntry(r, nodes_[0].lo, nodes_[0].hi)) return std::nullopt;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[size_t(stack[--top])];
        if (n.left < 0) {
            for (uint32_t e = n.begin; e < n.end; ++e)
                if (auto h = RaySegment(r, EdgeStart(e), EdgeEnd(e)); h && (!best || h->t < best->t)) {
                    best = EdgeHit{h->t, e};
                    r.maxT = h->t;
                }
            continue;
        }
        auto tl = RayBoxEntry(r, nodes_[size_t(n.left)].lo, nodes_[size_t(n.left)].hi);
        auto tr = RayBoxEntry(r, nodes_[size_t(n.right)].lo, nodes_[size_t(n.right)].hi);
        // Push the farther child first so the nearer one is visited first and shrinks maxT.
        if (tl && tr) {
            const bool leftFirst = *tl <= *tr;
            stack[top++] = leftFirst ? n.right : n.left;
            stack[top++] = leftFirst ? n.left : n.right;
        } else if (tl) {
            stack[top++] = n.left;
        } else if (tr) {
            stack[top++] = n.right;
        }
    }
    return best;
}

uint32_t SegmentTree::CrossingsToRight(Vec2 p) const {
    uint32_t count = 0;
    if (nodes_.empty()) return 0;
    int32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[size_t(stack[--top])];
        if (p.y < n.lo.y || p.y > n.hi.y || p.x > n.hi.x) continue;
        if (n.left >= 0) {
            stack[top++] = n.left;
            stack[top++] = n.right;
            continue;
        }
        for (uint32_t e = n.begin; e < n.end; ++e) {
            const Vec2 a = EdgeStart(e), b = EdgeEnd(e);
            // Half-open in y so a vertex on the line is counted once.
            if ((a.y > p.y) == (b.y > p.y)) continue;
            const float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x > p.x) ++count;
        }
    }
    return count;
}

} // namespace engine

#include "engine/physics2d/SegmentTree.h"

#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

// ---------------------------------------------------------------------------------------------
// Build
// ---------------------------------------------------------------------------------------------

void SegmentTree::Build(const std::vector<Vec2>& points, bool closed) {
    points_ = points;
    nodes_.clear();
    packed_.clear();
    coef_.clear();
    ring_ = RingIndex{};
    short_ = ShortChain{};
    edgeCount_ = points_.size() < 2 ? 0 : uint32_t(points_.size() - (closed ? 0 : 1));
    if (edgeCount_ == 0) return;
    if (closed) points_.push_back(points_[0]);  // every edge e runs from point e to point e + 1
    coef_.resize(edgeCount_);
    for (uint32_t e = 0; e < edgeCount_; ++e) coef_[e] = EdgeCoef::Of(points_[e], points_[e + 1]);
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
    if (nodes_[0].left >= 0) (void)PackNode(0);
    if (edgeCount_ <= kDirectEdges) BuildShort();
    if (closed && edgeCount_ > kDirectEdges) (void)ring_.Build(points_, edgeCount_);  // refused: the tree serves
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

int32_t SegmentTree::PackNode(int32_t node) {
    const int32_t at = int32_t(packed_.size());
    packed_.emplace_back();
    const int32_t children[2] = {nodes_[size_t(node)].left, nodes_[size_t(node)].right};
    for (int k = 0; k < 2; ++k) {
        const Node& c = nodes_[size_t(children[k])];
        const int32_t next = c.left < 0 ? ~children[k] : PackNode(children[k]);
        PackedNode& p = packed_[size_t(at)];  // the recursion may have moved the array
        p.box.Set(k, c.lo, c.hi);
        p.next[k] = next;
    }
    return at;
}

void SegmentTree::BuildShort() {
    short_ = ShortChain{};
    static_assert(kDirectEdges % 2 == 0, "short chains are tested two edges at a time");
    for (uint32_t k = 0; k < kDirectEdges; ++k) {
        const EdgeCoef e = k < edgeCount_ ? coef_[k] : EdgeCoef{0, 0, 0, 0, INFINITY};
        short_.ax[k] = e.ax;
        short_.ay[k] = e.ay;
        short_.ex[k] = e.ex;
        short_.ey[k] = e.ey;
        short_.parallel[k] = e.parallel;
    }
    short_.pairs = (edgeCount_ + 1) / 2;
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

std::optional<EdgeHit> SegmentTree::Cast(const Ray2& ray) const {
    if (edgeCount_ <= kDirectEdges) return CastEdges(ray);
    if (ring_.Ready()) return ring_.Cast(ray, coef_);
    return CastTree(ray);
}

// Ends clearly on one side of the ray's line rule an edge out before the exact test; the margin
// is far above the float rounding of the side values and the exact test's end slack.
namespace {
bool OneSide(const Ray2& ray, float dirSize, Vec2 a, Vec2 b) {
    const Vec2 oa = a - ray.origin, ob = b - ray.origin;
    const float sa = Cross(ray.dir, oa), sb = Cross(ray.dir, ob);
    const float margin = 1e-5f * dirSize * (std::fabs(oa.x) + std::fabs(oa.y) + std::fabs(b.x - a.x) + std::fabs(b.y - a.y));
    return (sa > margin && sb > margin) || (sa < -margin && sb < -margin);
}
} // namespace

// Every edge of a short chain takes RaySegmentDistance's exact test at once, against the ray's
// own bound: the same operations in the same order, two edges to a register, so every t is the
// same double. The closest of those it takes, ties to the lower edge, is the edge KeepCloserEdge
// keeps in any order (it takes every edge whose distance rounds to the best float or below).
std::optional<EdgeHit> SegmentTree::CastEdges(const Ray2& ray) const {
    const EdgeRay r(ray);
    uint32_t taken = 0;  // bit k: edge k passes the exact test
    alignas(16) double t[kDirectEdges];
#if defined(__SSE2__)
    const ShortChain& c = short_;
    const __m128d ox = _mm_set1_pd(r.ox), oy = _mm_set1_pd(r.oy), dx = _mm_set1_pd(r.dx), dy = _mm_set1_pd(r.dy);
    const __m128d maxT = _mm_set1_pd(double(r.maxT)), zero = _mm_setzero_pd();
    const __m128d uLo = _mm_set1_pd(-kEndSlack), uHi = _mm_set1_pd(1 + kEndSlack);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    for (uint32_t p = 0; p < c.pairs; ++p) {
        const __m128d ex = _mm_load_pd(c.ex + 2 * p), ey = _mm_load_pd(c.ey + 2 * p);
        const __m128d denom = _mm_sub_pd(_mm_mul_pd(dx, ey), _mm_mul_pd(dy, ex));
        const __m128d px = _mm_sub_pd(_mm_load_pd(c.ax + 2 * p), ox), py = _mm_sub_pd(_mm_load_pd(c.ay + 2 * p), oy);
        const __m128d tt = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(px, ey), _mm_mul_pd(py, ex)), denom);
        const __m128d u = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(px, dy), _mm_mul_pd(py, dx)), denom);
        // Refused as RaySegmentDistance refuses: a comparison that holds (none holds for a NaN).
        __m128d miss = _mm_cmple_pd(_mm_and_pd(denom, magnitude), _mm_load_pd(c.parallel + 2 * p));
        miss = _mm_or_pd(miss, _mm_or_pd(_mm_cmplt_pd(tt, zero), _mm_cmpgt_pd(tt, maxT)));
        miss = _mm_or_pd(miss, _mm_or_pd(_mm_cmplt_pd(u, uLo), _mm_cmpgt_pd(u, uHi)));
        taken |= uint32_t(~_mm_movemask_pd(miss) & 3) << (2 * p);
        _mm_store_pd(t + 2 * p, tt);
    }
#else
    for (uint32_t k = 0; k < edgeCount_; ++k) {
        float f = 0;
        if (RaySegmentDistance(r, coef_[k], f)) {
            taken |= 1u << k;
            t[k] = f;
        }
    }
#endif
    std::optional<EdgeHit> best;
    for (uint32_t m = taken; m != 0; m &= m - 1) {
        const uint32_t k = uint32_t(std::countr_zero(m));
        const float tk = float(t[k]);
        if (!best || tk < best->t) best = EdgeHit{tk, k};
    }
    return best;
}

std::optional<EdgeHit> SegmentTree::CastTree(const Ray2& ray) const {
    if (nodes_.empty()) return std::nullopt;
    const RaySlabs slabs(ray);
    const float rootT = slabs.Entry(nodes_[0].lo, nodes_[0].hi, ray.maxT);
    if (rootT < 0) return std::nullopt;
    std::optional<EdgeHit> best;
    EdgeRay r(ray);  // maxT falls to the best hit so far
    const float dirSize = std::fabs(ray.dir.x) + std::fabs(ray.dir.y);
    auto testLeaf = [&](const Node& n) {
        for (uint32_t k = n.begin; k < n.end; ++k)
            if (!OneSide(ray, dirSize, EdgeStart(k), EdgeEnd(k))) KeepCloserEdge(r, coef_[k], k, best);
    };
    if (packed_.empty()) {
        testLeaf(nodes_[0]);
        return best;
    }
    // Both children of a node are tested at once; the nearer one entered is visited next (its
    // entry lies within the bound, which nothing has lowered since) and the farther waits. The
    // next node is chosen by branches, never by an index taken from the test, so its load need
    // not wait for the test.
    const RaySlabPair pair(slabs);
    struct Entry {
        int32_t next;
        float t;
    };
    Entry stack[64];  // one entry per level at most: depth is log2 of the leaves
    int top = 0;
    Entry at{0, rootT};
    for (;;) {
        if (at.next < 0) {
            testLeaf(nodes_[size_t(~at.next)]);
        } else {
            const PackedNode& n = packed_[size_t(at.next)];
            float t[4];
            const int entered = pair.Entries(n.box, r.maxT, t);
            if (entered == 1) {
                at = {n.next[0], t[0]};
                continue;
            }
            if (entered == 2) {
                at = {n.next[1], t[1]};
                continue;
            }
            if (entered == 3) {
                if (t[0] <= t[1]) {
                    stack[top++] = {n.next[1], t[1]};
                    at = {n.next[0], t[0]};
                } else {
                    stack[top++] = {n.next[0], t[0]};
                    at = {n.next[1], t[1]};
                }
                continue;
            }
        }
        // The next waiting entry the bound has not fallen below since it was pushed.
        do {
            if (top == 0) return best;
            at = stack[--top];
        } while (at.t > r.maxT);
    }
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

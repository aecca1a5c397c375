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
    if (edgeCount_ <= kDirectEdges) BuildShort(closed);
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

void SegmentTree::BuildShort(bool closed) {
    short_ = ShortChain{};
    const uint32_t distinct = closed ? edgeCount_ : edgeCount_ + 1;  // at most kDirectEdges + 1
    static_assert(kDirectEdges + 1 <= 12, "a short chain's points fit three groups of four");
    float size = 0;
    for (uint32_t i = 0; i < 12; ++i) {
        const Vec2 p = points_[i < distinct ? i : 0];
        short_.x[i] = p.x;
        short_.y[i] = p.y;
        const Vec2 e = i < edgeCount_ ? points_[i + 1] - p : Vec2{};
        short_.ex[i] = e.x;
        short_.ey[i] = e.y;
        size = std::max(size, std::fabs(e.x) + std::fabs(e.y));
    }
    short_.edgeSize = size * 1.001f;
    short_.groups = (distinct + 3) / 4;
    short_.edgeBits = (1u << edgeCount_) - 1;
    short_.wrap = closed ? 1 : 0;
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

// A short chain is searched in two steps: one test of every point and edge at once keeps the
// edges the ray may cross, then the exact test runs on those alone. The first step drops an edge
//  - when its ends lie clearly on one side of the ray's line. A point's threshold is twice the
//    margin OneSide gives either edge that point ends (the point's own distance term plus the
//    largest edge term, doubled, which covers the other end's distance: it differs by at most
//    the edge), so this drops only edges OneSide drops;
//  - when the ray moves clearly away from the edge's line: the crossing distance's numerator
//    (the origin's side of the edge) and denominator (the ray's turn against the edge) have
//    opposite signs, each far above its float rounding (margins of 1e-5 of its terms' size,
//    against rounding of a few 1e-7), so the exact test's double values have the same signs
//    and it refuses the edge for t < 0. The floor on the numerator's margin keeps that
//    quotient from underflowing to -0.
// Neither ever drops an edge the exact test takes.
std::optional<EdgeHit> SegmentTree::CastEdges(const Ray2& ray) const {
    const ShortChain& c = short_;
    const float dirSize = std::fabs(ray.dir.x) + std::fabs(ray.dir.y);
    const float sideScale = 2e-5f * dirSize;
    uint32_t pos = 0, neg = 0, behind = 0;
#if defined(__SSE2__)
    const __m128 ox = _mm_set1_ps(ray.origin.x), oy = _mm_set1_ps(ray.origin.y);
    const __m128 dx = _mm_set1_ps(ray.dir.x), dy = _mm_set1_ps(ray.dir.y);
    const __m128 size = _mm_set1_ps(c.edgeSize), sideK = _mm_set1_ps(sideScale);
    const __m128 numK = _mm_set1_ps(1e-5f * c.edgeSize), denM = _mm_set1_ps(1e-5f * dirSize * c.edgeSize);
    const __m128 floor = _mm_set1_ps(1e-30f), sign = _mm_set1_ps(-0.0f);
    auto group = [&](uint32_t g) {
        const __m128 rx = _mm_sub_ps(_mm_load_ps(c.x + 4 * g), ox);
        const __m128 ry = _mm_sub_ps(_mm_load_ps(c.y + 4 * g), oy);
        const __m128 ex = _mm_load_ps(c.ex + 4 * g), ey = _mm_load_ps(c.ey + 4 * g);
        const __m128 l1 = _mm_add_ps(_mm_andnot_ps(sign, rx), _mm_andnot_ps(sign, ry));
        const __m128 side = _mm_sub_ps(_mm_mul_ps(dx, ry), _mm_mul_ps(dy, rx));
        const __m128 sideM = _mm_mul_ps(sideK, _mm_add_ps(l1, size));
        const __m128 num = _mm_sub_ps(_mm_mul_ps(rx, ey), _mm_mul_ps(ry, ex));
        const __m128 den = _mm_sub_ps(_mm_mul_ps(dx, ey), _mm_mul_ps(dy, ex));
        const __m128 numM = _mm_max_ps(_mm_mul_ps(l1, numK), floor);
        const __m128 clear = _mm_and_ps(_mm_cmpgt_ps(_mm_andnot_ps(sign, num), numM), _mm_cmpgt_ps(_mm_andnot_ps(sign, den), denM));
        const uint32_t shift = 4 * g;
        pos |= uint32_t(_mm_movemask_ps(_mm_cmpgt_ps(side, sideM))) << shift;
        neg |= uint32_t(_mm_movemask_ps(_mm_cmplt_ps(side, _mm_xor_ps(sideM, sign)))) << shift;
        behind |= uint32_t(_mm_movemask_ps(_mm_and_ps(clear, _mm_xor_ps(num, den)))) << shift;
    };
    group(0);
    if (c.groups > 1) {
        group(1);
        if (c.groups > 2) group(2);
    }
#else
    const float numK = 1e-5f * c.edgeSize, denM = 1e-5f * dirSize * c.edgeSize;
    for (uint32_t i = 0; i < 4 * c.groups; ++i) {
        const float rx = c.x[i] - ray.origin.x, ry = c.y[i] - ray.origin.y;
        const float l1 = std::fabs(rx) + std::fabs(ry);
        const float side = ray.dir.x * ry - ray.dir.y * rx;
        const float sideM = sideScale * (l1 + c.edgeSize);
        const float num = rx * c.ey[i] - ry * c.ex[i];
        const float den = ray.dir.x * c.ey[i] - ray.dir.y * c.ex[i];
        pos |= uint32_t(side > sideM) << i;
        neg |= uint32_t(side < -sideM) << i;
        behind |= uint32_t(std::fabs(num) > std::max(l1 * numK, 1e-30f) && std::fabs(den) > denM && (num < 0) != (den < 0)) << i;
    }
#endif
    pos |= (pos & c.wrap) << edgeCount_;  // a closed chain's last edge ends at point 0
    neg |= (neg & c.wrap) << edgeCount_;
    const uint32_t oneSide = (pos & (pos >> 1)) | (neg & (neg >> 1));
    std::optional<EdgeHit> best;
    EdgeRay r(ray);  // maxT falls to the best hit so far
    for (uint32_t m = ~(oneSide | behind) & c.edgeBits; m != 0; m &= m - 1) {
        const uint32_t k = uint32_t(std::countr_zero(m));
        KeepCloserEdge(r, coef_[k], k, best);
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

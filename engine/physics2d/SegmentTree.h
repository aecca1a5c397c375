// SegmentTree.h: the search structure over the edges of a chain, so that a cast against a
// 1000-point outline tests a few edges instead of every one.
// Edges are grouped in their chain order (outlines are spatially coherent along the chain),
// halving the run at each level; leaves hold up to kLeafEdges edges. Built once per shape in
// the shape's local space; a pose change never rebuilds it. Casts walk a copy of the inner nodes
// that holds both children's boxes in one record, tested together (SlabPair.h).
// Casts take the cheapest exact route the chain allows: a chain of at most kDirectEdges edges
// (a triangle, a box, a hexagon) by the exact segment test of every edge at once, a closed
// chain round a centre in a thin ring (a circle's outline) through its angular index
// (RingIndex.h), any other through the tree.
// Every route gives the closest crossing an edge-by-edge search finds.
#pragma once

#include "engine/physics2d/RingIndex.h"
#include "engine/physics2d/ShapeCasts.h"
#include "engine/physics2d/SlabPair.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

class SegmentTree {
public:
    static constexpr uint32_t kLeafEdges = 4;
    // Chains this short are cast edge by edge.
    static constexpr uint32_t kDirectEdges = 8;

    // Builds over the chain's points; closed adds the wrapping edge.
    void Build(const std::vector<Vec2>& points, bool closed);

    // Number of edges.
    uint32_t EdgeCount() const { return edgeCount_; }
    // End points of an edge.
    Vec2 EdgeStart(uint32_t e) const { return points_[e]; }
    Vec2 EdgeEnd(uint32_t e) const { return points_[e + 1]; }
    // Bounds of every edge (empty box when there are no edges).
    Vec2 Lo() const { return nodes_.empty() ? Vec2{} : nodes_[0].lo; }
    Vec2 Hi() const { return nodes_.empty() ? Vec2{} : nodes_[0].hi; }

    // Closest edge crossed by the ray (the ray's dir need not be unit: t is in its parameter).
    std::optional<EdgeHit> Cast(const Ray2& ray) const;
    // True when casts go through the angular index.
    bool IsRing() const { return ring_.Ready(); }
    // Number of edges crossed by the horizontal half-line from p towards +x (even-odd test).
    uint32_t CrossingsToRight(Vec2 p) const;

private:
    struct Node {
        Vec2 lo, hi;            // bounds of the node's edges, padded by a hair
        uint32_t begin = 0;     // first edge
        uint32_t end = 0;       // one past the last edge
        int32_t left = -1;      // child nodes; -1 for a leaf
        int32_t right = -1;
    };

    // An inner node laid out for casts: its children's boxes, tested together, and where each
    // leads (a packed inner node, or ~ the index of a leaf in nodes_).
    struct PackedNode {
        BoxPair box;
        int32_t next[2];
    };

    // A short chain's edges laid out across, two to an SSE register, for the exact test of all
    // of them at once: each edge's start, end minus start and parallel bound (the padding past
    // the last edge is never crossed: its bound is infinite).
    struct ShortChain {
        alignas(16) double ax[kDirectEdges] = {};   // start x
        alignas(16) double ay[kDirectEdges] = {};   // start y
        alignas(16) double ex[kDirectEdges] = {};   // end minus start, x
        alignas(16) double ey[kDirectEdges] = {};   // end minus start, y
        alignas(16) double parallel[kDirectEdges] = {};  // EdgeCoef::parallel
        uint32_t pairs = 0;                         // pairs of edges in use
    };

    int32_t BuildNode(uint32_t begin, uint32_t end, float pad);
    int32_t PackNode(int32_t node);
    void BuildShort();
    std::optional<EdgeHit> CastEdges(const Ray2& ray) const;
    std::optional<EdgeHit> CastTree(const Ray2& ray) const;

    std::vector<Vec2> points_;  // chain points; a closed chain repeats its first at the end
    std::vector<EdgeCoef> coef_;  // per edge, ready for casts
    std::vector<Node> nodes_;   // node 0 is the root
    std::vector<PackedNode> packed_;  // the inner nodes for casts, the root's first (none for a leaf root)
    uint32_t edgeCount_ = 0;    // edges in the chain
    RingIndex ring_;            // angular index when the chain is a thin ring
    ShortChain short_;          // chains of at most kDirectEdges edges
};

} // namespace engine

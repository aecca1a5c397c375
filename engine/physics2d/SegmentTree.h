// SegmentTree.h: bounding-volume tree over the edges of a chain, so that a cast against a
// 1000-point outline visits a few leaves instead of every edge.
// Edges are grouped in their chain order (outlines are spatially coherent along the chain),
// halving the run at each level; leaves hold up to kLeafEdges edges. Built once per shape in
// the shape's local space; a pose change never rebuilds it.
#pragma once

#include "engine/physics2d/ShapeCasts.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

// Closest edge crossing found in a tree.
struct EdgeHit {
    float t = 0;                // distance along the (local) ray
    uint32_t edge = 0;          // edge index: from point edge to point edge + 1 (wrapping)
};

class SegmentTree {
public:
    static constexpr uint32_t kLeafEdges = 4;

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

    int32_t BuildNode(uint32_t begin, uint32_t end, float pad);

    std::vector<Vec2> points_;  // chain points; a closed chain repeats its first at the end
    std::vector<Node> nodes_;   // node 0 is the root
    uint32_t edgeCount_ = 0;    // edges in the chain
};

} // namespace engine

// RingIndex.h: an angular index over a closed chain that winds once round a centre inside a
// thin ring, such as the many-point outline of a circle. A cast solves where its ray crosses
// the ring and tests only the edges at those angles: a handful, whatever the point count.
//
// Exact: the answer is the closest crossing (ties to the lower edge) an edge-by-edge search
// finds. Every point an edge can report (its end slack, and far more than the segment test's
// rounding on nearly parallel rays, included: each edge counts as half an edge longer at both
// ends) lies between the ring's radii (the nearest line of an edge, the farthest widened end)
// and within that edge's angles, so the edges tested always include every edge crossed.
// Radii, angles and the ray's range are padded far above the rounding of the double-precision
// solve; padding costs a test or two more, never a hit.
//
// Not every chain is a ring: Build refuses one that has few edges, does not turn one way
// round the centre of its points through one full turn, or lies in a thick ring (a polygon of
// few sides), and the owner searches such chains otherwise.
#pragma once

#include "engine/physics2d/ShapeCasts.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine {

class RingIndex {
public:
    // Fewest edges worth an index.
    static constexpr uint32_t kMinEdges = 16;
    // Thickest ring accepted: inner radius over outer.
    static constexpr double kMinInnerRatio = 0.9;

    // Indexes the closed chain whose edge e runs from points[e] to points[e + 1] (points has
    // edges + 1 entries); false, and empty, when the chain is no thin ring (above).
    bool Build(std::span<const Vec2> points, uint32_t edges);
    // True once built over a ring.
    bool Ready() const { return !binStart_.empty(); }
    // Closest crossing of the ray (dir need not be unit; t in its parameter) among the edges of
    // the chain given to Build, with each edge's coefficients.
    std::optional<EdgeHit> Cast(const Ray2& ray, std::span<const EdgeCoef> coef) const;

private:
    // Tests the edges at the angles of the ray from t0 to t1 (a run of the ray inside the ring).
    void CastArc(EdgeRay& ray, std::span<const EdgeCoef> coef, double t0, double t1, std::optional<EdgeHit>& best) const;
    // Bin of a pseudo-angle.
    uint32_t BinOf(double q) const;

    double cx_ = 0, cy_ = 0;          // centre (mean of the points)
    double inner2_ = 0, outer2_ = 0;  // squared radii of the ring, padded
    double outer_ = 0;                // outer radius, padded
    alignas(16) double binScale_[2] = {};   // bins per unit of pseudo-angle (twice, for both ends)
    alignas(16) double lastBinAt_[2] = {};  // the last bin's index as a double (twice)
    uint32_t lastBin_ = 0;            // the last bin's index (bins are a power of two)
    std::vector<uint32_t> binStart_;  // bin b's edges: binEdges_[binStart_[b] .. binStart_[b + 1])
    std::vector<uint32_t> binEdges_;  // edges whose widened angles meet each bin
};

} // namespace engine

#include "engine/physics2d/RingIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// A cheap stand-in for the angle of (x, y) about the origin: in [0, 4), growing with the angle
// counter-clockwise from +x (one unit per quarter turn, unevenly within it).
double PseudoAngle(double x, double y) {
    const double p = x / (std::fabs(x) + std::fabs(y));
    return y >= 0 ? 1 - p : 3 + p;
}

double Wrap(double q) { return q < 0 ? q + 4 : q >= 4 ? q - 4 : q; }

// Each edge counts as this share of its length longer at both ends.
constexpr double kWiden = 0.5;
// Padding of the radii (relative), of the pseudo-angles, and of the ray's range (relative).
constexpr double kRadiusPad = 1e-6;
constexpr double kAnglePad = 1e-9;
constexpr double kRangePad = 1e-3;

// Pairs of constants for the two ends of an arc, one to an SSE lane.
alignas(16) constexpr double kOne[2] = {1, 1};
alignas(16) constexpr double kThree[2] = {3, 3};
alignas(16) constexpr double kFour[2] = {4, 4};
alignas(16) constexpr double kAnglePads[2] = {-kAnglePad, kAnglePad};  // the start's and the end's
alignas(16) constexpr uint64_t kMagnitude[2] = {0x7fffffffffffffff, 0x7fffffffffffffff};

} // namespace

// ---------------------------------------------------------------------------------------------
// Build
// ---------------------------------------------------------------------------------------------

uint32_t RingIndex::BinOf(double q) const {
    const double b = q * binScale_[0];  // bins / 4 is exact: the same as q * bins / 4
    return b <= 0 ? 0 : b >= lastBinAt_[0] ? lastBin_ : uint32_t(b);
}

bool RingIndex::Build(std::span<const Vec2> points, uint32_t edges) {
    binStart_.clear();
    binEdges_.clear();
    if (edges < kMinEdges || points.size() < size_t(edges) + 1) return false;
    double sx = 0, sy = 0;
    for (uint32_t e = 0; e < edges; ++e) {
        sx += points[e].x;
        sy += points[e].y;
    }
    const double cx = sx / edges, cy = sy / edges;
    // Every edge turns the same way round the centre, through one full turn in all.
    int sign = 0;
    double turning = 0, inner = INFINITY, outer = 0;
    for (uint32_t e = 0; e < edges; ++e) {
        const double ax = points[e].x - cx, ay = points[e].y - cy;
        const double ex = points[e + 1].x - cx - ax, ey = points[e + 1].y - cy - ay;
        const double cross = ax * ey - ay * ex;  // also a x b about the centre
        const double len = std::hypot(ex, ey);
        if (!(cross != 0) || !(len > 0)) return false;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        else if (s != sign) return false;
        turning += std::atan2(cross, ax * (ax + ex) + ay * (ay + ey));
        inner = std::min(inner, std::fabs(cross) / len);  // the edge's line
        for (double u : {-kWiden, 1 + kWiden}) outer = std::max(outer, std::hypot(ax + u * ex, ay + u * ey));
    }
    if (std::fabs(std::fabs(turning) - 2 * std::numbers::pi) > 1e-6 || !(inner >= kMinInnerRatio * outer)) return false;

    cx_ = cx;
    cy_ = cy;
    const double pad = kRadiusPad * outer;
    inner2_ = (inner - pad) * (inner - pad);
    outer_ = outer + pad;
    outer2_ = outer_ * outer_;
    // Bins of pseudo-angle, about two per edge; an edge goes into every bin its widened angles
    // meet (counted first, then filled).
    const uint32_t bins = std::bit_ceil(2 * edges);
    binStart_.assign(size_t(bins) + 1, 0);
    lastBin_ = bins - 1;
    binScale_[0] = binScale_[1] = double(bins) / 4;
    lastBinAt_[0] = lastBinAt_[1] = double(lastBin_);
    auto binsOf = [&](uint32_t e, uint32_t& first, uint32_t& last) {
        const double ax = points[e].x - cx, ay = points[e].y - cy;
        const double ex = points[e + 1].x - cx - ax, ey = points[e + 1].y - cy - ay;
        double q0 = PseudoAngle(ax - kWiden * ex, ay - kWiden * ey);
        double q1 = PseudoAngle(ax + (1 + kWiden) * ex, ay + (1 + kWiden) * ey);
        if (sign < 0) std::swap(q0, q1);  // counter-clockwise from q0 to q1
        first = BinOf(Wrap(q0 - kAnglePad));
        last = BinOf(Wrap(q1 + kAnglePad));
    };
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<uint32_t> cursor;
        if (pass == 1) {
            for (uint32_t b = 0; b < bins; ++b) binStart_[b + 1] += binStart_[b];
            binEdges_.resize(binStart_[bins]);
            cursor.assign(binStart_.begin(), binStart_.end() - 1);
        }
        for (uint32_t e = 0; e < edges; ++e) {
            uint32_t first = 0, last = 0;
            binsOf(e, first, last);
            for (uint32_t b = first;; b = (b + 1) & (bins - 1)) {
                if (pass == 0) ++binStart_[b + 1];
                else binEdges_[cursor[b]++] = e;
                if (b == last) break;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Cast
// ---------------------------------------------------------------------------------------------

// Inlined into Cast: it runs once or twice per cast.
[[gnu::always_inline]] inline void RingIndex::CastArc(EdgeRay& ray, std::span<const EdgeCoef> coef, double t0, double t1,
                                                      std::optional<EdgeHit>& best) const {
    if (!(t0 <= t1)) return;
    const double ox = ray.ox - cx_, oy = ray.oy - cy_;
    uint32_t first = 0, last = 0;
#if defined(__SSE2__)
    // Both ends at once, each lane the scalar steps below in their order (an SSE maximum or
    // minimum returns its second operand on a NaN, as the clamp of BinOf gives bin 0 for one).
    const __m128d t = _mm_setr_pd(t0, t1);
    const __m128d x = _mm_add_pd(_mm_set1_pd(ox), _mm_mul_pd(t, _mm_set1_pd(ray.dx)));
    const __m128d y = _mm_add_pd(_mm_set1_pd(oy), _mm_mul_pd(t, _mm_set1_pd(ray.dy)));
    const __m128d magnitude = _mm_castsi128_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(kMagnitude)));
    const __m128d zero = _mm_setzero_pd();
    const __m128d p = _mm_div_pd(x, _mm_add_pd(_mm_and_pd(x, magnitude), _mm_and_pd(y, magnitude)));
    const __m128d upper = _mm_cmpge_pd(y, zero);
    __m128d q = _mm_or_pd(_mm_and_pd(upper, _mm_sub_pd(_mm_load_pd(kOne), p)), _mm_andnot_pd(upper, _mm_add_pd(_mm_load_pd(kThree), p)));
    // px * qy - py * qx: lane 0 of x times y swapped, less lane 1.
    const __m128d cross = _mm_mul_pd(x, _mm_shuffle_pd(y, y, 1));
    if (_mm_cvtsd_f64(cross) - _mm_cvtsd_f64(_mm_unpackhi_pd(cross, cross)) < 0) q = _mm_shuffle_pd(q, q, 1);
    q = _mm_add_pd(q, _mm_load_pd(kAnglePads));
    const __m128d four = _mm_load_pd(kFour);
    q = _mm_sub_pd(_mm_add_pd(q, _mm_and_pd(_mm_cmplt_pd(q, zero), four)), _mm_and_pd(_mm_cmpge_pd(q, four), four));
    const __m128d b = _mm_min_pd(_mm_max_pd(_mm_mul_pd(q, _mm_load_pd(binScale_)), zero), _mm_load_pd(lastBinAt_));
    const __m128i bins = _mm_cvttpd_epi32(b);
    first = uint32_t(_mm_cvtsi128_si32(bins));
    last = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(bins, 1)));
#else
    const double px = ox + t0 * ray.dx, py = oy + t0 * ray.dy;
    const double qx = ox + t1 * ray.dx, qy = oy + t1 * ray.dy;
    // The run subtends less than half a turn: its angles lie counter-clockwise from q0 to q1.
    double q0 = PseudoAngle(px, py), q1 = PseudoAngle(qx, qy);
    if (px * qy - py * qx < 0) std::swap(q0, q1);
    first = BinOf(Wrap(q0 - kAnglePad));
    last = BinOf(Wrap(q1 + kAnglePad));
#endif
    for (uint32_t bin = first;; bin = (bin + 1) & lastBin_) {
        for (uint32_t i = binStart_[bin], end = binStart_[bin + 1]; i < end; ++i) {
            const uint32_t e = binEdges_[i];
            KeepCloserEdge(ray, coef[e], e, best);
        }
        if (bin == last) break;
    }
}

std::optional<EdgeHit> RingIndex::Cast(const Ray2& ray, std::span<const EdgeCoef> coef) const {
    std::optional<EdgeHit> best;
    if (!Ready()) return best;
    EdgeRay r(ray);  // maxT falls to the best crossing so far
    const double sx = r.ox - cx_, sy = r.oy - cy_;
    const double dx = r.dx, dy = r.dy;
    const double a = dx * dx + dy * dy;
    if (!(a > 0)) return best;
    // |origin + t dir - centre|^2 = R^2 at t = (-b +- sqrt(a R^2 - x^2)) / a, where x is the
    // cross product (no cancellation for rays that pass far from the centre).
    const double b = sx * dx + sy * dy;
    const double x = sx * dy - sy * dx;
    const double outerDisc = a * outer2_ - x * x;
    if (outerDisc < 0) return best;  // the ray's line passes outside the ring
    // The range's slack, kRangePad (|s| + outer) / |d|, taken a little larger without roots:
    // |s| <= |sx| + |sy|, and 1 / |d| = sqrt(1 / a) <= (1 + 1 / a) / 2. Multiplying by 1 / a
    // instead of dividing rounds once more, far below the radii's padding.
    const double ia = 1 / a;
    const double slack = kRangePad * (std::fabs(sx) + std::fabs(sy) + outer_) * (0.5 + 0.5 * ia);
    const double lo = -slack, hi = double(ray.maxT) * (1 + kRangePad) + slack;
    const double so = std::sqrt(outerDisc);
    const double out0 = (-b - so) * ia, out1 = (-b + so) * ia;
    const double innerDisc = a * inner2_ - x * x;
    if (innerDisc <= 0) {  // one run: the line stays within the ring
        CastArc(r, coef, std::max(out0, lo), std::min(out1, hi), best);
        return best;
    }
    const double si = std::sqrt(innerDisc);
    const double in0 = (-b - si) * ia, in1 = (-b + si) * ia;
    CastArc(r, coef, std::max(out0, lo), std::min(in0, hi), best);
    // The far run lies beyond every crossing of the near one.
    if (!best || double(best->t) >= in1 - slack) CastArc(r, coef, std::max(in1, lo), std::min(out1, hi), best);
    return best;
}

} // namespace engine

// SlabPair.h: the slab test of two boxes against one ray at once, for the broad phase's walk.
//
// A pair is stored axis by axis ({lo.x of both, lo.y of both}, the same for hi), so one SSE
// register holds one bound of both boxes on both axes. The entries are RaySlabs::Entry's to
// the bit: the same subtractions and products, and the minima and maxima taken with the same
// operands in the same order (an SSE min or max returns its second operand on a tie, as the
// scalar comparisons do). Without SSE the scalar test runs.
#pragma once

#include "engine/physics2d/ShapeCasts.h"

#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

// Two boxes laid out for the pair test.
struct BoxPair {
    float lo[4];  // lo.x of boxes 0 and 1, then lo.y of both
    float hi[4];  // hi.x of boxes 0 and 1, then hi.y of both

    // Stores box k (0 or 1).
    void Set(int k, Vec2 l, Vec2 h) {
        lo[k] = l.x;
        lo[2 + k] = l.y;
        hi[k] = h.x;
        hi[2 + k] = h.y;
    }
    Vec2 Lo(int k) const { return {lo[k], lo[2 + k]}; }
    Vec2 Hi(int k) const { return {hi[k], hi[2 + k]}; }
};

// A ray made ready for pair tests.
class RaySlabPair {
public:
    explicit RaySlabPair(const RaySlabs& s) {
#if !defined(__SSE2__)
        slabs_ = s;
#else
        origin_ = _mm_setr_ps(s.origin.x, s.origin.x, s.origin.y, s.origin.y);
        inv_ = _mm_setr_ps(s.inv.x, s.inv.x, s.inv.y, s.inv.y);
        const float fx = s.flatX ? 1.0f : 0.0f, fy = s.flatY ? 1.0f : 0.0f;
        flat_ = _mm_cmpneq_ps(_mm_setr_ps(fx, fx, fy, fy), _mm_setzero_ps());
        anyFlat_ = s.flatX || s.flatY;
#endif
    }

    // Entries of both boxes within [0, maxT] into t[0] and t[1]; bit k of the result is set
    // when box k is entered (t[k] is then RaySlabs::Entry's value; otherwise undefined).
    int Entries(const BoxPair& b, float maxT, float t[4]) const {
#if defined(__SSE2__)
        const __m128 lo = _mm_loadu_ps(b.lo), hi = _mm_loadu_ps(b.hi);
        const __m128 ta = _mm_mul_ps(_mm_sub_ps(lo, origin_), inv_);
        const __m128 tb = _mm_mul_ps(_mm_sub_ps(hi, origin_), inv_);
        // After the swap: near = ta > tb ? tb : ta, far = ta > tb ? ta : tb.
        __m128 tnear = _mm_min_ps(tb, ta);
        __m128 tfar = _mm_max_ps(ta, tb);
        __m128 outside = _mm_setzero_ps();
        if (anyFlat_) {
            // A flat axis bounds nothing; the origin must lie within its slab.
            const __m128 inf = _mm_set1_ps(INFINITY);
            tnear = _mm_or_ps(_mm_and_ps(flat_, _mm_sub_ps(_mm_setzero_ps(), inf)), _mm_andnot_ps(flat_, tnear));
            tfar = _mm_or_ps(_mm_and_ps(flat_, inf), _mm_andnot_ps(flat_, tfar));
            outside = _mm_and_ps(flat_, _mm_or_ps(_mm_cmplt_ps(origin_, lo), _mm_cmpgt_ps(origin_, hi)));
            outside = _mm_or_ps(outside, _mm_movehl_ps(outside, outside));
        }
        // x first, then y, as the scalar test: t0 = max(near, t0), t1 = min(far, t1).
        __m128 t0 = _mm_max_ps(tnear, _mm_setzero_ps());
        __m128 t1 = _mm_min_ps(tfar, _mm_set1_ps(maxT));
        t0 = _mm_max_ps(_mm_movehl_ps(tnear, tnear), t0);
        t1 = _mm_min_ps(_mm_movehl_ps(tfar, tfar), t1);
        _mm_storeu_ps(t, t0);
        return _mm_movemask_ps(_mm_andnot_ps(outside, _mm_cmple_ps(t0, t1))) & 3;
#else
        t[0] = slabs_.Entry(b.Lo(0), b.Hi(0), maxT);
        t[1] = slabs_.Entry(b.Lo(1), b.Hi(1), maxT);
        return (t[0] >= 0 ? 1 : 0) | (t[1] >= 0 ? 2 : 0);
#endif
    }

private:
#if !defined(__SSE2__)
    RaySlabs slabs_{Ray2{}};
#else
    __m128 origin_, inv_;  // the origin and the inverse direction, x twice then y twice
    __m128 flat_;          // lanes of a flat axis
    bool anyFlat_ = false;
#endif
};

// A ray made ready for a tree walk: RaySlabPair's test with the walk's bound and layer mask
// held ready between steps, and a flat axis handled by arithmetic instead of a branch. A flat
// lane's inverse is +infinity, so (bound - origin) * inverse is -inf below the origin, +inf
// above it and NaN on it; the same min and max steps (a NaN operand yields the second) then
// give -inf..+inf for a slab holding the origin, on its edges too, and an empty range for one
// that does not, while the other axis's entries stay as they were. The bound is kept finite
// (at most the largest float), so an empty +inf..+inf range is never taken for an entry.
class PairWalk {
public:
    explicit PairWalk(const Ray2& ray, uint32_t mask) {
#if !defined(__SSE2__)
        slabs_ = RaySlabs(ray);
        mask_ = mask;
#else
        origin_ = _mm_setr_ps(ray.origin.x, ray.origin.x, ray.origin.y, ray.origin.y);
        const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), _mm_setr_ps(ray.dir.x, ray.dir.x, ray.dir.y, ray.dir.y));
        // RaySlabs' flat axes: a zero component, or one whose inverse overflows (NaN too).
        const __m128 infinity = _mm_set1_ps(INFINITY);
        const __m128 flat = _mm_cmpnlt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), inv), infinity);
        inv_ = _mm_or_ps(_mm_and_ps(flat, infinity), _mm_andnot_ps(flat, inv));
        mask_ = _mm_set1_epi32(int(mask));
#endif
        SetBound(ray.maxT > std::numeric_limits<float>::max() ? std::numeric_limits<float>::max() : ray.maxT);
    }

    // Lowers the bound the next tests use (never above the ray's).
    void SetBound(float maxT) {
#if !defined(__SSE2__)
        bound_ = maxT;
#else
        bound_ = _mm_set1_ps(maxT);
#endif
    }

    // RaySlabPair::Entries within the bound, with bit k also cleared when bits[k] misses the mask
    // (unless kMasked is false: the caller knows every box's bits meet it).
    template <bool kMasked = true>
    int Entries(const BoxPair& b, const uint32_t bits[2], float t[4]) const {
#if defined(__SSE2__)
        const __m128 lo = _mm_loadu_ps(b.lo), hi = _mm_loadu_ps(b.hi);
        const __m128 ta = _mm_mul_ps(_mm_sub_ps(lo, origin_), inv_);
        const __m128 tb = _mm_mul_ps(_mm_sub_ps(hi, origin_), inv_);
        const __m128 tnear = _mm_min_ps(tb, ta);
        const __m128 tfar = _mm_max_ps(ta, tb);
        __m128 t0 = _mm_max_ps(tnear, _mm_setzero_ps());
        __m128 t1 = _mm_min_ps(tfar, bound_);
        t0 = _mm_max_ps(_mm_movehl_ps(tnear, tnear), t0);
        t1 = _mm_min_ps(_mm_movehl_ps(tfar, tfar), t1);
        _mm_storeu_ps(t, t0);
        if constexpr (!kMasked) return _mm_movemask_ps(_mm_cmple_ps(t0, t1)) & 3;
        const __m128i picked = _mm_and_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bits)), mask_);
        const __m128 off = _mm_castsi128_ps(_mm_cmpeq_epi32(picked, _mm_setzero_si128()));
        // Lanes 2 and 3 carry no bits (the load clears them), so only bits 0 and 1 can be set.
        return _mm_movemask_ps(_mm_andnot_ps(off, _mm_cmple_ps(t0, t1)));
#else
        int entered = 0;
        for (int k = 0; k < 2; ++k) {
            t[k] = slabs_.Entry(b.Lo(k), b.Hi(k), bound_);
            if (t[k] >= 0 && (!kMasked || (bits[k] & mask_) != 0)) entered |= 1 << k;
        }
        return entered;
#endif
    }

private:
#if !defined(__SSE2__)
    RaySlabs slabs_{Ray2{}};
    float bound_ = 0;
    uint32_t mask_ = 0;
#else
    __m128 origin_, inv_;  // the origin and the inverse direction (+inf when flat), x twice then y twice
    __m128 bound_;         // the bound, four times
    __m128i mask_;         // the mask, four times
#endif
};

} // namespace engine

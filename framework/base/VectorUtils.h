// VectorUtils.h: copies of a vector with one component replaced or moved, and averages.
#pragma once

#include "engine/math/Vector.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>
#include <utility>

namespace Zantic::Zanlib {

// --- Replacing one component ---
constexpr engine::Vec2 WithX(engine::Vec2 v, float x) { return {x, v.y}; }
constexpr engine::Vec2 WithY(engine::Vec2 v, float y) { return {v.x, y}; }
constexpr engine::Vec3 WithX(engine::Vec3 v, float x) { return {x, v.y, v.z}; }
constexpr engine::Vec3 WithY(engine::Vec3 v, float y) { return {v.x, y, v.z}; }
constexpr engine::Vec3 WithZ(engine::Vec3 v, float z) { return {v.x, v.y, z}; }

// --- Adding to one component ---
constexpr engine::Vec2 WithXDelta(engine::Vec2 v, float dx) { return {v.x + dx, v.y}; }
constexpr engine::Vec2 WithYDelta(engine::Vec2 v, float dy) { return {v.x, v.y + dy}; }
constexpr engine::Vec3 WithXDelta(engine::Vec3 v, float dx) { return {v.x + dx, v.y, v.z}; }
constexpr engine::Vec3 WithYDelta(engine::Vec3 v, float dy) { return {v.x, v.y + dy, v.z}; }
constexpr engine::Vec3 WithZDelta(engine::Vec3 v, float dz) { return {v.x, v.y, v.z + dz}; }

// --- Averages ---

// Component-wise sum divided by the count; an empty sequence gives NaN in every component.
template <typename Range, typename V = std::decay_t<decltype(*std::begin(std::declval<const Range&>()))>>
V Average(const Range& vectors) {
    V sum{};
    float n = 0;
    for (const V& v : vectors) { sum += v; n += 1; }
    if (n == 0) return sum * std::numeric_limits<float>::quiet_NaN();
    return sum / n;
}

} // namespace Zantic::Zanlib

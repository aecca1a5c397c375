// UIGeometry.h: the plain geometry of the UI: rectangles and 2-D affine maps.
//
// UI coordinates have y up. A node's local space has its origin at its pivot; "world" space is
// the screen in pixels with the origin at the bottom-left corner (the renderer flips y once when
// it draws, the pointer feed once when it reads the platform's events).
#pragma once

#include "engine/math/Vector.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::ui {

// An axis-aligned rectangle: `min` its bottom-left corner, `size` its extent (y up).
struct UIRect {
    Vec2 min;   // bottom-left corner
    Vec2 size;  // width and height (not negative in a resolved rect)

    constexpr Vec2 Max() const { return min + size; }
    constexpr Vec2 Center() const { return min + size * 0.5f; }
    constexpr float Width() const { return size.x; }
    constexpr float Height() const { return size.y; }
    // Inside, edges included on the bottom-left and excluded on the top-right (so two touching
    // rectangles never both contain a point).
    constexpr bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }
    // The overlap of two rectangles (zero size when they do not meet).
    static UIRect Intersect(const UIRect& a, const UIRect& b) {
        const Vec2 lo{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)};
        const Vec2 hi{std::min(a.Max().x, b.Max().x), std::min(a.Max().y, b.Max().y)};
        return {lo, {std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y)}};
    }
    // The smallest rectangle around four points.
    static UIRect Bounds(const std::array<Vec2, 4>& pts) {
        Vec2 lo = pts[0], hi = pts[0];
        for (const Vec2& p : pts) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        return {lo, hi - lo};
    }
    constexpr bool operator==(const UIRect&) const = default;
};

// p -> origin + xAxis * p.x + yAxis * p.y: a node's local space carried to world space.
struct Affine2 {
    Vec2 xAxis{1, 0};  // image of the local x unit
    Vec2 yAxis{0, 1};  // image of the local y unit
    Vec2 origin{};     // image of the local origin

    constexpr Vec2 Apply(Vec2 p) const { return origin + xAxis * p.x + yAxis * p.y; }
    constexpr Vec2 ApplyVector(Vec2 v) const { return xAxis * v.x + yAxis * v.y; }
    // The inverse map; a degenerate map (zero scale) sends everything to the origin.
    Affine2 Inverse() const {
        const float det = xAxis.x * yAxis.y - yAxis.x * xAxis.y;
        if (std::abs(det) < 1e-12f) return {{0, 0}, {0, 0}, {0, 0}};
        const Vec2 ix{yAxis.y / det, -xAxis.y / det};
        const Vec2 iy{-yAxis.x / det, xAxis.x / det};
        Affine2 inv{ix, iy, {}};
        inv.origin = -inv.ApplyVector(origin);
        return inv;
    }
    // Translation by t, then this map's parent (this * translate * scale-rotate).
    static Affine2 TRS(Vec2 t, float degrees, Vec2 scale) {
        const float r = degrees * 3.14159265358979f / 180.0f;
        const float c = std::cos(r), s = std::sin(r);
        return {{c * scale.x, s * scale.x}, {-s * scale.y, c * scale.y}, t};
    }
};

// Composition: (a * b).Apply(p) == a.Apply(b.Apply(p)).
constexpr Affine2 operator*(const Affine2& a, const Affine2& b) {
    return {a.ApplyVector(b.xAxis), a.ApplyVector(b.yAxis), a.Apply(b.origin)};
}

} // namespace engine::ui

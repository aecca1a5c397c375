/*
 * Works out in degrees how a beam splits at a glass surface, with no state kept between calls. A
 * colour becomes a hue, a wavelength and then a refraction index. The indices n1 (the side the
 * beam comes from) and n2 (the side it enters) give the refracted angle and the total reflection
 * test, and the coefficient functions take both results as arguments, so callers compute those
 * first from the same indices.
 */
#include "game/geometry/BeamOptics.h"

#include <algorithm>
#include <cmath>

namespace Solvane::BeamOptics {

using engine::Vec2;

// ---------------------------------------------------------------------------------------------
// Angles
// ---------------------------------------------------------------------------------------------

float SignedAngle(Vec2 a, Vec2 b) {
    // The cross and dot products go to atan2, so the vectors need not be unit length: (1, 0) to
    // (0, 1) gives 90.
    float deg = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) * kRadToDeg;
    // Opposite vectors can come out as -180, which is moved to 180 to keep one value for a half
    // turn.
    if (deg <= -180.0f) deg += 360.0f;
    return deg;
}

Vec2 Rotate(Vec2 v, float degrees) {
    float r = degrees * kDegToRad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// ---------------------------------------------------------------------------------------------
// Dispersion
// ---------------------------------------------------------------------------------------------

namespace {
// Hue as a fraction of the colour circle in [0, 1): red 0, green 2/6, blue 4/6.
float Hue(engine::Color c) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    float d = mx - mn;
    // Greys have no hue; they count as red, and the division by d is avoided.
    if (d <= 0) return 0;
    float h;
    if (mx == c.r) h = (c.g - c.b) / d;
    else if (mx == c.g) h = 2 + (c.b - c.r) / d;
    else h = 4 + (c.r - c.g) / d;
    h /= 6;
    if (h < 0) h += 1;
    // Adding 1 to a tiny negative hue can round to exactly 1, which wraps back to 0.
    return h >= 1 ? 0 : h;
}
} // namespace

// Pure blue, hue 0.667, gives about 507 nm.
float WavelengthOfColor(engine::Color color) { return 620.0f - 170.0f * Hue(color); }

double WavelengthMicrons(engine::Color color) { return static_cast<double>(WavelengthOfColor(color)) / 1000.0; }

float RefractionIndexForColor(const GlassProperties& glass, engine::Color color) {
    return RefractionIndexAt(glass, WavelengthMicrons(color));
}

// ---------------------------------------------------------------------------------------------
// Surface
// ---------------------------------------------------------------------------------------------

float RefractionAngle(float incidenceDeg, float n1, float n2) {
    float s = n1 / n2 * std::sin(incidenceDeg * kDegToRad);
    // Past the critical angle the sine exceeds 1, for example 1.5 * sin 60 = 1.3; the clamp yields
    // 90 degrees instead of NaN.
    float r = std::asin(std::clamp(s, -1.0f, 1.0f)) * kRadToDeg;
    return incidenceDeg < 0 ? -std::fabs(r) : std::fabs(r);
}

bool IsTotalInternalReflection(float incidenceDeg, float n1, float n2) {
    // Testing n2 < n1 first keeps the asin argument below 1. From 1.5 into 1 the critical angle is
    // about 41.8 degrees.
    return n2 < n1 && std::asin(n2 / n1) * kRadToDeg < std::fabs(incidenceDeg);
}

float ReflectionCoefficientSchlick(float n1, float n2, float incidenceDeg, float refractionDeg, bool tir) {
    if (tir) return 1;
    float r0 = (n1 - n2) / (n1 + n2);
    r0 *= r0;
    // Uses the angle on the side with the lower index, which is the larger of the two.
    float theta = n1 > n2 ? refractionDeg : incidenceDeg;
    float k = 1 - std::cos(theta * kDegToRad);
    return r0 + (1 - r0) * k * k * k * k * k;
}

float ReflectionCoefficientFresnel(float n1, float n2, float incidenceDeg, float refractionDeg, bool tir) {
    if (tir) return 1;
    float ci = std::cos(incidenceDeg * kDegToRad);
    float ct = std::cos(refractionDeg * kDegToRad);
    float rp = (ci * n2 - ct * n1) / (ci * n2 + ct * n1);
    float rs = (ci * n1 - ct * n2) / (ci * n1 + ct * n2);
    return (rp * rp + rs * rs) / 2;
}

float ReflectionCoefficient(float n1, float n2, float incidenceDeg, float refractionDeg, bool tir,
                            float reflectivity, bool useFresnel) {
    float a = 0;
    if (std::fabs(n1 - n2) > 0.001f)
        a = useFresnel ? ReflectionCoefficientFresnel(n1, n2, incidenceDeg, refractionDeg, tir)
                       : ReflectionCoefficientSchlick(n1, n2, incidenceDeg, refractionDeg, tir);
    // Reflectivity takes its share of what would pass through: a = 0.04 with 0.5 gives 0.04 + 0.96
    // * 0.5 = 0.52.
    return reflectivity > 0 ? a + (1 - a) * reflectivity : a;
}

} // namespace Solvane::BeamOptics

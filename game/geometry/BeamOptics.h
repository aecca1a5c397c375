// BeamOptics.h: the surface maths of a beam meeting glass, free of scene objects.
//
// Angles are degrees, counter-clockwise positive in the x-y plane; degrees become radians with
// kDegToRad and radians degrees with kRadToDeg. A signed angle from a to b lies in (-180, 180].
// The refraction index follows Cauchy's law over a wavelength taken from the beam colour's hue
// (lambda = 620 - 170 * hue nanometres), so violet bends more than red (dispersion).
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <algorithm>
#include <cmath>

namespace Solvane {

// The optical data of a glass material.
struct GlassProperties {
    double Cauchy_B = 1.522;              // constant term of the index
    double Cauchy_C = 0.00459;            // square micrometres
    float Reflectivity = 0;               // extra reflectivity on entry
    float LerpToOriginalIntensity = 0;    // how far split branches are pulled to full intensity
};

namespace BeamOptics {

inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.29578f;

// Signed angle from a to b in degrees, in (-180, 180].
float SignedAngle(engine::Vec2 a, engine::Vec2 b);
// v turned counter-clockwise by `degrees`.
engine::Vec2 Rotate(engine::Vec2 v, float degrees);

// Wavelength in nanometres of a colour: 620 - 170 * hue.
float WavelengthOfColor(engine::Color color);
// The same in micrometres, the unit of Cauchy's law (a beam takes it once per trace).
double WavelengthMicrons(engine::Color color);
// Cauchy index B + C / lambda^2 with lambda in micrometres.
float RefractionIndexForColor(const GlassProperties& glass, engine::Color color);
// The same from the wavelength in micrometres.
inline float RefractionIndexAt(const GlassProperties& glass, double lambda);

// asin(n1 / n2 * sin(theta_i)) in degrees, keeping the sign of theta_i.
float RefractionAngle(float incidenceDeg, float n1, float n2);
// Total internal reflection: n2 < n1 and the critical angle asin(n2 / n1) < |theta_i|.
bool IsTotalInternalReflection(float incidenceDeg, float n1, float n2);
// Schlick's approximation (1 under total internal reflection).
float ReflectionCoefficientSchlick(float n1, float n2, float incidenceDeg, float refractionDeg, bool tir);
// Mean of the squared Fresnel amplitude coefficients (1 under total internal reflection).
float ReflectionCoefficientFresnel(float n1, float n2, float incidenceDeg, float refractionDeg, bool tir);
// 0 for |n1 - n2| <= 0.001, else Schlick or Fresnel; then raised by `reflectivity` when > 0.
float ReflectionCoefficient(float n1, float n2, float incidenceDeg, float refractionDeg, bool tir,
                            float reflectivity, bool useFresnel);
// a + (b - a) * t with t clamped to [0, 1].
inline float Lerp(float a, float b, float t);

// ---- Vector forms ----
// The same surface maths from sines and cosines read off the unit vectors, without a
// trigonometric call: the tracer's form. The results agree with the angle forms above to single
// precision (the angles' own degree conversions round at about the same size).

// The incidence at a surface: cos and sin of theta_i, the signed angle from nrm to -dir.
struct Incidence {
    float cosI = 1;             // >= 0 when nrm faces the side the ray came from
    float sinI = 0;             // signed like theta_i
};
// The refracted ray's angle theta_r from -nrm, as its cos and its sin (signed like theta_i).
struct Refraction {
    float cosR = 1;
    float sinR = 0;
};

// theta_i of a unit direction meeting a unit normal.
inline Incidence IncidenceOf(engine::Vec2 nrm, engine::Vec2 dir);
// Snell's law: sin theta_r = n1 / n2 * sin theta_i (clamped to [-1, 1], as asin is).
inline Refraction RefractionOf(Incidence i, float n1, float n2);
// Total internal reflection: n2 < n1 and sin of the critical angle (n2 / n1) < |sin theta_i|.
inline bool IsTotalInternalReflection(Incidence i, float n1, float n2);
// Schlick's approximation with theta as its cos: theta_r when n1 > n2, else theta_i.
inline float ReflectionCoefficientSchlick(float n1, float n2, Incidence i, Refraction r, bool tir);
// Fresnel's mean with ci = cos theta_i and ct = cos theta_r.
inline float ReflectionCoefficientFresnel(float n1, float n2, Incidence i, Refraction r, bool tir);
// 0 for |n1 - n2| <= 0.001, else Schlick or Fresnel; then raised by `reflectivity` when > 0.
inline float ReflectionCoefficient(float n1, float n2, Incidence i, Refraction r, bool tir, float reflectivity,
                                   bool useFresnel);
// The reflected direction: nrm turned by -theta_i (dir mirrored about the normal).
inline engine::Vec2 ReflectedDirection(engine::Vec2 nrm, engine::Vec2 dir);
// The refracted direction: -nrm turned by theta_r.
inline engine::Vec2 RefractedDirection(engine::Vec2 nrm, Refraction r);

// ---------------------------------------------------------------------------------------------
// Inline: the vector forms run at every surface a beam meets
// ---------------------------------------------------------------------------------------------

inline float RefractionIndexAt(const GlassProperties& glass, double lambda) {
    return static_cast<float>(glass.Cauchy_B + glass.Cauchy_C / (lambda * lambda));
}

inline float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

inline Incidence IncidenceOf(engine::Vec2 nrm, engine::Vec2 dir) {
    const engine::Vec2 in{-dir.x, -dir.y};
    return {nrm.x * in.x + nrm.y * in.y, nrm.x * in.y - nrm.y * in.x};
}

inline Refraction RefractionOf(Incidence i, float n1, float n2) {
    const float s = std::clamp(n1 / n2 * i.sinI, -1.0f, 1.0f);
    // (1 - s)(1 + s) rather than 1 - s^2: exact where s nears 1 (grazing refraction).
    return {std::sqrt(std::max(0.0f, (1 - s) * (1 + s))), s};
}

inline bool IsTotalInternalReflection(Incidence i, float n1, float n2) { return n2 < n1 && n2 / n1 < std::fabs(i.sinI); }

inline float ReflectionCoefficientSchlick(float n1, float n2, Incidence i, Refraction r, bool tir) {
    if (tir) return 1;
    float r0 = (n1 - n2) / (n1 + n2);
    r0 *= r0;
    float k = 1 - (n1 > n2 ? r.cosR : i.cosI);
    return r0 + (1 - r0) * k * k * k * k * k;
}

inline float ReflectionCoefficientFresnel(float n1, float n2, Incidence i, Refraction r, bool tir) {
    if (tir) return 1;
    const float ci = i.cosI, ct = r.cosR;
    float rp = (ci * n2 - ct * n1) / (ci * n2 + ct * n1);
    float rs = (ci * n1 - ct * n2) / (ci * n1 + ct * n2);
    return (rp * rp + rs * rs) / 2;
}

inline float ReflectionCoefficient(float n1, float n2, Incidence i, Refraction r, bool tir, float reflectivity,
                                   bool useFresnel) {
    float a = 0;
    if (std::fabs(n1 - n2) > 0.001f)
        a = useFresnel ? ReflectionCoefficientFresnel(n1, n2, i, r, tir) : ReflectionCoefficientSchlick(n1, n2, i, r, tir);
    return reflectivity > 0 ? a + (1 - a) * reflectivity : a;
}

inline engine::Vec2 ReflectedDirection(engine::Vec2 nrm, engine::Vec2 dir) {
    const float d = 2 * (nrm.x * dir.x + nrm.y * dir.y);
    return {dir.x - nrm.x * d, dir.y - nrm.y * d};
}

inline engine::Vec2 RefractedDirection(engine::Vec2 nrm, Refraction r) {
    // -nrm * cos + perp(-nrm) * sin, perp turning counter-clockwise.
    return {-nrm.x * r.cosR + nrm.y * r.sinR, -nrm.y * r.cosR - nrm.x * r.sinR};
}

} // namespace BeamOptics
} // namespace Solvane

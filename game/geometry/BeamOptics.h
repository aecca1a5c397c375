// BeamOptics.h: the surface maths of a beam meeting glass, free of scene objects.
//
// Angles are degrees, counter-clockwise positive in the x-y plane; degrees become radians with
// kDegToRad and radians degrees with kRadToDeg. A signed angle from a to b lies in (-180, 180].
// The refraction index follows Cauchy's law over a wavelength taken from the beam colour's hue
// (lambda = 620 - 170 * hue nanometres), so violet bends more than red (dispersion).
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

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
// Cauchy index B + C / lambda^2 with lambda in micrometres.
float RefractionIndexForColor(const GlassProperties& glass, engine::Color color);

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
float Lerp(float a, float b, float t);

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
Incidence IncidenceOf(engine::Vec2 nrm, engine::Vec2 dir);
// Snell's law: sin theta_r = n1 / n2 * sin theta_i (clamped to [-1, 1], as asin is).
Refraction RefractionOf(Incidence i, float n1, float n2);
// Total internal reflection: n2 < n1 and sin of the critical angle (n2 / n1) < |sin theta_i|.
bool IsTotalInternalReflection(Incidence i, float n1, float n2);
// Schlick's approximation with theta as its cos: theta_r when n1 > n2, else theta_i.
float ReflectionCoefficientSchlick(float n1, float n2, Incidence i, Refraction r, bool tir);
// Fresnel's mean with ci = cos theta_i and ct = cos theta_r.
float ReflectionCoefficientFresnel(float n1, float n2, Incidence i, Refraction r, bool tir);
// 0 for |n1 - n2| <= 0.001, else Schlick or Fresnel; then raised by `reflectivity` when > 0.
float ReflectionCoefficient(float n1, float n2, Incidence i, Refraction r, bool tir, float reflectivity,
                            bool useFresnel);
// The reflected direction: nrm turned by -theta_i (dir mirrored about the normal).
engine::Vec2 ReflectedDirection(engine::Vec2 nrm, engine::Vec2 dir);
// The refracted direction: -nrm turned by theta_r.
engine::Vec2 RefractedDirection(engine::Vec2 nrm, Refraction r);

} // namespace BeamOptics
} // namespace Solvane

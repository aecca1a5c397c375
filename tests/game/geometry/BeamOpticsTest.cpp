// The surface maths: the vector forms the tracer uses against the angle forms over incidences
// from normal to grazing, entering and leaving glass and between two glasses, on both sides
// of the normal; and the angle forms against values worked out by hand.
#include "game/geometry/BeamOptics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Solvane::test {
namespace {

using namespace BeamOptics;
using engine::Vec2;

constexpr double kPi = 3.14159265358979323846;

// A unit normal at `normalDeg` and a beam arriving at `thetaDeg` from it (the signed angle from
// the normal to the reversed beam).
struct Surface {
    Vec2 nrm, dir;
};
Surface At(float normalDeg, float thetaDeg) {
    const double a = normalDeg * kPi / 180, b = (normalDeg + thetaDeg) * kPi / 180;
    const Vec2 nrm{float(std::cos(a)), float(std::sin(a))};
    const Vec2 in{float(std::cos(b)), float(std::sin(b))};
    return {nrm, {-in.x, -in.y}};
}

struct IndexPair {
    const char* name;
    float n1, n2;
};

const IndexPair kPairs[] = {
    {"air into red glass", 1.0f, 1.53394f},
    {"red glass into air", 1.53394f, 1.0f},
    {"red into violet glass", 1.53394f, 1.54093f},
    {"magenta into red glass", 1.54206f, 1.53394f},
    {"equal indices", 1.53394f, 1.5341f},
};

// The two forms agree to single precision wherever the answer is well-conditioned; the
// tolerance widens only as the refracted ray nears grazing, where any float form rounds worse
// (the sine's rounding is multiplied by tan theta_r).
TEST(BeamOptics, VectorFormsMatchTheAngleForms) {
    for (const IndexPair& p : kPairs)
        for (float normal : {0.0f, 37.0f, 90.0f, 211.5f, -140.0f})
            for (float theta = -89.5f; theta <= 89.5f; theta += 0.5f) {
                SCOPED_TRACE(::testing::Message() << p.name << " normal " << normal << " theta " << theta);
                const Surface s = At(normal, theta);
                const float thetaI = SignedAngle(s.nrm, -s.dir);
                const Incidence inc = IncidenceOf(s.nrm, s.dir);
                ASSERT_NEAR(std::atan2(inc.sinI, inc.cosI) * kRadToDeg, thetaI, 2e-4f);

                const bool tirAngles = IsTotalInternalReflection(thetaI, p.n1, p.n2);
                const bool tirVectors = IsTotalInternalReflection(inc, p.n1, p.n2);
                const float critical = p.n2 < p.n1 ? std::asin(p.n2 / p.n1) * kRadToDeg : 90;
                if (std::fabs(std::fabs(thetaI) - critical) > 1e-3f) {
                    ASSERT_EQ(tirVectors, tirAngles);
                }

                const float thetaR = RefractionAngle(thetaI, p.n1, p.n2);
                const Refraction ref = RefractionOf(inc, p.n1, p.n2);
                const double grazing = std::max(1e-3, double(std::cos(thetaR * kDegToRad)));
                const float tol = float(3e-7 / grazing) + 2e-7f;
                if (!tirAngles) {
                    EXPECT_NEAR(ref.sinR, std::sin(thetaR * kDegToRad), tol);
                    EXPECT_NEAR(ref.cosR, std::cos(thetaR * kDegToRad), tol);
                    const Vec2 a = Rotate(-s.nrm, thetaR), b = RefractedDirection(s.nrm, ref);
                    EXPECT_NEAR(a.x, b.x, tol);
                    EXPECT_NEAR(a.y, b.y, tol);
                }
                const Vec2 a = Rotate(s.nrm, -thetaI), b = ReflectedDirection(s.nrm, s.dir);
                EXPECT_NEAR(a.x, b.x, 5e-7f);
                EXPECT_NEAR(a.y, b.y, 5e-7f);

                for (bool fresnel : {false, true})
                    for (float reflectivity : {0.0f, 0.3f}) {
                        const float ra = ReflectionCoefficient(p.n1, p.n2, thetaI, thetaR, tirAngles, reflectivity, fresnel);
                        const float rv = ReflectionCoefficient(p.n1, p.n2, inc, ref, tirVectors, reflectivity, fresnel);
                        if (tirAngles == tirVectors) {
                            EXPECT_NEAR(ra, rv, 20 * tol) << (fresnel ? "fresnel" : "schlick");
                        }
                    }
            }
}

// Hand-worked values.
TEST(BeamOptics, KnownSurfaces) {
    // Normal incidence into red glass: straight on, R = ((1 - n) / (1 + n))^2.
    const Surface head = At(90, 0);
    const Incidence i0 = IncidenceOf(head.nrm, head.dir);
    EXPECT_FLOAT_EQ(i0.cosI, 1);
    EXPECT_NEAR(i0.sinI, 0, 1e-7f);
    const Refraction r0 = RefractionOf(i0, 1, 1.53394f);
    const double r0Expected = std::pow((1 - 1.53394) / (1 + 1.53394), 2);
    EXPECT_NEAR(ReflectionCoefficient(1, 1.53394f, i0, r0, false, 0, false), r0Expected, 1e-6);
    const Vec2 straight = RefractedDirection(head.nrm, r0);
    EXPECT_NEAR(straight.x, head.dir.x, 1e-6f);
    EXPECT_NEAR(straight.y, head.dir.y, 1e-6f);

    // 30 degrees into index 1.5: theta_r = asin(sin 30 / 1.5) = 19.47 degrees, same side.
    for (float sign : {1.0f, -1.0f}) {
        const Surface s = At(0, 30 * sign);
        const Refraction r = RefractionOf(IncidenceOf(s.nrm, s.dir), 1, 1.5f);
        EXPECT_NEAR(std::atan2(r.sinR, r.cosR) * kRadToDeg, 19.4712f * sign, 1e-3f);
        EXPECT_NEAR(RefractionAngle(30 * sign, 1, 1.5f), 19.4712f * sign, 1e-3f);
    }

    // Leaving red glass at 45 degrees: past the critical angle (40.7), so total reflection and R = 1.
    const Surface out = At(0, 45);
    const Incidence i45 = IncidenceOf(out.nrm, out.dir);
    EXPECT_TRUE(IsTotalInternalReflection(i45, 1.53394f, 1));
    EXPECT_TRUE(IsTotalInternalReflection(45, 1.53394f, 1));
    EXPECT_FALSE(IsTotalInternalReflection(IncidenceOf(At(0, 40).nrm, At(0, 40).dir), 1.53394f, 1));
    EXPECT_FLOAT_EQ(ReflectionCoefficient(1.53394f, 1, i45, RefractionOf(i45, 1.53394f, 1), true, 0, false), 1);

    // Equal indices: no reflection, or exactly the reflectivity on entry.
    EXPECT_FLOAT_EQ(ReflectionCoefficient(1.5f, 1.5005f, i45, RefractionOf(i45, 1.5f, 1.5005f), false, 0, true), 0);
    EXPECT_FLOAT_EQ(ReflectionCoefficient(1.5f, 1.5005f, i45, RefractionOf(i45, 1.5f, 1.5005f), false, 0.25f, false), 0.25f);

    // A mirror image about the normal: the beam along -x meeting the normal (1, 0) leaves along +x;
    // at 45 degrees it turns by 90.
    const Vec2 back = ReflectedDirection({1, 0}, {-1, 0});
    EXPECT_FLOAT_EQ(back.x, 1);
    EXPECT_FLOAT_EQ(back.y, 0);
    const Vec2 turned = ReflectedDirection({1, 0}, Vec2{-1, -1} / std::sqrt(2.0f));
    EXPECT_NEAR(turned.x, 1 / std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(turned.y, -1 / std::sqrt(2.0f), 1e-6f);
}

// Grazing refraction keeps its accuracy: cos theta_r from (1 - s)(1 + s) stays close to the
// double-precision answer where 1 - s^2 would lose most digits.
TEST(BeamOptics, GrazingRefractionKeepsItsCosine) {
    for (float theta : {40.0f, 40.5f, 40.6f, 40.65f}) {
        const Surface s = At(0, theta);
        const Incidence i = IncidenceOf(s.nrm, s.dir);
        const Refraction r = RefractionOf(i, 1.53394f, 1);
        const double sinR = double(1.53394f) * double(i.sinI);
        const double cosR = std::sqrt(1 - sinR * sinR);
        EXPECT_NEAR(r.cosR, cosR, 4e-7 / cosR) << theta;
    }
}

} // namespace
} // namespace Solvane::test

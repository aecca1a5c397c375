// The beam tracer on small boards, against values worked out by hand.
#include "tests/game/level/TraceFixture.h"

#include "game/board/Glass.h"
#include "game/board/LightAffectors.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"

#include <cmath>

namespace Solvane::test {
namespace {

constexpr float kTol = 1e-3f;
constexpr double kDeg = 3.14159265358979323846 / 180.0;

void ExpectPoint(engine::Vec3 p, float x, float y, float tol = kTol) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// Schlick's R written out: r0 + (1 - r0)(1 - cos t)^5.
double Schlick(double n1, double n2, double thetaDeg) {
    double r0 = std::pow((n1 - n2) / (n1 + n2), 2);
    return r0 + (1 - r0) * std::pow(1 - std::cos(thetaDeg * kDeg), 5);
}

using TracerTest = TraceFixture;

TEST_F(TracerTest, StraightBeamEndsOnTheOrbSurfaceAndFeedsIt) {
    auto pieces = Build({{"light_source", 0, 0, 0, 0, 0, 0}, {"orb", 0, 5, 0, 0, 0, 0}});
    Step();
    ASSERT_EQ(Lines().size(), 1u);
    ExpectPoint(Lines()[0].from, 0, 0);
    ExpectPoint(Lines()[0].to, 0, 4.5f);
    EXPECT_FLOAT_EQ(Lines()[0].intensity, 1);
    EXPECT_EQ(Lines()[0].Conduit, "1.00 in-air:True");
    auto* orb = pieces[1]->GetComponent<LightCollector>();
    EXPECT_EQ(orb->State, LightCollectorState::Increasing);
    EXPECT_NEAR(orb->CumulativeEnergy, 2.0f / 60.0f, 1e-6);
}

TEST_F(TracerTest, BeamFacingNothingIsOneSegmentOfMaxLength) {
    Build({{"light_source", 1, 2, 0}});
    Step();
    ASSERT_EQ(Lines().size(), 1u);
    ExpectPoint(Lines()[0].to, 1, 102);
}

TEST_F(TracerTest, MirrorReflectsAtItsFaceWithNinetyFivePercent) {
    // Beam along +x onto a mirror turned 45 degrees: its face meets y = 0 at 3 - 0.165 * sqrt(2).
    const float hx = 3 - 0.165f * std::sqrt(2.0f);
    Build({{"light_source", 0, 0, -90}, {"mirror", 3, 0, 45}, {"orb", hx, -4, 0, 0, 0, 0}});
    Step();
    ASSERT_EQ(Lines().size(), 2u);
    ExpectPoint(Lines()[0].to, hx, 0);
    ExpectPoint(Lines()[1].from, hx, 0);
    ExpectPoint(Lines()[1].to, hx, -3.5f);
    EXPECT_NEAR(Lines()[1].intensity, 0.95f, 1e-6);
}

// Refraction through the 0.33-wide rectangle at 30 degrees incidence, per beam colour.
struct RefractionCase {
    int color;     // beam colour id
    double index;  // the glass index of that colour
};

class RectangleRefraction : public TraceFixture, public ::testing::WithParamInterface<RefractionCase> {};

TEST_P(RectangleRefraction, SnellInAndOutWithTheColoursIndex) {
    const RefractionCase c = GetParam();
    // Source at (-2, -1) aimed 30 degrees above +x (up turned by -60 degrees).
    Build({{"light_source", -2, -1, -60, 0, 0, c.color}, {"glass_rectangle", 0, 0, 0}});
    Step();
    const double entryY = -1 + 1.835 * std::tan(30 * kDeg);
    const double thetaR = std::asin(std::sin(30 * kDeg) / c.index) / kDeg;
    const double exitY = entryY + 0.33 * std::tan(thetaR * kDeg);
    const double R = Schlick(1, c.index, 30);  // Schlick uses theta_i on entry, theta_r (30) on exit
    ASSERT_EQ(Lines().size(), 3u);             // reflected branches (~0.044) stay below the cutoff
    ExpectPoint(Lines()[0].to, -0.165f, static_cast<float>(entryY));
    ExpectPoint(Lines()[1].to, 0.165f, static_cast<float>(exitY));
    EXPECT_FALSE(Lines()[1].InAir);
    EXPECT_NEAR(Lines()[1].intensity, 1 - R, 1e-5);
    EXPECT_TRUE(Lines()[2].InAir);
    EXPECT_NEAR(Lines()[2].intensity, (1 - R) * (1 - R), 1e-5);
    // Leaving a parallel-sided glass the beam is back at 30 degrees.
    engine::Vec3 d = Lines()[2].to - Lines()[2].from;
    EXPECT_NEAR(std::atan2(d.y, d.x) / kDeg, 30, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Colours, RectangleRefraction,
                         ::testing::Values(RefractionCase{0, 1.53394}, RefractionCase{3, 1.53646}));

TEST_F(TracerTest, GreenBendsMoreThanRedInsideTheGlass) {
    Build({{"light_source", -2, -1, -60, 0, 0, 0}, {"light_source", -2, -1, -60, 0, 0, 3}, {"glass_rectangle", 0, 0, 0}});
    Step();
    ASSERT_EQ(Lines().size(), 6u);
    EXPECT_GT(Lines()[1].to.y, Lines()[4].to.y);  // red exits higher: it bends less
}

TEST_F(TracerTest, PrismTotallyReflectsInsideAtSixtyDegrees) {
    // Up through the base at x = 0.1: normal entry, 60 degrees on the right face (> 40.7).
    Build({{"light_source", 0.1f, -2, 0}, {"glass_prism", 0, 0, 0}});
    Step();
    const double r0 = std::pow((1 - 1.53394) / (1 + 1.53394), 2);
    ASSERT_EQ(Lines().size(), 4u);
    ExpectPoint(Lines()[0].to, 0.1f, -0.288675f);
    ExpectPoint(Lines()[1].to, 0.1f, 0.404145f);
    EXPECT_NEAR(Lines()[1].intensity, 1 - r0, 1e-5);
    // Total reflection keeps the whole intensity and stays inside.
    ExpectPoint(Lines()[2].to, -0.05f, 0.490748f);
    EXPECT_NEAR(Lines()[2].intensity, 1 - r0, 1e-5);
    EXPECT_FALSE(Lines()[2].InAir);
    EXPECT_NEAR(Lines()[3].intensity, (1 - r0) * (1 - r0), 1e-5);
    EXPECT_TRUE(Lines()[3].InAir);
}

// A red beam meeting the rectangle's left face at 80 degrees: R is large enough to draw.
class GrazingSplit : public TraceFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(GrazingSplit, BranchIntensitiesFollowTheFormula) {
    const bool fresnel = GetParam();
    auto pieces = Build({{"light_source", -1, static_cast<float>(-0.835 * std::tan(80 * kDeg)), -10},
                         {"glass_rectangle", 0, 0, 0}});
    pieces[0]->GetComponent<LightSource>()->UseFrensel = fresnel;
    Step();
    const double n2 = 1.53394;
    const double ti = 80, tr = std::asin(std::sin(ti * kDeg) / n2) / kDeg;
    double R;
    if (fresnel) {
        double ci = std::cos(ti * kDeg), ct = std::cos(tr * kDeg);
        double rp = (ci * n2 - ct) / (ci * n2 + ct), rs = (ci - ct * n2) / (ci + ct * n2);
        R = (rp * rp + rs * rs) / 2;
    } else {
        R = Schlick(1, n2, ti);
    }
    ASSERT_GE(Lines().size(), 3u);
    ExpectPoint(Lines()[0].to, -0.165f, 0);
    // The reflected branch is traced first, mirrored about the face normal.
    EXPECT_NEAR(Lines()[1].intensity, R, 1e-4);
    engine::Vec3 d = Lines()[1].to - Lines()[1].from;
    EXPECT_NEAR(std::atan2(d.y, d.x) / kDeg, 100, 1e-3);
    EXPECT_TRUE(Lines()[1].InAir);
    EXPECT_NEAR(Lines()[2].intensity, 1 - R, 1e-4);
    EXPECT_FALSE(Lines()[2].InAir);
}

INSTANTIATE_TEST_SUITE_P(SchlickAndFresnel, GrazingSplit, ::testing::Values(false, true));

TEST_F(TracerTest, LerpToOriginalIntensityKeepsBothBranchesWhole) {
    auto pieces = Build({{"light_source", -1, static_cast<float>(-0.835 * std::tan(80 * kDeg)), -10},
                         {"glass_rectangle", 0, 0, 0}});
    pieces[1]->GetComponent<Glass>()->LerpToOriginalIntensity = 1;
    Step();
    ASSERT_GE(Lines().size(), 3u);
    EXPECT_FLOAT_EQ(Lines()[1].intensity, 1);
    EXPECT_FLOAT_EQ(Lines()[2].intensity, 1);
}

TEST_F(TracerTest, FilterStopsOtherColoursAndPassesItsOwn) {
    Build({{"light_source", 0, 0, 0, 0, 0, 0}, {"filter", 0, 3, 90, 0, 0, 3}});
    Step();
    ASSERT_EQ(Lines().size(), 1u);  // red ends at the green filter's face
    ExpectPoint(Lines()[0].to, 0, 3 - 0.165f);

    Build({{"light_source", 5, 0, 0, 0, 0, 3}, {"filter", 5, 3, 90, 0, 0, 3}});
    LightSource::SetDirty();
    Step();
    size_t green = 0;
    for (const LineObj& l : Lines())
        if (l.colorId == 3) ++green;
    EXPECT_EQ(green, 3u);  // in, through, out
}

TEST_F(TracerTest, PortalKeepsTheOffsetAndDirection) {
    Build({{"light_source", 0.2f, 0, 0}, {"portal_a", 0, 3, 0}, {"portal_b", 5, 0, 0}, {"orb", 5.2f, 5, 0, 0, 0, 0}});
    Step();
    ASSERT_EQ(Lines().size(), 2u);
    ExpectPoint(Lines()[0].to, 0.2f, 3);
    ExpectPoint(Lines()[1].from, 5.2f, 0);
    ExpectPoint(Lines()[1].to, 5.2f, 4.5f);
}

TEST_F(TracerTest, UnpairedPortalEndsTheBeamLikeAWall) {
    Build({{"light_source", 0.2f, 0, 0}, {"portal_a", 0, 3, 0}});
    Step();
    ASSERT_EQ(Lines().size(), 1u);
    ExpectPoint(Lines()[0].to, 0.2f, 3 - std::sqrt(0.25f - 0.04f));
}

TEST_F(TracerTest, BlackHoleBendsAPassingBeamTowardItsCentre) {
    // The beam meets the effect radius (2) at (1, 5 - sqrt 3): k = 1, so it turns by Force = 1 degree.
    Build({{"light_source", 1, 0, 0}, {"black_hole", 0, 5, 0}});
    Step();
    ASSERT_GE(Lines().size(), 3u);
    const float hy = 5 - std::sqrt(3.0f);
    ExpectPoint(Lines()[0].to, 1, hy);
    // First step: half a unit at 92 degrees (the second one-degree turn).
    ExpectPoint(Lines()[1].to, 1 + 0.5f * static_cast<float>(std::cos(92 * kDeg)),
                hy + 0.5f * static_cast<float>(std::sin(92 * kDeg)));
    engine::Vec3 d = Lines()[2].to - Lines()[2].from;
    EXPECT_GT(std::atan2(d.y, d.x) / kDeg, 92.0);
}

TEST_F(TracerTest, BlackHoleSwallowsABeamAimedAtItsCentre) {
    Build({{"light_source", 0, 0, 0}, {"black_hole", 0, 5, 0}});
    Step();
    // Straight to the radius, then steps of 0.5 until the beam is nearer than 0.5.
    ASSERT_EQ(Lines().size(), 5u);
    ExpectPoint(Lines()[0].to, 0, 3);
    ExpectPoint(Lines()[1].to, 0, 3.5f);
    ExpectPoint(Lines()[4].to, 0, 5);
}

TEST_F(TracerTest, DepthLimitBetweenParallelMirrors) {
    GameConf().max_raycasts = 3;
    Build({{"light_source", 0, 0, -10}, {"mirror", 0, 2, 90, 1, 100}, {"mirror", 0, -2, 90, 1, 100}});
    Step();
    EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(TracerTest, IntensityLimitAfterFortyFiveSegments) {
    GameConf().max_raycasts = 1000;
    Build({{"light_source", 0, 0, -10}, {"mirror", 0, 2, 90, 1, 100}, {"mirror", 0, -2, 90, 1, 100}});
    Step();
    ASSERT_EQ(Lines().size(), 45u);  // 0.95^44 >= 0.1 > 0.95^45
    EXPECT_NEAR(Lines().back().intensity, std::pow(0.95f, 44), 1e-4);
}

TEST_F(TracerTest, CastBudgetBoundsAnExplodingTrace) {
    // A grid of circles whose split branches never weaken: every surface doubles the branches.
    GameConf().max_raycasts = 60;
    std::vector<Piece> board{{"light_source", 0.05f, 0.1f, 20}};
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j)
            if (i != 0 || j != 0) board.push_back({"glass_circle", i * 2.0f, j * 2.0f, 0, 1.8f, 1.8f});
    auto pieces = Build(board);
    for (size_t k = 1; k < pieces.size(); ++k) pieces[k]->GetComponent<Glass>()->LerpToOriginalIntensity = 1;
    Step();
    auto* source = pieces[0]->GetComponent<LightSource>();
    EXPECT_TRUE(source->BudgetReachedLastTrace());
    EXPECT_EQ(source->CastsLastTrace(), LightSource::kCastBudget);
    EXPECT_LE(Lines().size(), static_cast<size_t>(2 * LightSource::kCastBudget));
}

TEST_F(TracerTest, CollectorFillsOverOneSecondAndDrainsOverTwo) {
    auto pieces = Build({{"light_source", 0, 0, 0, 0, 0, 0}, {"orb", 0, 5, 0, 0, 0, 0}});
    auto* orb = pieces[1]->GetComponent<LightCollector>();
    std::vector<std::string> events;
    orb->OnIncreasing.Subscribe([&] { events.push_back("inc"); });
    orb->OnComplete.Subscribe([&] { events.push_back("complete"); });
    orb->OnDecreasing.Subscribe([&] { events.push_back("dec"); });
    orb->OnEmpty.Subscribe([&] { events.push_back("empty"); });
    Step(59);
    EXPECT_EQ(orb->State, LightCollectorState::Increasing);  // light stays dirty only 3 frames,
    Step(2);                                                  // but the rate stays in force
    EXPECT_EQ(orb->State, LightCollectorState::Complete);
    EXPECT_FLOAT_EQ(orb->CumulativeEnergy, 2);

    pieces[0]->GetComponent<LightSource>()->Active = false;
    LightSource::SetDirty();
    Step();
    EXPECT_EQ(orb->State, LightCollectorState::Decreasing);
    Step(120);
    EXPECT_EQ(orb->State, LightCollectorState::Empty);
    EXPECT_EQ(events, (std::vector<std::string>{"inc", "complete", "dec", "empty"}));
}

TEST_F(TracerTest, TwoSourcesOnOneOrbAddUpWhateverTheirOrder) {
    // Steady state: each trace frame, both shares count (the first tracer resets everything).
    auto pieces = Build({{"light_source", -0.2f, 0, 0, 0, 0, 0}, {"light_source", 0.2f, 0, 0, 0, 0, 0},
                         {"orb", 0, 5, 0, 0, 0, 0}});
    Step(2);
    auto* orb = pieces[2]->GetComponent<LightCollector>();
    EXPECT_FLOAT_EQ(orb->EnergyGrowthRatePerSecond, 2);
}

TEST_F(TracerTest, InactiveSourceKeepsLightDirtyUntilItTraces) {
    auto pieces = Build({{"light_source", 0, 0, 0}});
    pieces[0]->GetComponent<LightSource>()->Active = false;
    Step(10);
    EXPECT_TRUE(LightSource::IsDirty());
    EXPECT_TRUE(Lines().empty());
    pieces[0]->GetComponent<LightSource>()->Active = true;
    Step(4);
    EXPECT_FALSE(LightSource::IsDirty());
    EXPECT_EQ(Lines().size(), 1u);
}

} // namespace
} // namespace Solvane::test

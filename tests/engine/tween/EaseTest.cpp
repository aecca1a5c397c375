// Ease curves against their textbook values, and name lookup.
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using engine::Ease;

namespace {

struct EaseCase {
    Ease ease;
    std::array<float, 5> values; // at t = 0, 0.25, 0.5, 0.75, 1
};

// Expected values follow from the formulas: OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375. Each Out
// curve mirrors its In curve, so OutBack at 0.25 is 1 - InBack at 0.75, or 1 - 0.1825903 =
// 0.8174097. The Back rows leave the 0 to 1 range on purpose, so results must not be clamped.
const EaseCase kCases[] = {
    {Ease::Linear, {0, 0.25f, 0.5f, 0.75f, 1}},
    {Ease::InSine, {0, 0.0761205f, 0.2928932f, 0.6173166f, 1}},
    {Ease::OutSine, {0, 0.3826834f, 0.7071068f, 0.9238795f, 1}},
    {Ease::InOutSine, {0, 0.1464466f, 0.5f, 0.8535534f, 1}},
    {Ease::InQuad, {0, 0.0625f, 0.25f, 0.5625f, 1}},
    {Ease::OutQuad, {0, 0.4375f, 0.75f, 0.9375f, 1}},
    {Ease::InOutQuad, {0, 0.125f, 0.5f, 0.875f, 1}},
    {Ease::InCubic, {0, 0.015625f, 0.125f, 0.421875f, 1}},
    {Ease::OutCubic, {0, 0.578125f, 0.875f, 0.984375f, 1}},
    {Ease::InOutCubic, {0, 0.0625f, 0.5f, 0.9375f, 1}},
    {Ease::InQuint, {0, 0.0009765625f, 0.03125f, 0.2373047f, 1}},
    {Ease::OutQuint, {0, 0.7626953f, 0.96875f, 0.9990234f, 1}},
    {Ease::InBack, {0, -0.0641366f, -0.0876975f, 0.1825903f, 1}},
    {Ease::OutBack, {0, 0.8174097f, 1.0876975f, 1.0641366f, 1}},
    {Ease::OutBounce, {0, 0.4726563f, 0.765625f, 0.9726563f, 1}},
};

class EaseTable : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTable, MatchesKnownValues) {
    const EaseCase& c = GetParam();
    const float ts[] = {0, 0.25f, 0.5f, 0.75f, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(engine::EvaluateEase(c.ease, ts[i]), c.values[static_cast<size_t>(i)], 1e-5f)
            << engine::EaseName(c.ease) << " at t=" << ts[i];
}

INSTANTIATE_TEST_SUITE_P(Curves, EaseTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EaseCase>& p) {
                             // The ease name becomes part of the test name, which gtest requires
                             // to be unique, so a curve may appear only once in kCases.
                             return std::string(engine::EaseName(p.param.ease));
                         });

} // namespace

TEST(Ease, ClampsTimeAndRejectsNaN) {
    // It is the time that is clamped, not the result: -3 acts as 0 and 7 as 1. NaN has no nearest
    // end and gives 0.
    EXPECT_EQ(engine::EvaluateEase(Ease::OutBack, -3), 0);
    EXPECT_EQ(engine::EvaluateEase(Ease::OutBack, 7), 1);
    EXPECT_EQ(engine::EvaluateEase(Ease::InOutQuad, std::nanf("")), 0);
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, which relies on the values from Unset to InOutElastic being
    // contiguous. The ends are compared exactly, while the middle gets a tolerance.
    for (int e = static_cast<int>(Ease::Unset); e <= static_cast<int>(Ease::InOutElastic); ++e) {
        const auto ease = static_cast<Ease>(e);
        EXPECT_EQ(engine::EvaluateEase(ease, 0), 0) << engine::EaseName(ease);
        EXPECT_EQ(engine::EvaluateEase(ease, 1), 1) << engine::EaseName(ease);
        // In-out curves pass the middle.
        if (engine::EaseName(ease).starts_with("InOut")) {
            EXPECT_NEAR(engine::EvaluateEase(ease, 0.5f), 0.5f, 1e-5f) << engine::EaseName(ease);
        }
    }
}

TEST(Ease, UnsetUsesTheDefaultCurve) {
    EXPECT_FLOAT_EQ(engine::EvaluateEase(Ease::Unset, 0.25f), engine::EvaluateEase(engine::kDefaultEase, 0.25f));
}

TEST(Ease, ParsesNamesWithoutRegardToCase) {
    EXPECT_EQ(engine::ParseEase("OutQuint"), Ease::OutQuint);
    EXPECT_EQ(engine::ParseEase("outquint"), Ease::OutQuint);
    EXPECT_EQ(engine::ParseEase("INOUTSINE"), Ease::InOutSine);
    EXPECT_EQ(engine::ParseEase("OutBounce"), Ease::OutBounce);
    // "OutQuintic" merely begins with a valid name, so a prefix match is not enough. "Unset" is
    // refused although it is an enumerator.
    EXPECT_FALSE(engine::ParseEase("OutQuintic").has_value());
    EXPECT_FALSE(engine::ParseEase("").has_value());
    EXPECT_FALSE(engine::ParseEase("Unset").has_value());
    // Starts at Linear because Unset does not parse. The round trip also requires names to stay
    // distinct when case is ignored.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutElastic); ++e)
        EXPECT_EQ(engine::ParseEase(engine::EaseName(static_cast<Ease>(e))), static_cast<Ease>(e));
}

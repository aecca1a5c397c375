// Colour helpers: HSV reads and writes, channel copies, circular gradients.
#include "framework/base/ColorUtils.h"

#include <gtest/gtest.h>

using namespace Zantic::Zanlib;
using engine::Color;

namespace {

// Checks the colour helpers against hand-worked values, comparing floats within 1e-5 so that
// rounding in the HSV conversions does not fail a test. The channel copies are compared with ==
// instead. The gradient test uses a recorder that returns the position it was asked for as the red
// channel, so the wrapped position can be read straight from the result.
void ExpectColor(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

TEST(ColorUtils, HsvReads) {
    struct Case { Color c; float h, s, v; };
    // Hue is a fraction of a full turn. For {0.5, 0.25, 0} the spread is 0.5, so hue is (0.25 /
    // 0.5) / 6 = 1/12. Grey and black have no hue and must read 0.
    const Case cases[] = {
        {{1, 0, 0}, 0, 1, 1},
        {{0, 1, 0}, 1.0f / 3, 1, 1},
        {{0, 0, 1}, 2.0f / 3, 1, 1},
        {{1, 0, 1}, 5.0f / 6, 1, 1},
        {{0.5f, 0.5f, 0.5f}, 0, 0, 0.5f},
        {{0, 0, 0}, 0, 0, 0},
        {{0.5f, 0.25f, 0}, 1.0f / 12, 1, 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(GetHue(c.c), c.h, 1e-5f);
        EXPECT_NEAR(GetSaturation(c.c), c.s, 1e-5f);
        EXPECT_NEAR(GetLuminance(c.c), c.v, 1e-5f);
    }
}

TEST(ColorUtils, SettersAreOpaqueAndUnclamped) {
    // A half-transparent red at value 0.5 becomes an opaque dark red.
    ExpectColor(SetLuminance({1, 0, 0, 0.5f}, 0.5f), {0.5f, 0, 0, 1});
    // Value 2 scales past 1 and keeps the 1 : 0.5 ratio, giving 2 and 1.
    ExpectColor(SetLuminance({1, 0.5f, 0, 1}, 2.0f), {2.0f, 1.0f, 0, 1});
    ExpectColor(SetHue({1, 0, 0, 0.2f}, 1.0f / 3), {0, 1, 0, 1});
    // Hue 5/3 wraps to 2/3, which is blue.
    ExpectColor(SetHue({1, 0, 0}, 1.0f + 2.0f / 3), {0, 0, 1, 1});
    ExpectColor(SetSaturation({1, 0, 0}, 0), {1, 1, 1, 1});
    // Grey reads as hue 0, so full saturation turns it red.
    ExpectColor(SetSaturation({0.5f, 0.5f, 0.5f, 0}, 1), {0.5f, 0, 0, 1});
}

TEST(ColorUtils, RoundTripThroughHsv) {
    const Color samples[] = {{0.2f, 0.4f, 0.6f}, {0.9f, 0.1f, 0.3f}, {0.3f, 0.8f, 0.2f}, {0.7f, 0.7f, 0.1f}};
    for (Color c : samples) ExpectColor(HsvToRgb(RgbToHsv(c)), c);
}

TEST(ColorUtils, ChannelCopies) {
    Color c{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(SetAlpha(c, 1), Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(WithR(c, 1), Color(1, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(WithG(c, 1), Color(0.1f, 1, 0.3f, 0.4f));
    EXPECT_EQ(WithB(c, 1), Color(0.1f, 0.2f, 1, 0.4f));
    EXPECT_EQ(WithA(c, 1), Color(0.1f, 0.2f, 0.3f, 1));
}

struct RecordingGradient {
    mutable std::vector<float> reads;
    Color Evaluate(float t) const { reads.push_back(t); return {t, 0, 0, 1}; }
};

TEST(ColorUtils, EvaluateCircularWrapsEveryWholeUnit) {
    RecordingGradient g;
    for (float f : {1.25f, -0.75f, 0.25f, 7.25f}) EXPECT_FLOAT_EQ(EvaluateCircular(g, f).r, 0.25f) << f;
    // A whole number wraps to the start of the gradient, not to its end at 1.
    EXPECT_FLOAT_EQ(EvaluateCircular(g, 2.0f).r, 0.0f);
}

} // namespace

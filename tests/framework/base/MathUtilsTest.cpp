// Maths helpers: remainders, angle wrap, Roman numerals, tolerant tests and the normal draw.
#include "framework/base/MathUtils.h"
#include "framework/base/RandomUtils.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zantic::Zanlib;

namespace {

// Checks the maths helpers against tables of inputs with known results, and the random draws by
// repeating them many times. The table checks print their input on failure, so the bad row can be
// found. The random tests call SharedRandom::Seed first because the generator is shared, and a run
// should not depend on earlier draws.
TEST(MathUtils, ModStaysNonNegative) {
    struct Case { int val, m, out; };
    for (auto c : {Case{-1, 5, 4}, Case{7, 5, 2}, Case{-10, 5, 0}, Case{0, 3, 0},
                   Case{-2147483647 - 1, 7, 5}, Case{2147483647, 2, 1}})
        EXPECT_EQ(Mod(c.val, c.m), c.out) << c.val << " mod " << c.m;
    // One turn is added to -0.5 to give 359.5, and two are taken from 725 to leave 5.
    EXPECT_FLOAT_EQ(Mod(-0.5f, 360), 359.5f);
    EXPECT_FLOAT_EQ(Mod(725.0f, 360), 5.0f);
    EXPECT_THROW(Mod(3, 0), std::domain_error);
}

TEST(MathUtils, Clamp0360) {
    struct Case { float in, out; };
    // The range includes 0 but not 360. 1000 loses two turns to give 280, and -10 gains one to
    // give 350.
    for (auto c : {Case{370, 10}, Case{360, 0}, Case{-10, 350}, Case{1000, 280}, Case{0, 0}, Case{-720, 0}, Case{45.5f, 45.5f}})
        EXPECT_FLOAT_EQ(MathUtils::Clamp0360(c.in), c.out) << c.in;
    // Far outside the int range the turn count saturates instead of being undefined.
    EXPECT_TRUE(std::isfinite(MathUtils::Clamp0360(1e30f)));
}

TEST(MathUtils, ToRomanNumeral) {
    struct Case { int in; const char* out; };
    // Zero is accepted and gives an empty string. 1994 splits into M, CM, XC and IV.
    for (auto c : {Case{0, ""}, Case{1, "I"}, Case{4, "IV"}, Case{9, "IX"}, Case{14, "XIV"}, Case{40, "XL"},
                   Case{1994, "MCMXCIV"}, Case{3999, "MMMCMXCIX"}})
        EXPECT_EQ(MathUtils::ToRomanNumeral(c.in), c.out) << c.in;
    for (int bad : {4000, -1}) {
        try {
            MathUtils::ToRomanNumeral(bad);
            FAIL() << bad;
        } catch (const std::out_of_range& e) {
            // The text is compared exactly, so rewording the message fails this test.
            EXPECT_STREQ(e.what(), "insert value betwheen 1 and 3999");
        }
    }
}

// The default tolerance is tested on both sides of 1e-7. The bound itself counts as neither zero
// nor positive, yet it still passes IsNonPositive.
TEST(MathUtils, FloatTests) {
    EXPECT_TRUE(IsZero(5e-8f));
    EXPECT_TRUE(IsZero(-5e-8f));
    EXPECT_FALSE(IsZero(1e-7f));
    EXPECT_FALSE(IsPositive(1e-7f));
    EXPECT_TRUE(IsPositive(2e-7f));
    EXPECT_FALSE(IsNegative(-1e-7f));
    EXPECT_TRUE(IsNegative(-2e-7f));
    EXPECT_TRUE(IsNonPositive(1e-7f));
    EXPECT_FALSE(IsNonPositive(2e-7f));
    EXPECT_TRUE(IsNonNegative(-1e-7f));
    EXPECT_FALSE(IsNonNegative(-2e-7f));
    EXPECT_TRUE(IsZero(0.05f, 0.1f));
}

TEST(MathUtils, NormalDrawIsAlwaysFinite) {
    // The first uniform draw excludes 1: ln(1 - u1) can no longer be -inf.
    SharedRandom::Seed(5);
    double sum = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        float v = MathUtils::GetNormalDistributionRandomNumber(10.0f, 2.0f);
        ASSERT_TRUE(std::isfinite(v));
        sum += v;
    }
    // With a deviation of 2 and 20000 draws, the mean's standard error is about 0.014, so 0.1
    // leaves ample room.
    EXPECT_NEAR(sum / n, 10.0, 0.1);
    for (int i = 0; i < 100000; ++i) ASSERT_LT(SharedRandom::ValueBelowOne(), 1.0f);
}

TEST(SharedRandom, RangesKeepTheirBounds) {
    SharedRandom::Seed(9);
    bool sawMin = false, sawMaxMinusOne = false;
    for (int i = 0; i < 1000; ++i) {
        int v = SharedRandom::Range(2, 5);
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 5);
        sawMin |= v == 2;
        sawMaxMinusOne |= v == 4;
        // The float range may return its upper bound; the int range above may not.
        float f = SharedRandom::Range(1.0f, 3.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 3.0f);
    }
    EXPECT_TRUE(sawMin && sawMaxMinusOne);
    // An empty range returns its lower bound.
    EXPECT_EQ(SharedRandom::Range(3, 3), 3);
}

} // namespace

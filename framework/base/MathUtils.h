// MathUtils.h: remainders that never go negative, angle wrapping, a normal draw, Roman numerals
// and float tests with a tolerance.
#pragma once

#include <string>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------------------------------------
// Remainders (MathExtensions)
// ---------------------------------------------------------------------------------------------

// ((val % m) + m) % m: in [0, m) for m > 0, also for negative val. m == 0 is the caller's error
// (it throws std::domain_error instead of dividing by zero).
int Mod(int val, int m);
// The same with the floating remainder; -0.5 mod 360 is 359.5.
float Mod(float val, int m);

// ---------------------------------------------------------------------------------------------
// MathUtils
// ---------------------------------------------------------------------------------------------

namespace MathUtils {

// The angle wrapped into [0, 360): 370 -> 10, 360 -> 0, -10 -> 350, 1000 -> 280.
float Clamp0360(float eulerAngles);

// A normally distributed draw (Box-Muller, sine form) from the shared generator. The first
// uniform draw excludes 1, so ln(1 - u1) stays finite.
float GetNormalDistributionRandomNumber(float mean, float stdDev);

// Roman numeral of 1..3999 ("" for 0); outside 0..3999 throws std::out_of_range
// "insert value betwheen 1 and 3999".
std::string ToRomanNumeral(int number);

} // namespace MathUtils

// ---------------------------------------------------------------------------------------------
// Tolerant float tests (FloatExtensions)
// ---------------------------------------------------------------------------------------------

// The float nearest to 1e-7.
inline constexpr float kFloatEpsilon = 1e-7f;

// -epsilon < val < epsilon.
constexpr bool IsZero(float val, float epsilon = kFloatEpsilon) { return -epsilon < val && val < epsilon; }
// val > epsilon.
constexpr bool IsPositive(float val, float epsilon = kFloatEpsilon) { return val > epsilon; }
// val < -epsilon.
constexpr bool IsNegative(float val, float epsilon = kFloatEpsilon) { return val < -epsilon; }
// Not positive: zero within the tolerance counts (val <= epsilon).
constexpr bool IsNonPositive(float val, float epsilon = kFloatEpsilon) { return !IsPositive(val, epsilon); }
// Not negative: zero within the tolerance counts (val >= -epsilon).
constexpr bool IsNonNegative(float val, float epsilon = kFloatEpsilon) { return !IsNegative(val, epsilon); }

} // namespace Zantic::Zanlib

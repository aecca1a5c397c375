// MathUtils.cpp
#include "framework/base/MathUtils.h"

#include "framework/base/RandomUtils.h"

#include "engine/math/Mathf.h"

#include <cmath>
#include <stdexcept>

namespace Zantic::Zanlib {

// --- Remainders ---

int Mod(int val, int m) {
    if (m == 0) throw std::domain_error("Mod by zero");
    // In 64 bits: val % m + m cannot overflow there.
    long long r = (static_cast<long long>(val) % m + m) % m;
    // A negative m gives a result in (m, 0]: Mod(5, -3) is (2 - 3) % -3 = -1, while Mod(-1, 5) is
    // 4.
    return static_cast<int>(r);
}

float Mod(float val, int m) {
    float fm = static_cast<float>(m);
    // A zero m yields NaN here instead of throwing.
    return std::fmod(std::fmod(val, fm) + fm, fm);
}

// --- MathUtils ---

namespace MathUtils {

float Clamp0360(float eulerAngles) {
    // The ceiling is taken as an integer; a guarded conversion keeps huge or NaN angles defined.
    int turns = engine::mathf::SafeToInt(std::ceil(static_cast<double>(eulerAngles) / 360.0));
    // Rounding the turns up leaves zero or a negative rest, which the next step lifts by one turn:
    // 370 takes 2 turns, giving -350, then 10.
    float result = eulerAngles - 360.0f * static_cast<float>(turns);
    if (result < 0) result += 360.0f;
    return result;
}

float GetNormalDistributionRandomNumber(float mean, float stdDev) {
    float u1 = SharedRandom::ValueBelowOne();
    float u2 = SharedRandom::Value();
    // u1 == 0 makes r zero, so the draw is exactly the mean. Each call uses up two values of the
    // shared generator.
    float r = std::sqrt(-2.0f * std::log(1.0f - u1));
    return mean + r * std::sin(6.2831855f * (1.0f - u2)) * stdDev;
}

std::string ToRomanNumeral(int number) {
    if (number < 0 || number > 3999) throw std::out_of_range("insert value betwheen 1 and 3999");
    // Rows must stay in falling order with the subtractive pairs in place, because the loop is
    // greedy: 1994 becomes M, CM, XC, IV.
    static constexpr struct { int value; const char* symbol; } kTable[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
    std::string out;
    for (const auto& row : kTable) {
        while (number >= row.value) { out += row.symbol; number -= row.value; }
    }
    return out;
}

} // namespace MathUtils

} // namespace Zantic::Zanlib

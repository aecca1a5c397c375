// Ease.cpp: the Penner curves.
#include "engine/tween/Ease.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Curves
// ---------------------------------------------------------------------------------------------

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;          // overshoot of the back curves (10 %)
// About 2.595. InOut halves its curve's output, so the back curve needs a larger constant here to
// keep a similar overshoot.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabola pieces of equal steepness, each shifted to its own low point. The first rises from
// 0 to 1 at t = 1/2.75; the next dips to 0.75 at t = 1.5/2.75 and returns to 1; the last two dip
// to 0.9375 and 0.984375. At t = 1 the last piece gives 0.015625 + 0.984375 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// A sine with a period of 0.3 swings around 1 while the power of two shrinks it from 1 to 1/1024.
// At t = 1 the formula alone would leave about 1.0005, so the ends are returned directly.
float OutElastic(float t) {
    if (t <= 0 || t >= 1) return t;
    return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
}

// In-out form of an in-curve: the first half runs `in`, the second half its mirror.
template <typename F> float InOut(F in, float t) {
    // With a square as `in`, t = 0.25 gives 0.25 / 2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875.
    // The halves meet at 0.5 as long as in(1) is 1.
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float Pow(float t, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

// EvaluateEase calls this only with t strictly between 0 and 1, so the formulas need not be exact
// at the ends. Unset recurses once, and kDefaultEase must therefore never be Unset itself.
float Raw(Ease ease, float t) {
    switch (ease) {
    case Ease::Unset: return Raw(kDefaultEase, t);
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return InOut([](float x) { return x * x; }, t);
    case Ease::InCubic: return Pow(t, 3);
    case Ease::OutCubic: return 1 - Pow(1 - t, 3);
    case Ease::InOutCubic: return InOut([](float x) { return Pow(x, 3); }, t);
    case Ease::InQuart: return Pow(t, 4);
    case Ease::OutQuart: return 1 - Pow(1 - t, 4);
    case Ease::InOutQuart: return InOut([](float x) { return Pow(x, 4); }, t);
    case Ease::InQuint: return Pow(t, 5);
    case Ease::OutQuint: return 1 - Pow(1 - t, 5);
    case Ease::InOutQuint: return InOut([](float x) { return Pow(x, 5); }, t);
    // The power is 2^-10, about 0.001, at t = 0 and not 0, so the end is pinned; OutExpo does the
    // same at t = 1.
    case Ease::InExpo: return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        return InOut([](float x) { return x <= 0 ? 0.0f : std::pow(2.0f, 10 * x - 10); }, t);
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc: return InOut([](float x) { return 1 - std::sqrt(1 - x * x); }, t);
    // Goes below 0 before it rises: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
    // OutBack mirrors this and reaches about 1.088.
    case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: { float u = t - 1; return u * u * ((kBack + 1) * u + kBack) + 1; }
    case Ease::InOutBack:
        return InOut([](float x) { return x * x * ((kBackInOut + 1) * x - kBackInOut); }, t);
    // The in-forms of bounce and elastic are their out-forms turned around in both time and value,
    // so each shape is written only once.
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return InOut([](float x) { return 1 - OutBounce(1 - x); }, t);
    case Ease::InElastic: return 1 - OutElastic(1 - t);
    case Ease::OutElastic: return OutElastic(t);
    case Ease::InOutElastic: return InOut([](float x) { return 1 - OutElastic(1 - x); }, t);
    }
    // Reached only by a value that is no enumerator, such as one cast from an integer; it then
    // runs linearly.
    return t;
}

// ---------------------------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------------------------

struct NamedEase {
    Ease ease;
    std::string_view name;
};

// Both name lookups search this table, so a new curve needs a row here as well as a case in Raw.
// Unset has a row for EaseName, but ParseEase skips it.
constexpr std::array kNames{
    NamedEase{Ease::Unset, "Unset"}, NamedEase{Ease::Linear, "Linear"},
    NamedEase{Ease::InSine, "InSine"}, NamedEase{Ease::OutSine, "OutSine"}, NamedEase{Ease::InOutSine, "InOutSine"},
    NamedEase{Ease::InQuad, "InQuad"}, NamedEase{Ease::OutQuad, "OutQuad"}, NamedEase{Ease::InOutQuad, "InOutQuad"},
    NamedEase{Ease::InCubic, "InCubic"}, NamedEase{Ease::OutCubic, "OutCubic"}, NamedEase{Ease::InOutCubic, "InOutCubic"},
    NamedEase{Ease::InQuart, "InQuart"}, NamedEase{Ease::OutQuart, "OutQuart"}, NamedEase{Ease::InOutQuart, "InOutQuart"},
    NamedEase{Ease::InQuint, "InQuint"}, NamedEase{Ease::OutQuint, "OutQuint"}, NamedEase{Ease::InOutQuint, "InOutQuint"},
    NamedEase{Ease::InExpo, "InExpo"}, NamedEase{Ease::OutExpo, "OutExpo"}, NamedEase{Ease::InOutExpo, "InOutExpo"},
    NamedEase{Ease::InCirc, "InCirc"}, NamedEase{Ease::OutCirc, "OutCirc"}, NamedEase{Ease::InOutCirc, "InOutCirc"},
    NamedEase{Ease::InBack, "InBack"}, NamedEase{Ease::OutBack, "OutBack"}, NamedEase{Ease::InOutBack, "InOutBack"},
    NamedEase{Ease::InBounce, "InBounce"}, NamedEase{Ease::OutBounce, "OutBounce"}, NamedEase{Ease::InOutBounce, "InOutBounce"},
    NamedEase{Ease::InElastic, "InElastic"}, NamedEase{Ease::OutElastic, "OutElastic"},
    NamedEase{Ease::InOutElastic, "InOutElastic"},
};

// The sizes are compared first because this form of std::equal trusts b to be as long as a. The
// casts matter because std::tolower is undefined for negative char values other than EOF.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Public
// ---------------------------------------------------------------------------------------------

float EvaluateEase(Ease ease, float t) {
    // Both ends are settled before Raw, which is what makes each curve start at exactly 0 and
    // finish at exactly 1 despite rounding.
    if (!(t > 0)) return 0; // also catches NaN
    if (t >= 1) return 1;
    return Raw(ease, t);
}

// The view points at a string literal, so it stays valid for good. A value without a row also
// reads as "Unset".
std::string_view EaseName(Ease ease) {
    for (const auto& n : kNames)
        if (n.ease == ease) return n.name;
    return "Unset";
}

// The text "Unset" gives no result, just like an unknown name, so a caller can apply its own
// fallback to both.
std::optional<Ease> ParseEase(std::string_view name) {
    for (const auto& n : kNames)
        if (n.ease != Ease::Unset && EqualNoCase(n.name, name)) return n.ease;
    return std::nullopt;
}

} // namespace engine

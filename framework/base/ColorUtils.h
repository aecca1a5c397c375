// ColorUtils.h: HSV reads and writes of a colour, channel replacement, circular gradients.
// The HSV setters return an opaque colour (alpha 1) and do not clamp: a value above 1 gives
// channels above 1, as high-dynamic-range colours allow.
#pragma once

#include "engine/math/Color.h"

#include <cmath>

namespace Zantic::Zanlib {

// A colour in the HSV model, each component in [0, 1] (hue in [0, 1)).
struct Hsv {
    float h = 0;  // hue, a fraction of the colour circle
    float s = 0;  // saturation
    float v = 0;  // value (brightness)
};

// --- HSV conversion ---
Hsv RgbToHsv(engine::Color col);
// Opaque colour from HSV; the hue wraps round the circle; nothing is clamped.
engine::Color HsvToRgb(Hsv hsv);

// --- HSV reads ---
float GetHue(engine::Color col);
float GetSaturation(engine::Color col);
float GetLuminance(engine::Color col);

// --- HSV writes (alpha becomes 1) ---
engine::Color SetHue(engine::Color col, float hue);
engine::Color SetSaturation(engine::Color col, float saturation);
engine::Color SetLuminance(engine::Color col, float value);

// --- Channels ---
constexpr engine::Color SetAlpha(engine::Color col, float alpha) { return {col.r, col.g, col.b, alpha}; }
constexpr engine::Color WithR(engine::Color color, float val) { return {val, color.g, color.b, color.a}; }
constexpr engine::Color WithG(engine::Color color, float val) { return {color.r, val, color.b, color.a}; }
constexpr engine::Color WithB(engine::Color color, float val) { return {color.r, color.g, val, color.a}; }
constexpr engine::Color WithA(engine::Color color, float val) { return {color.r, color.g, color.b, val}; }

// --- Gradients ---

// The gradient's colour at the fractional part of f: it repeats every whole unit, negative
// values wrap too (1.25 and -0.75 both read 0.25). Any type with Evaluate(float) -> Color.
template <typename Gradient>
engine::Color EvaluateCircular(const Gradient& grad, float f) {
    return grad.Evaluate(f - std::floor(f));
}

} // namespace Zantic::Zanlib

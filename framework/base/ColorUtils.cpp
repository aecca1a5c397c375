// ColorUtils.cpp
#include "framework/base/ColorUtils.h"

#include <algorithm>

namespace Zantic::Zanlib {

// --- HSV conversion ---

Hsv RgbToHsv(engine::Color col) {
    float maxC = std::max({col.r, col.g, col.b});
    float minC = std::min({col.r, col.g, col.b});
    float delta = maxC - minC;
    Hsv out;
    out.v = maxC;
    if (maxC <= 0 || delta <= 0) return out;  // grey or black: no hue, no saturation
    out.s = delta / maxC;
    float h;
    // The largest channel sets the base of the hue in sixths of the circle (red 0, green 2, blue
    // 4) and the other two shift it by at most 1. For (0, 1, 0.5) that is 2 + 0.5 / 1 = 2.5, a hue
    // of about 0.417.
    if (col.r == maxC) h = (col.g - col.b) / delta;
    else if (col.g == maxC) h = 2.0f + (col.b - col.r) / delta;
    else h = 4.0f + (col.r - col.g) / delta;
    h /= 6.0f;
    // Red with more blue than green comes out negative: (1, 0, 0.5) gives -0.083, which wraps to
    // 0.917.
    if (h < 0) h += 1.0f;
    if (h >= 1.0f) h -= 1.0f;
    out.h = h;
    return out;
}

engine::Color HsvToRgb(Hsv hsv) {
    const float v = hsv.v, s = hsv.s;
    if (s == 0) return {v, v, v, 1};
    float h6 = (hsv.h - std::floor(hsv.h)) * 6.0f;
    float sector = std::floor(h6);
    float t = h6 - sector;
    float p = v * (1 - s), q = v * (1 - s * t), u = v * (1 - s * (1 - t));
    // A tiny negative hue can round up to a full turn, making the sector 6; the remainder brings
    // it back to 0, red.
    switch (static_cast<int>(sector) % 6) {
        case 0: return {v, u, p, 1};
        case 1: return {q, v, p, 1};
        case 2: return {p, v, u, 1};
        case 3: return {p, q, v, 1};
        case 4: return {u, p, v, 1};
        default: return {v, p, q, 1};
    }
}

// --- Reads ---

float GetHue(engine::Color col) { return RgbToHsv(col).h; }
float GetSaturation(engine::Color col) { return RgbToHsv(col).s; }
float GetLuminance(engine::Color col) { return RgbToHsv(col).v; }

// --- Writes ---

engine::Color SetHue(engine::Color col, float hue) {
    Hsv hsv = RgbToHsv(col);
    hsv.h = hue;
    return HsvToRgb(hsv);
}

engine::Color SetSaturation(engine::Color col, float saturation) {
    Hsv hsv = RgbToHsv(col);
    // A grey has hue 0, so giving it saturation turns it red: grey 0.5 at saturation 1 becomes
    // (0.5, 0, 0).
    hsv.s = saturation;
    return HsvToRgb(hsv);
}

engine::Color SetLuminance(engine::Color col, float value) {
    Hsv hsv = RgbToHsv(col);
    hsv.v = value;
    return HsvToRgb(hsv);
}

} // namespace Zantic::Zanlib

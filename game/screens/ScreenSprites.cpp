/*
 * Draws the screens' white sprites at run time and adds them to the sprite library. Each shape is
 * a function telling whether a point of the unit square lies inside it; Draw samples that function
 * and stores the covered share as alpha, which smooths the edges. Outlines are an outer shape with
 * a smaller one cut out.
 */
#include "game/screens/ScreenSprites.h"

#include "engine/ui/Sprite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace Solvane {

namespace {

using Coverage = std::function<bool(float x, float y)>;  // inside the shape, in [0,1]^2 with y down

// A white picture of `size` pixels whose alpha is the shape's coverage (4x4 samples a pixel).
engine::ui::Sprite Draw(const char* name, int w, int h, const Coverage& inside, engine::ui::SpriteBorder border = {}) {
    engine::ui::Sprite s;
    s.name = name;
    s.pixels = engine::Image(w, h);
    s.border = border;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside((float(x) + (float(sx) + 0.5f) / 4) / float(w), (float(y) + (float(sy) + 0.5f) / 4) / float(h)))
                        ++hits;
            // Multiplying before the integer division keeps the fraction: 8 hits of 16 give 127,
            // and 16 give 255.
            s.pixels.Set(x, y, {255, 255, 255, uint8_t(hits * 255 / 16)});
        }
    return s;
}

// Counts the edges crossed to the right of the point; an odd count means inside. j trails i and
// starts at the last vertex, which closes the outline. A horizontal edge fails the first test, so
// the division never meets a zero height.
bool InPolygon(const std::vector<std::array<float, 2>>& p, float x, float y) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i][1] > y) != (p[j][1] > y) &&
            x < (p[j][0] - p[i][0]) * (y - p[i][1]) / (p[j][1] - p[i][1]) + p[i][0])
            in = !in;
    return in;
}

std::vector<std::array<float, 2>> StarPoints(float outer, float inner) {
    std::vector<std::array<float, 2>> pts;
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 == 0 ? outer : inner;
        // Steps of 36 degrees from straight up, since y points down: i = 0 gives the top tip at
        // (0.5, 0.04) for an outer radius of 0.48.
        const float a = float(std::numbers::pi) * (-0.5f + float(i) / 5.0f);
        pts.push_back({0.5f + r * std::cos(a), 0.52f + r * std::sin(a)});
    }
    return pts;
}

// Inside a rectangle with corners of radius r (fractions of the picture).
bool InRounded(float x, float y, float r) {
    // Measures from the nearest point of the rectangle shrunk by r. r must not exceed 0.5, or the
    // clamp bounds cross; at exactly 0.5 the shape is a circle.
    const float cx = std::clamp(x, r, 1 - r), cy = std::clamp(y, r, 1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

} // namespace

void AddGeneratedScreenSprites() {
    using engine::ui::SpriteLibrary;
    if (SpriteLibrary::Find("star")) return;
    const auto star = StarPoints(0.48f, 0.2f);
    SpriteLibrary::Add(Draw("star", 128, 128, [star](float x, float y) { return InPolygon(star, x, y); }));
    const auto inner = StarPoints(0.36f, 0.14f);
    SpriteLibrary::Add(Draw("star_outline", 128, 128, [star, inner](float x, float y) {
        return InPolygon(star, x, y) && !InPolygon(inner, x, y + 0.02f);
    }));
    // The slice border equals the corner radius, 0.375 * 64 = 24 pixels, so stretching leaves the
    // corners intact.
    SpriteLibrary::Add(Draw("rounded", 64, 64, [](float x, float y) { return InRounded(x, y, 0.375f); }, {24, 24, 24, 24}));
    SpriteLibrary::Add(Draw("rounded_outline", 64, 64, [](float x, float y) {
        return InRounded(x, y, 0.375f) && !(x > 0.06f && x < 0.94f && y > 0.06f && y < 0.94f &&
                                            InRounded((x - 0.06f) / 0.88f, (y - 0.06f) / 0.88f, 0.34f));
    }, {24, 24, 24, 24}));
    SpriteLibrary::Add(Draw("bar", 32, 32, [](float x, float y) { return InRounded(x, y, 0.5f); }, {15, 15, 15, 15}));
    // A prism splitting a beam: the triangle and three rays leaving it.
    const std::vector<std::array<float, 2>> prism = {{0.5f, 0.12f}, {0.85f, 0.78f}, {0.15f, 0.78f}};
    SpriteLibrary::Add(Draw("logo", 256, 256, [prism](float x, float y) {
        const bool edge = InPolygon(prism, x, y) &&
                          !InPolygon({{0.5f, 0.24f}, {0.76f, 0.72f}, {0.24f, 0.72f}}, x, y);
        // A thin slanted line from the left edge at y = 0.494 down to y = 0.62 at x = 0.36.
        const bool beamIn = x < 0.36f && std::abs(y - (0.62f - 0.35f * (0.36f - x))) < 0.012f;
        return edge || beamIn;
    }));
}

} // namespace Solvane

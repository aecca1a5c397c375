// Image.h: an RGBA image in memory (8 bits per channel, rows top to bottom), read back from a
// render target or loaded from a PNG, and written to PNG for screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

// One pixel, 8 bits per channel.
struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
    Color ToColor() const { return Color::FromBytes(r, g, b, a); }
    // Colour channels clamped to [0, 1] and rounded.
    static Rgba8 FromColor(Color c);
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    Image() = default;
    Image(int w, int h, Rgba8 fill = {});

    bool Empty() const { return width <= 0 || height <= 0; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Pixel at (x, y), (0,0) top-left; transparent black outside the image.
    Rgba8 At(int x, int y) const;
    void Set(int x, int y, Rgba8 p);
    // Number of pixels that differ from `background` in any channel.
    size_t CountDifferent(Rgba8 background) const;
};

// Result of loading or saving a PNG.
struct [[nodiscard]] ImageFileResult {
    bool ok = false;
    std::string error;  // why it failed, empty on success
};

// Writes the image as a PNG (parent folders must exist).
ImageFileResult SavePng(const Image& image, const std::string& path);
// Reads a PNG (any channel count becomes RGBA) into `out`.
ImageFileResult LoadPng(const std::string& path, Image& out);

} // namespace engine

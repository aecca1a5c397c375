// Image.cpp: pixel access and PNG files through stb_image / stb_image_write (linked from libstb).
#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace engine {

// ---------------------------------------------------------------- pixels

Rgba8 Rgba8::FromColor(Color c) {
    // Each channel is clamped to 1 before scaling, so colours above 1 saturate at 255 rather than
    // wrap in the cast; 0.5 gives 127.5, which lround takes to 128.
    auto ch = [](float v) {
        if (!(v > 0)) return uint8_t{0};  // also catches NaN
        return static_cast<uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
    };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// Negative sizes become 0 and give an empty buffer. The size_t casts come before the
// multiplication, so a large image does not overflow int.
Image::Image(int w, int h, Rgba8 fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    rgba.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = fill.r;
        rgba[i + 1] = fill.g;
        rgba[i + 2] = fill.b;
        rgba[i + 3] = fill.a;
    }
}

Rgba8 Image::At(int x, int y) const {
    if (!Contains(x, y)) return {};
    // Rows are packed without padding: in an image 10 wide, pixel (3, 2) starts at byte (2 * 10 +
    // 3) * 4 = 92. Set must use the same formula.
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void Image::Set(int x, int y, Rgba8 p) {
    if (!Contains(x, y)) return;
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    rgba[i] = p.r;
    rgba[i + 1] = p.g;
    rgba[i + 2] = p.b;
    rgba[i + 3] = p.a;
}

size_t Image::CountDifferent(Rgba8 background) const {
    size_t n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!(At(x, y) == background)) ++n;
    return n;
}

// ---------------------------------------------------------------- PNG files

ImageFileResult SavePng(const Image& image, const std::string& path) {
    if (image.Empty()) return {false, "empty image"};
    // The fields are public and can disagree; stb reads height * stride bytes through a bare
    // pointer, so a short buffer would be read past its end.
    if (image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) return {false, "pixel buffer size mismatch"};
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4))
        return {false, "cannot write PNG " + path};
    return {true, {}};
}

ImageFileResult LoadPng(const std::string& path, Image& out) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb expand the pixels to RGBA, while channels only receives the file's own
    // count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    // Failure returns before out is touched, so the caller keeps its old image.
    if (!data) {
        const char* why = stbi_failure_reason();
        return {false, "cannot read PNG " + path + ": " + (why ? why : "unknown")};
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return {true, {}};
}

} // namespace engine

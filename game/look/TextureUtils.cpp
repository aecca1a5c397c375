// TextureUtils.cpp: area-averaging and interpolating scalers, PNG save and sprite load.
#include "game/look/TextureUtils.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Solvane {

namespace {

// Each target pixel is the mean of the source area it covers (partial pixels weighted).
engine::Image Shrink(const engine::Image& src, int w, int h) {
    engine::Image out(w, h);
    // Source pixels per target pixel, at least 1 on both axes because scaled sends only shrinking
    // sizes here. From 3 pixels to 2 the step is 1.5, so the first target pixel takes all of
    // source pixel 0 and half of pixel 1.
    const double sx = double(src.width) / w, sy = double(src.height) / h;
    for (int y = 0; y < h; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < w; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx;
            double sum[4] = {0, 0, 0, 0}, weight = 0;
            // The height check matters at the last row, where rounding can push y1 just past the
            // picture and ceil would then step to a row that does not exist.
            for (int j = int(y0); j < int(std::ceil(y1)) && j < src.height; ++j) {
                const double wy = std::min(y1, double(j + 1)) - std::max(y0, double(j));
                for (int i = int(x0); i < int(std::ceil(x1)) && i < src.width; ++i) {
                    const double wgt = wy * (std::min(x1, double(i + 1)) - std::max(x0, double(i)));
                    if (wgt <= 0) continue;
                    const engine::Rgba8 p = src.At(i, j);
                    sum[0] += p.r * wgt, sum[1] += p.g * wgt, sum[2] += p.b * wgt, sum[3] += p.a * wgt;
                    weight += wgt;
                }
            }
            if (weight <= 0) continue;
            // Fractions are dropped, so 127.5 becomes 127. The tiny addition keeps a mean that
            // should be exactly 100 but came out a hair below from falling to 99.
            auto c = [&](int k) { return uint8_t(std::clamp(std::floor(sum[k] / weight + 1e-9), 0.0, 255.0)); };
            out.Set(x, y, {c(0), c(1), c(2), c(3)});
        }
    }
    return out;
}

// Point: the nearest source pixel; Bilinear: between the four around the target's centre.
engine::Image Enlarge(const engine::Image& src, int w, int h, FilterMode filter) {
    engine::Image out(w, h);
    const double sx = double(src.width) / w, sy = double(src.height) / h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Maps pixel centres to pixel centres. Growing 2 pixels to 4 gives u = -0.25, 0.25,
            // 0.75 and 1.25: Point picks pixels 0, 0, 1, 1, while Bilinear turns the values 0 and
            // 100 into 0, 25, 75, 100.
            const double u = (x + 0.5) * sx - 0.5, v = (y + 0.5) * sy - 0.5;
            if (filter == FilterMode::Point) {
                out.Set(x, y, src.At(std::clamp(int(std::floor(u + 0.5)), 0, src.width - 1),
                                     std::clamp(int(std::floor(v + 0.5)), 0, src.height - 1)));
                continue;
            }
            // Past the outer pixel centres the edge pixel holds.
            const double cu = std::clamp(u, 0.0, double(src.width - 1)), cv = std::clamp(v, 0.0, double(src.height - 1));
            const int i0 = int(cu), j0 = int(cv);
            // On the last column or row the second neighbour would lie outside the picture, so the
            // edge pixel is used twice.
            const int i1 = std::min(i0 + 1, src.width - 1), j1 = std::min(j0 + 1, src.height - 1);
            const double fu = cu - i0, fv = cv - j0;
            const engine::Rgba8 a = src.At(i0, j0), b = src.At(i1, j0), c = src.At(i0, j1), d = src.At(i1, j1);
            auto mix = [&](uint8_t pa, uint8_t pb, uint8_t pc, uint8_t pd) {
                const double top = pa + (pb - pa) * fu, bottom = pc + (pd - pc) * fu;
                return uint8_t(std::clamp(std::lround(top + (bottom - top) * fv), 0L, 255L));
            };
            out.Set(x, y, {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)});
        }
    return out;
}

} // namespace

engine::Image TextureUtils::scaled(const engine::Image& texture, int width, int height, FilterMode filter) {
    // Keeps zero sizes out of the divisions in both scalers, and empty pictures out of Enlarge,
    // whose clamps need at least one source pixel.
    if (width < 1 || height < 1 || texture.Empty()) return texture;
    if (width == texture.width && height == texture.height) return texture;
    // Shrinking on an axis averages; a picture that grows on either axis is interpolated.
    if (width <= texture.width && height <= texture.height) return Shrink(texture, width, height);
    // Also takes mixed cases: 4x4 to 8x2 is sampled on both axes, with no averaging on the one
    // that shrinks. The filter matters only on this path.
    return Enlarge(texture, width, height, filter);
}

void TextureUtils::scale(engine::Image& texture, int width, int height, FilterMode filter) {
    // The result is built as a separate picture before it replaces the source, so no pixel is
    // overwritten while still being read.
    texture = scaled(texture, width, height, filter);
}

engine::Image TextureUtils::Resize(const engine::Image& texture, int width, int height) {
    return scaled(texture, width, height, FilterMode::Bilinear);
}

engine::ImageFileResult TextureUtils::Save(const engine::Image& texture, const std::string& path) {
    return engine::SavePng(texture, path);
}

std::optional<engine::ui::Sprite> TextureUtils::LoadSprite(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    // The error_code overload reports file system trouble without throwing, and a folder is turned
    // down like a missing file.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    engine::ui::Sprite sprite;
    if (!engine::LoadPng(path, sprite.pixels).ok) return std::nullopt;
    // Only the last extension is removed: "tiles/level.01.png" gives "level.01".
    sprite.name = std::filesystem::path(path).stem().string();
    return sprite;
}

} // namespace Solvane

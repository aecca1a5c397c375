// TextureUtils.h: picture helpers for level screenshots and level tiles: scaling (in place or
// into a new picture), resizing, saving as PNG, and loading a picture file as a sprite.
//
// Pictures are scaled on the CPU, so the same bytes come out on every machine and backend.
// Shrinking averages the source pixels each target pixel covers (a level screenshot at a
// quarter size is the mean of each 4x4 block); enlarging interpolates between neighbours
// (Bilinear) or repeats them (Point).
#pragma once

#include "engine/render/Image.h"
#include "engine/ui/Sprite.h"

#include <optional>
#include <string>

namespace Solvane {

enum class FilterMode { Point, Bilinear };

struct TextureUtils {
    // The picture scaled to width x height in place (sizes below 1 leave it as it is).
    static void scale(engine::Image& texture, int width, int height, FilterMode filter);
    // The same into a new picture.
    static engine::Image scaled(const engine::Image& texture, int width, int height, FilterMode filter);
    // A new width x height copy (bilinear).
    static engine::Image Resize(const engine::Image& texture, int width, int height);
    // Writes the picture as a PNG (folders must exist).
    static engine::ImageFileResult Save(const engine::Image& texture, const std::string& path);
    // The picture file as a sprite of the whole picture; none for an empty path (the file system
    // is not touched), a missing file or one that is not a PNG.
    static std::optional<engine::ui::Sprite> LoadSprite(const std::string& path);
};

} // namespace Solvane

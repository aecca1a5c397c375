// Sprite.h: the pictures UI images show, found by name.
//
// A sprite is an RGBA picture with an optional border (pixels kept unstretched when an image is
// sliced). The library loads "<folder>/<name>.png" at first use and takes the borders from
// "<folder>/sprites.json" ({"panel": {"border": [left, bottom, right, top]}}); the folder is the
// assets' "ui/sprites" unless set. "white" (a white pixel) always exists. Names are plain file
// names (letters, digits, '_', '-', '.'; no ".."): any other name finds nothing. Main thread.
#pragma once

#include "engine/render/Image.h"
#include "engine/math/Vector.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::ui {

// Pixels kept at their size on each side of a sliced image.
struct SpriteBorder {
    int left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

struct Sprite {
    std::string name;     // the library name
    engine::Image pixels; // RGBA, rows top to bottom
    SpriteBorder border;  // slicing border in pixels
    // The picture's size in pixels.
    Vec2 Size() const { return {float(pixels.width), float(pixels.height)}; }
};

class SpriteLibrary {
public:
    // The sprite of that name, loading it on first use; null when it does not exist.
    static const Sprite* Find(std::string_view name);
    // Adds (or replaces) a sprite made in code.
    static void Add(Sprite sprite);
    // Where sprite files are read from.
    static void SetFolder(std::filesystem::path folder);
    static std::filesystem::path Folder();
    // Whether `name` may name a sprite file.
    static bool IsValidName(std::string_view name);
    // Raised count: changes whenever a sprite is added or the library is cleared, so drawers
    // holding textures of sprites know to make them again.
    static uint64_t Generation();
    // Forgets every sprite and the folder (tests).
    static void Clear();
};

} // namespace engine::ui

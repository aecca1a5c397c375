// TextLayout.h: UTF-8 text broken into lines with the real font, and the fonts the UI uses.
//
// Lines break at "\n" and, when a width is given, between words (a word wider than the width is
// broken between characters). Invalid UTF-8 is repaired to U+FFFD first, so nothing a player or
// a file types can upset the font code. Sizes are in the font's pixels; the UI lays out at its
// canvas font size and draws at that size times the canvas scale.
#pragma once

#include "engine/render/Font.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

struct TextLine {
    std::string text;  // the line's characters, without the break
    int width = 0;     // measured width in pixels
};

struct TextLayoutResult {
    std::vector<TextLine> lines;  // at least one (possibly empty) line
    float lineHeight = 0;         // distance between baselines, line spacing applied
    float width = 0;              // widest line
    float height = 0;             // lines * lineHeight
};

// Breaks `utf8` into lines no wider than `maxWidth` (<= 0 or infinite: only at "\n").
TextLayoutResult LayoutText(const Font& font, std::string_view utf8, float maxWidth, float lineSpacing = 1);

// Byte length of the last code point of valid UTF-8 text (0 for empty text).
size_t LastCodePointLength(std::string_view utf8);

class FontCache {
public:
    // DejaVu Sans (bold or regular) at a pixel size clamped to 1..512, opened once; null (logged
    // once) when the font cannot be opened.
    static const Font* Get(int pointSize, bool bold = false);
    // Closes every font (tests; the program keeps them for the run).
    static void Clear();
};

} // namespace engine::ui

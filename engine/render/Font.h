// Font.h: a TrueType font at one point size (SDL2_ttf). The shipped face is DejaVu Sans.
#pragma once

#include <memory>
#include <string>
#include <string_view>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// Width and height of a text line in pixels.
struct TextSize {
    int width = 0, height = 0;
};

class Font;

// Result of opening a font.
struct [[nodiscard]] FontResult {
    std::unique_ptr<Font> font;  // null on failure
    std::string error;
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Opens a font file at a point size.
    static FontResult Open(const std::string& path, int pointSize);
    // Opens DejaVu Sans (regular or bold) from the system font folder.
    static FontResult OpenDefault(int pointSize, bool bold = false);
    // Where DejaVu Sans is looked up: $SOLVANE_FONT_DIR, then the Debian font folder.
    static std::string DefaultPath(bool bold = false);

    int PointSize() const { return pointSize_; }
    // Line height in pixels.
    int LineHeight() const;
    // Size of one line of UTF-8 text.
    TextSize Measure(std::string_view utf8) const;
    TTF_Font* Native() const { return font_; }

private:
    Font(TTF_Font* font, int pointSize) : font_(font), pointSize_(pointSize) {}
    TTF_Font* font_ = nullptr;
    int pointSize_ = 0;
};

} // namespace engine

// Font.cpp: SDL2_ttf fonts. TTF_Init is reference counted, so each font holds one reference.
#include "engine/render/Font.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <SDL_ttf.h>

namespace engine {

// ---------------------------------------------------------------- opening

FontResult Font::Open(const std::string& path, int pointSize) {
    if (pointSize <= 0) return {nullptr, "font size must be positive"};
    // From here each failure must give back this reference with TTF_Quit; on success the
    // destructor of the new Font does it.
    if (TTF_Init() != 0) return {nullptr, std::string("TTF_Init: ") + TTF_GetError()};
    TTF_Font* f = TTF_OpenFont(path.c_str(), pointSize);
    if (!f) {
        // The message is copied before TTF_Quit, so later library calls cannot overwrite it.
        std::string err = "cannot open font " + path + ": " + TTF_GetError();
        TTF_Quit();
        return {nullptr, err};
    }
    return {std::unique_ptr<Font>(new Font(f, pointSize)), {}};
}

std::string Font::DefaultPath(bool bold) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    // An unset or empty variable, or a folder lacking the file, falls through to the system path.
    // That path is returned unchecked, and Open reports it if it cannot be loaded.
    if (const char* dir = std::getenv("SOLVANE_FONT_DIR"); dir && *dir) {
        std::filesystem::path p = std::filesystem::path(dir) / file;
        if (std::filesystem::exists(p)) return p.string();
    }
    return std::string("/usr/share/fonts/truetype/dejavu/") + file;
}

FontResult Font::OpenDefault(int pointSize, bool bold) { return Open(DefaultPath(bold), pointSize); }

Font::~Font() {
    if (font_) {
        // The font is closed first because SDL2_ttf must still be initialised at that point.
        TTF_CloseFont(font_);
        TTF_Quit();
    }
}

// ---------------------------------------------------------------- metrics

int Font::LineHeight() const { return TTF_FontLineSkip(font_); }

TextSize Font::Measure(std::string_view utf8) const {
    TextSize s;
    // A string_view need not end in a null, which the C call requires.
    const std::string text(utf8);
    if (TTF_SizeUTF8(font_, text.c_str(), &s.width, &s.height) != 0) return {};
    return s;
}

} // namespace engine

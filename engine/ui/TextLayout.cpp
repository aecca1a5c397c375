/*
 * Text is repaired to valid UTF-8, split into paragraphs at line feeds, and each paragraph is
 * filled greedily with words measured in the real font. Each candidate line is measured whole
 * rather than summed from its parts, so the widths are those the font reports for the final
 * string. Fonts come from a process-wide cache keyed by size and weight, whose pointers stay valid
 * until it is cleared.
 */
#include "engine/ui/TextLayout.h"

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace engine::ui {

// ---------------------------------------------------------------- UTF-8

namespace {

// Length of the valid sequence starting at s[i], or 0 when it is not valid.
size_t ValidSequence(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; }
    else return 0;
    if (i + n > s.size()) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 130, then 8364, which is
    // U+20AC. C0 80 decodes to 0 in two bytes and is refused below as overlong.
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) return 0;
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return n;
}

} // namespace

size_t LastCodePointLength(std::string_view utf8) {
    if (utf8.empty()) return 0;
    // Steps back over continuation bytes to the lead byte, four bytes at most: "a" followed by C3
    // A9 gives 2.
    size_t n = 1;
    while (n < utf8.size() && n < 4 && (static_cast<unsigned char>(utf8[utf8.size() - n]) & 0xC0) == 0x80) ++n;
    return n;
}

// ---------------------------------------------------------------- lines

namespace {

int Width(const Font& font, std::string_view s) { return s.empty() ? 0 : font.Measure(s).width; }

// Appends one paragraph's lines, breaking between words (and inside words wider than `maxWidth`).
void BreakParagraph(const Font& font, std::string_view para, float maxWidth, std::vector<TextLine>& out) {
    // With 10-pixel characters and a width of 50, "ab cdefgh" becomes "ab", "cdefg" and "h".
    const bool wrap = maxWidth > 0 && std::isfinite(maxWidth);
    if (!wrap) {
        out.push_back({std::string(para), Width(font, para)});
        return;
    }
    std::string line;
    auto flush = [&] {
        out.push_back({line, Width(font, line)});
        line.clear();
    };
    size_t i = 0;
    // The end itself is included, so an empty paragraph still yields one empty line and a trailing
    // space is kept as an empty last word.
    while (i <= para.size()) {
        size_t end = para.find(' ', i);
        if (end == std::string_view::npos) end = para.size();
        std::string_view word = para.substr(i, end - i);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (Width(font, candidate) <= maxWidth) {
            line = std::move(candidate);
        } else {
            if (!line.empty()) flush();
            // The word alone: break it between characters while it is too wide.
            std::string rest(word);
            while (!rest.empty() && Width(font, rest) > maxWidth) {
                size_t take = 0, next = 0;
                while (next < rest.size()) {
                    size_t n = ValidSequence(rest, next);
                    // Moves on by one byte, so the loop advances even on a byte that starts no
                    // valid sequence.
                    if (n == 0) n = 1;
                    // The first character is taken even when it is too wide, otherwise nothing
                    // would be cut off and no progress made.
                    if (Width(font, std::string_view(rest).substr(0, next + n)) > maxWidth && take > 0) break;
                    next += n;
                    take = next;
                }
                if (take == 0 || take >= rest.size()) break;  // one character wider than the width
                out.push_back({rest.substr(0, take), Width(font, std::string_view(rest).substr(0, take))});
                rest.erase(0, take);
            }
            // The tail of a broken word stays open, so the next word can join it on the same line.
            line = rest;
        }
        if (end == para.size()) break;
        i = end + 1;
    }
    flush();
}

} // namespace

TextLayoutResult LayoutText(const Font& font, std::string_view utf8, float maxWidth, float lineSpacing) {
    TextLayoutResult r;
    // Must outlive the loop, since each paragraph is a view into it; the finished lines hold their
    // own copies.
    const std::string text = engine::Utf8::Repair(utf8);
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string_view para = std::string_view(text).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Drops the carriage return of a "\r\n" break, so it is neither measured nor drawn.
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        BreakParagraph(font, para, maxWidth, r.lines);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    // A zero, negative or non-finite spacing counts as 1. With a font line height of 20, a spacing
    // of 1.5 and three lines, the height is 90.
    const float spacing = std::isfinite(lineSpacing) && lineSpacing > 0 ? lineSpacing : 1.0f;
    r.lineHeight = float(font.LineHeight()) * spacing;
    for (const TextLine& l : r.lines) r.width = std::max(r.width, float(l.width));
    r.height = r.lineHeight * float(r.lines.size());
    return r;
}

// ---------------------------------------------------------------- fonts

namespace {

struct Fonts {
    std::map<std::pair<int, bool>, std::unique_ptr<Font>> open;
    bool warned = false;
};

Fonts& TheFonts() {
    static Fonts f;
    return f;
}

} // namespace

const Font* FontCache::Get(int pointSize, bool bold) {
    // Clamped before the key is made, so sizes 0 and 1 share one font.
    pointSize = std::clamp(pointSize, 1, 512);
    Fonts& f = TheFonts();
    auto key = std::make_pair(pointSize, bold);
    if (auto it = f.open.find(key); it != f.open.end()) return it->second.get();
    FontResult r = Font::OpenDefault(pointSize, bold);
    // A failure is not cached: the next call tries to open the font again, but only the first
    // failure is logged.
    if (!r.font) {
        if (!f.warned) engine::Log::Error("UI font not available: " + r.error);
        f.warned = true;
        return nullptr;
    }
    return (f.open[key] = std::move(r.font)).get();
}

// Pointers handed out by Get dangle after this; the warned flag is kept.
void FontCache::Clear() { TheFonts().open.clear(); }

} // namespace engine::ui

// RichText.cpp: markup runs and line splitting.
#include "engine/imgui/RichText.h"

#include <cctype>

namespace engine {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts '#' with six or eight hex digits in either case, or an exact lower-case name. Anything
// else gives none, and ParseRichText then leaves the tag in the text.
std::optional<Color> ParseColor(std::string_view v) {
    if (!v.empty() && v[0] == '#') {
        if (v.size() != 7 && v.size() != 9) return std::nullopt;
        uint8_t bytes[4] = {0, 0, 0, 255};
        // Each pass reads one digit pair after the '#': for "#FF8000", i = 0, 2, 4 fills bytes 0
        // to 2 with 255, 128, 0 and alpha keeps its preset 255. Eight digits add i = 6, which sets
        // alpha.
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            int hi = HexDigit(v[i + 1]), lo = i + 2 < v.size() ? HexDigit(v[i + 2]) : -1;
            if (hi < 0 || lo < 0) return std::nullopt;
            bytes[i / 2] = uint8_t(hi * 16 + lo);
        }
        return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    struct Named {
        const char* name;
        Color color;
    };
    static const Named kNames[] = {
        {"red", {1, 0, 0}},          {"green", {0, 0.5f, 0}},       {"blue", {0, 0, 1}},
        {"orange", {1, 0.65f, 0}},   {"purple", {0.5f, 0, 0.5f}},   {"black", {0, 0, 0}},
        {"white", {1, 1, 1}},        {"grey", {0.5f, 0.5f, 0.5f}},  {"yellow", {1, 0.92f, 0.016f}},
    };
    for (const Named& n : kNames)
        if (v == n.name) return n.color;
    return std::nullopt;
}

} // namespace

std::vector<RichRun> ParseRichText(std::string_view s) {
    std::vector<RichRun> runs;
    std::vector<Color> colors;  // open colour tags
    int bold = 0;               // open bold tags
    std::string current;
    // Must run before a tag changes colors or bold, so that the text gathered so far keeps the
    // style it was read under. Empty text makes no run, so "<b></b>" yields nothing.
    auto flush = [&] {
        if (current.empty()) return;
        RichRun r;
        r.text = std::move(current);
        if (!colors.empty()) r.color = colors.back();
        r.bold = bold > 0;
        runs.push_back(std::move(r));
        current.clear();
    };
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '<') {
            size_t end = s.find('>', i);
            if (end != std::string_view::npos) {
                // When the tag is unknown only its '<' is copied and the scan resumes at the next
                // character, so in "<x<b>" the inner "<b>" still counts.
                std::string_view tag = s.substr(i + 1, end - i - 1);
                bool known = true;
                if (tag.substr(0, 6) == "color=") {
                    if (auto c = ParseColor(tag.substr(6))) {
                        flush();
                        colors.push_back(*c);
                    } else {
                        known = false;
                    }
                } else if (tag == "/color") {
                    flush();
                    if (!colors.empty()) colors.pop_back();
                } else if (tag == "b") {
                    flush();
                    ++bold;
                } else if (tag == "/b") {
                    flush();
                    // Bold is a depth, so "<b><b>x</b>y</b>" keeps y bold; the guard stops a stray
                    // closing tag from taking it below zero.
                    if (bold > 0) --bold;
                } else {
                    known = false;
                }
                if (known) {
                    i = end + 1;
                    continue;
                }
            }
        }
        current.push_back(s[i++]);
    }
    flush();
    return runs;
}

// The views point into the caller's text, which must outlive them. There is one line more than
// there are breaks: "a\n" gives "a" and "", and empty text gives one empty line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        // Steps over the '\n' of a "\r\n" pair, so that it ends one line and not two.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace engine

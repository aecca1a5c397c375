/*
 * Turns table text into rows keyed by header name: Parse cuts the text into lines, SplitLine cuts
 * a line into fields, and ReadCell picks each cell's type. Lines are cut before quotes are
 * considered, so a quoted cell cannot span two lines. No state is kept between calls.
 */
#include "game/flow/CSVReader.h"

#include "framework/state/TextResources.h"

#include <charconv>
#include <cmath>

namespace Solvane {

namespace {

// Strips whole runs of quotes at both ends and keeps inner ones. Text made only of quotes becomes
// empty; without that early return substr would throw.
std::string TrimQuotes(std::string s) {
    size_t b = s.find_first_not_of('"');
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of('"');
    return s.substr(b, e - b + 1);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(cur);
            cur.clear();
            // "\r\n" and "\n\r" are one break.
            if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c) ++i;
        } else {
            cur += c;
        }
    }
    // The last piece is added even when empty, so "a\n" gives "a" and ""; Parse skips the empty
    // one.
    out.push_back(cur);
    return out;
}

} // namespace

std::optional<float> ParseFloatC(const std::string& text) {
    if (text.empty()) return std::nullopt;
    float v = 0;
    const char* first = text.data();
    // std::from_chars accepts no leading plus, so it is stepped over here: "+1.5" reads as 1.5.
    if (*first == '+') ++first;
    auto [p, ec] = std::from_chars(first, text.data() + text.size(), v);
    // Trailing characters, as in "1.5x", reject the text, and so do "inf" and "nan", which
    // from_chars would accept.
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::vector<std::string> CSVReader::SplitLine(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (char c : line) {
        // The quote stays in the field for ReadCell to trim: a,"b,c" gives a and "b,c". An
        // unclosed quote takes in the rest of the line.
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

CsvCell CSVReader::ReadCell(const std::string& field) {
    std::string v = TrimQuotes(field);
    std::erase(v, '\\');
    int i = 0;
    if (!v.empty()) {
        // An integer too large for int falls through to the float: "3000000000" is stored as 3e9f.
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), i);
        if (ec == std::errc() && p == v.data() + v.size()) return i;
    }
    if (std::optional<float> f = ParseFloatC(v)) return *f;
    return v;
}

std::vector<CsvRow> CSVReader::Parse(const std::string& text) {
    std::vector<CsvRow> rows;
    std::vector<std::string> lines = SplitLines(text);
    if (lines.size() <= 1) return rows;
    std::vector<std::string> header = SplitLine(lines[0]);
    for (std::string& h : header) h = TrimQuotes(h);
    for (size_t n = 1; n < lines.size(); ++n) {
        std::vector<std::string> fields = SplitLine(lines[n]);
        if (fields.empty() || fields[0].empty()) continue;
        CsvRow row;
        // Stops at the shorter of the two: a short line lacks the later keys, and surplus fields
        // are dropped. With a repeated header name the last column wins.
        for (size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = ReadCell(fields[i]);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::vector<CsvRow>> CSVReader::Read(const std::string& resourceName) {
    std::optional<std::string> text = Zantic::Zanlib::TextResources::Load(resourceName);
    if (!text) return std::nullopt;
    return Parse(*text);
}

} // namespace Solvane

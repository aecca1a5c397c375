// StringUtils.cpp
#include "framework/base/StringUtils.h"

#include "engine/core/Utf8.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace Zantic::Zanlib {

namespace {

// Only these six ASCII characters count as white space; a no-break space, for example, is not
// trimmed.
constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

// Byte offset just past the first `count` code points (or the end).
size_t OffsetOfCodePoint(const std::string& s, size_t count) {
    size_t i = 0, seen = 0;
    while (i < s.size() && seen < count) {
        // Steps over one lead byte, then over its continuation bytes (10xxxxxx), so a cut never
        // splits a character. For the bytes C3 A9 31 and a count of 1, the result is 2.
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++seen;
    }
    return i;
}

size_t CodePoints(const std::string& s) {
    size_t n = 0;
    // Counts every byte that is not a continuation byte, which gives one per character in valid
    // UTF-8.
    for (unsigned char ch : s) if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

// A leading "+" is accepted as the class library does; from_chars takes only "-".
template <typename T>
std::optional<T> ParseWhole(std::string_view text, std::errc* error = nullptr) {
    text = TrimView(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this test "+-5" would lose its plus sign and then parse as -5.
        if (!text.empty() && text.front() == '-') { if (error) *error = std::errc::invalid_argument; return std::nullopt; }
    }
    if (text.empty()) { if (error) *error = std::errc::invalid_argument; return std::nullopt; }
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports success even when it stops early, so "12ab" would pass as 12. Requiring
    // the end of the text turns that into invalid_argument.
    if (ec == std::errc{} && end != text.data() + text.size()) ec = std::errc::invalid_argument;
    if (ec != std::errc{}) { if (error) *error = ec; return std::nullopt; }
    return value;
}

std::vector<std::string_view> SplitNonEmpty(std::string_view str, std::string_view separators) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // After the last part, start becomes size + 1, which ends the loop. With "1, 2" and the
    // separators ", " the parts are "1", an empty one between comma and space that is skipped, and
    // "2".
    while (start <= str.size()) {
        size_t end = str.find_first_of(separators, start);
        if (end == std::string_view::npos) end = str.size();
        if (end > start) parts.push_back(str.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

template <typename T>
std::vector<T> ParseNumbers(const std::string& str) {
    std::vector<T> result;
    // Comma and space each separate on their own, in any mix, so an empty string or one of
    // separators alone gives an empty list.
    for (std::string_view part : SplitNonEmpty(str, ", ")) {
        std::errc ec{};
        auto v = ParseWhole<T>(part, &ec);
        if (!v) {
            std::string msg = "Input string was not in a correct format: '" + std::string(part) + "'";
            // Tells a number too large for T from malformed text: as int32_t, "3000000000" throws
            // out_of_range and "1x" throws invalid_argument. The first bad part ends the whole
            // parse.
            if (ec == std::errc::result_out_of_range) throw std::out_of_range(msg);
            throw std::invalid_argument(msg);
        }
        result.push_back(*v);
    }
    return result;
}

} // namespace

// --- Tests ---

bool IsNullOrEmpty(const std::optional<std::string>& str) { return !str || str->empty(); }

bool IsNullOrEmpty(const char* str) { return str == nullptr || *str == '\0'; }

// --- Capping ---

std::string CapLength(const std::string& str, int maxLength, const std::string& suffix) {
    size_t length = CodePoints(str);
    // The sign is tested before the cast, since a negative maxLength would become a huge size_t
    // and let every string through.
    if (maxLength >= 0 && length <= static_cast<size_t>(maxLength)) return str;
    // Lengths are in code points, and the suffix counts towards the limit. Capping "abcdefgh" to 5
    // with "..." keeps 2 and gives "ab...".
    long keep = static_cast<long>(maxLength) - static_cast<long>(CodePoints(suffix));
    if (keep < 0) throw std::out_of_range("CapLength: maxLength is shorter than the suffix");
    return str.substr(0, OffsetOfCodePoint(str, static_cast<size_t>(keep))) + suffix;
}

std::string HeadOfText(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return engine::Utf8::Repair(text);
    // The byte cut can fall inside a multi-byte character, so the repair comes after it. The note
    // gives the full original size and is added on top of maxBytes.
    return engine::Utf8::Repair(text.substr(0, maxBytes)) + " ... (" + std::to_string(text.size()) + " bytes)";
}

// --- Splitting ---

std::vector<std::string> ParseAsStringArray(const std::string& str, bool trimSides, bool removeEmptyStrings) {
    std::vector<std::string> result;
    size_t start = 0;
    while (true) {
        size_t end = str.find(',', start);
        std::string_view part = std::string_view(str).substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Emptiness is tested before trimming, so a part of blanks alone is kept and becomes an
        // empty string when trimSides is set.
        if (!(removeEmptyStrings && part.empty())) result.emplace_back(trimSides ? TrimView(part) : part);
        // The exit comes after the part is stored, so text behind the last comma counts even when
        // empty: "a," gives "a" and "" unless empty parts are removed.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return result;
}

std::vector<int32_t> ParseAsIntArray(const std::string& str) { return ParseNumbers<int32_t>(str); }

std::vector<int64_t> ParseAsLongArray(const std::string& str) { return ParseNumbers<int64_t>(str); }

// Cuts at the first c and drops it: "k=v=w" at '=' gives "k" and "v=w". Callers must check the
// size, as a missing c gives a single element.
std::vector<std::string> SplitOnce(const std::string& str, char c) {
    size_t at = str.find(c);
    if (at == std::string::npos) return {str};
    return {str.substr(0, at), str.substr(at + 1)};
}

// Cuts at the last c instead, so "k=v=w" gives "k=v" and "w".
std::vector<std::string> SplitLast(const std::string& str, char c) {
    size_t at = str.rfind(c);
    if (at == std::string::npos) return {str};
    return {str.substr(0, at), str.substr(at + 1)};
}

// --- Parsing ---

std::optional<float> ToFloat(std::string_view str) { return ParseWhole<float>(str); }

// No error slot is passed, so malformed and out-of-range text both give nullopt, whereas the array
// parsers throw.
std::optional<int32_t> ToInt(std::string_view str) { return ParseWhole<int32_t>(str); }

std::optional<int64_t> ToLong(std::string_view str) { return ParseWhole<int64_t>(str); }

std::string_view TrimView(std::string_view str) {
    size_t first = str.find_first_not_of(kWhiteSpace);
    // Blank text must leave here, because substr throws when its start is npos. The result is a
    // view into the caller's text and must not outlive it.
    if (first == std::string_view::npos) return {};
    size_t last = str.find_last_not_of(kWhiteSpace);
    return str.substr(first, last - first + 1);
}

} // namespace Zantic::Zanlib

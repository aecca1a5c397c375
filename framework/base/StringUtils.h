// StringUtils.h: capping, splitting and parsing of texts.
// Numbers are parsed locale-independently (std::from_chars): "1.5" reads the same under any
// C locale. Lengths count Unicode code points of UTF-8 text, so a cut never splits a character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zantic::Zanlib {

// --- Tests ---

// True for none or the empty text.
bool IsNullOrEmpty(const std::optional<std::string>& str);
bool IsNullOrEmpty(const char* str);

// --- Capping ---

// `str` when it has at most maxLength characters; else its head and `suffix`, exactly maxLength
// characters in all. Throws std::out_of_range when maxLength is shorter than the suffix and the
// text needs cutting.
std::string CapLength(const std::string& str, int maxLength, const std::string& suffix = " ...");

// The first `maxBytes` bytes of an outside text as valid UTF-8 (ill-formed parts, a sequence cut
// at the end included, become U+FFFD), followed by " ... (N bytes)" when it was longer: bad input
// quoted in reports and events without holding or sending all of it.
std::string HeadOfText(std::string_view text, size_t maxBytes);
// How many bytes of a bad outside text reports quote.
inline constexpr size_t kQuotedTextBytes = 1024;

// --- Splitting ---

// Splits at every comma; empty parts are dropped before trimming (a part of spaces stays, as "").
std::vector<std::string> ParseAsStringArray(const std::string& str, bool trimSides = true, bool removeEmptyStrings = true);
// Splits at commas and spaces, drops empty parts, parses each; a bad part throws
// std::invalid_argument (not a number) or std::out_of_range (too large).
std::vector<int32_t> ParseAsIntArray(const std::string& str);
std::vector<int64_t> ParseAsLongArray(const std::string& str);
// {before, after} the first `c`; {str} when `c` does not occur.
std::vector<std::string> SplitOnce(const std::string& str, char c);
// {before, after} the last `c`; {str} when `c` does not occur.
std::vector<std::string> SplitLast(const std::string& str, char c);

// --- Parsing (never throws) ---

// The number, or none when the whole text (surrounding white space aside) is not one.
std::optional<float> ToFloat(std::string_view str);
std::optional<int32_t> ToInt(std::string_view str);
std::optional<int64_t> ToLong(std::string_view str);

// Removes ASCII white space from both ends.
std::string_view TrimView(std::string_view str);

} // namespace Zantic::Zanlib

// ConfigForms.h: the text forms of configuration values that hold small tables, read strictly
// for checking a value and leniently where the framework uses one (bad parts skipped).
//   country numbers  "US=20;GB=10;"   a code, "=", a decimal number of 0 or more, no spaces
//   map counts       "main=10;alt=4"  a level map's name, "=", a whole number of 0 or more
//                                     (spaces around parts allowed)
// Empty parts (a trailing ";") are allowed in both; an empty text is an empty table.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Zantic::Zanlib {

// Every part read; none when any part is malformed or a name comes twice.
std::optional<std::map<std::string, float>> ParseCountryNumbers(std::string_view text);
std::optional<std::map<std::string, int>> ParseMapCounts(std::string_view text);
// The good parts only, later ones winning (the ad value's reading: a bad part costs only itself).
std::map<std::string, float> ParseCountryNumbersLenient(std::string_view text);

// Whether the whole text has the form (for key rules).
inline bool IsCountryNumbersText(const std::string& text) { return ParseCountryNumbers(text).has_value(); }
inline bool IsMapCountsText(const std::string& text) { return ParseMapCounts(text).has_value(); }

} // namespace Zantic::Zanlib

// ConfigForms.cpp: "name=value;..." tables in configuration texts.
#include "framework/state/ConfigForms.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace Zantic::Zanlib {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The non-empty parts between ";", each split at its only "=" (none when a part has not exactly one).
// With `trim`, spaces around parts, names and values are dropped (as the level bandit reads them).
std::optional<std::vector<std::pair<std::string_view, std::string_view>>> Pairs(std::string_view text, bool trim) {
    auto cut = [trim](std::string_view v) { return trim ? Trim(v) : v; };
    std::vector<std::pair<std::string_view, std::string_view>> out;
    size_t start = 0;
    // After the last part start becomes size + 1, which ends the loop; "US=20;" yields "US=20",
    // then one empty part at start 6, then stops at 7. An empty text runs once with an empty part
    // and gives an empty list, not none.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = cut(text.substr(start, end - start));
        start = end + 1;
        // With trim a part of only spaces is empty here and skipped; without it, it goes on, has
        // no "=" and fails the whole text.
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        if (eq == std::string_view::npos || part.find('=', eq + 1) != std::string_view::npos) return std::nullopt;
        std::string_view name = cut(part.substr(0, eq)), value = cut(part.substr(eq + 1));
        if (name.empty() || value.empty()) return std::nullopt;
        // The views point into the caller's text, so they must not outlive it; both callers copy
        // the names into strings.
        out.emplace_back(name, value);
    }
    return out;
}

std::optional<float> Number(std::string_view text) {
    float v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it can't use, so the end check turns away "20x" and
    // "20 ". It also reads "inf" and "nan", which the finite check drops.
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace

std::optional<std::map<std::string, float>> ParseCountryNumbers(std::string_view text) {
    auto pairs = Pairs(text, false);  // read exactly as the ad value reads it
    if (!pairs) return std::nullopt;
    std::map<std::string, float> out;
    for (const auto& [name, value] : *pairs) {
        auto n = Number(value);
        // emplace doesn't overwrite, so its false result is how a repeated name such as
        // "US=1;US=2" is noticed.
        if (!n || *n < 0 || !out.emplace(std::string(name), *n).second) return std::nullopt;
    }
    return out;
}

std::optional<std::map<std::string, int>> ParseMapCounts(std::string_view text) {
    auto pairs = Pairs(text, true);
    if (!pairs) return std::nullopt;
    std::map<std::string, int> out;
    for (const auto& [name, value] : *pairs) {
        int n = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // "1.5" stops at the dot and fails the end check; a number too big for int sets ec.
        if (ec != std::errc() || p != value.data() + value.size() || n < 0) return std::nullopt;
        if (!out.emplace(std::string(name), n).second) return std::nullopt;
    }
    return out;
}

std::map<std::string, float> ParseCountryNumbersLenient(std::string_view text) {
    std::map<std::string, float> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(start, end - start);
        start = end + 1;
        const size_t eq = part.find('=');
        if (part.empty() || eq == std::string_view::npos) continue;
        // A failed number leaves an earlier entry alone: "US=3;US=x" keeps 3, while "US=3;US=4"
        // gives 4. In "US=1=2" the value is "1=2", which Number refuses.
        if (auto n = Number(part.substr(eq + 1))) out[std::string(part.substr(0, eq))] = *n;
    }
    return out;
}

} // namespace Zantic::Zanlib

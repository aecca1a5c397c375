// Utf8.h: checks and repairs UTF-8 text that comes from outside (links, SDK payloads, messages
// that quote outside bytes) before it reaches a stored record, an event or a JSON writer, which
// refuses invalid UTF-8.
//
// Well-formed means the Unicode standard's table: no overlong forms, no surrogates (U+D800 to
// U+DFFF), nothing above U+10FFFF. A repair replaces each ill-formed part (a stray byte, or the
// longest start of a sequence that cannot be completed) with U+FFFD, the replacement character,
// and keeps every well-formed character as it was.
#pragma once

#include <string>
#include <string_view>

namespace engine::Utf8 {

// The replacement character U+FFFD in UTF-8.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// True when the whole text is well-formed UTF-8.
bool IsValid(std::string_view text);
// The text with every ill-formed part replaced by U+FFFD; a valid text comes back unchanged.
std::string Repair(std::string_view text);
// At most `maxBytes` of a valid text, cut before a character rather than inside one.
std::string Truncate(std::string_view text, size_t maxBytes);

} // namespace engine::Utf8

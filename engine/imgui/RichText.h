// RichText.h: the console's text markup, split into runs: "<color=#RRGGBB>", "<color=#RRGGBBAA>",
// "<color=name>" (red, green, blue, orange, purple, black, white, grey, yellow), "</color>",
// "<b>" and "</b>". Tags nest; a tag that is not one of these stays as plain text, and an
// unmatched closing tag is ignored.
#pragma once

#include "engine/math/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct RichRun {
    std::string text;              // the run's characters, without tags
    std::optional<Color> color;    // none: the default text colour
    bool bold = false;             // inside <b>
    bool operator==(const RichRun&) const = default;
};

// One line's runs (the text should hold no line break).
std::vector<RichRun> ParseRichText(std::string_view line);
// The text split at "\r\n", "\n" and "\r".
std::vector<std::string_view> SplitLines(std::string_view text);

} // namespace engine

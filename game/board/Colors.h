// Colors.h: the beam colours of the light puzzle.
//
// A beam carries one `ColorID`. On a light collector the same value is a rule: 0..7 accept one
// palette colour, White (-1) needs every palette colour at once, Black (-2) accepts any colour.
// The palette (`Pallet`) holds the eight beam colours in id order; its size, 8, is the palette
// size used for random colours, disco lights and the all-colours rule.
//
// Ids outside -2..7 are never valid. `GetByID` throws on them; data readers (level files,
// shared boards, settings) check ids with `IsValidColorId` or `ParseColorId` first, so a bad
// id in outside data is rejected with a clear error instead of reaching a piece.
#pragma once

#include "engine/math/Color.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Solvane {

// Colour identity of a beam, or the colour rule of a collector.
enum class ColorID : int32_t {
    Black = -2,
    White = -1,
    Red = 0,
    Orange = 1,
    Yellow = 2,
    Green = 3,
    Cyan = 4,
    Blue = 5,
    Violet = 6,
    Magenta = 7,
};

// Per beam colour, the summed share of one frame (the collector's `colorsHit`).
using ColorShares = std::map<ColorID, float>;

// Smallest and largest valid colour id.
inline constexpr int kMinColorId = -2;
inline constexpr int kMaxColorId = 7;

// True for -2..7.
constexpr bool IsValidColorId(int id) { return id >= kMinColorId && id <= kMaxColorId; }
constexpr bool IsValidColorId(ColorID id) { return IsValidColorId(static_cast<int>(id)); }

// The id's enumerator name ("Red", "White", ...), or "" outside -2..7.
std::string_view ColorIdName(ColorID id);

class Colors {
public:
    // Number of palette colours.
    static constexpr int kPalletSize = 8;

    // The palette as hex strings, in id order ("#ff0000" .. "#ff00ff").
    static const std::array<std::string, kPalletSize>& PalletHex();
    // The palette parsed into colours (alpha 1); built once on first use.
    static const std::array<engine::Color, kPalletSize>& Pallet();

    // -2 opaque black, -1 opaque white, 0..7 the palette colour. Throws std::out_of_range
    // for any other id.
    static engine::Color GetByID(ColorID id);
    static engine::Color GetByID(int id);
    // Palette colour 0..7 (`whiteSum` has no effect). Throws std::out_of_range otherwise.
    static engine::Color GetColor(int id, float whiteSum = 0);

    // Share-weighted mean of the entries' colours at full HSV value, opaque; opaque black
    // when there are no entries (or their shares sum to zero or less).
    static engine::Color Mix(const ColorShares& colorsHit);

    // "black" -2, "white" -1, a decimal integer that integer (not range-checked), else none.
    // Words are case-sensitive.
    static std::optional<ColorID> TryParse(std::string_view text);
    // As TryParse, but none unless the id is within -2..7: what data readers use.
    static std::optional<ColorID> ParseColorId(std::string_view text);

    // Parses HTML colour strings ("#rgb", "#rgba", "#rrggbb", "#rrggbbaa"); an entry that
    // does not parse stays all zero.
    static std::vector<engine::Color> GetPallet(const std::vector<std::string>& hex);
    // One HTML colour string, or none.
    static std::optional<engine::Color> ParseHtmlColor(std::string_view text);
};

} // namespace Solvane

// Colors.cpp: palette, id checks, mixing and parsing of beam colours.
#include "game/board/Colors.h"

#include "framework/base/ColorUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace Solvane {

// ---------------------------------------------------------------------------------------------
// Ids
// ---------------------------------------------------------------------------------------------

std::string_view ColorIdName(ColorID id) {
    // There is no default case: a value cast from an integer outside the enumerators drops out of
    // the switch to the empty name.
    switch (id) {
        case ColorID::Black: return "Black";
        case ColorID::White: return "White";
        case ColorID::Red: return "Red";
        case ColorID::Orange: return "Orange";
        case ColorID::Yellow: return "Yellow";
        case ColorID::Green: return "Green";
        case ColorID::Cyan: return "Cyan";
        case ColorID::Blue: return "Blue";
        case ColorID::Violet: return "Violet";
        case ColorID::Magenta: return "Magenta";
    }
    return "";
}

// ---------------------------------------------------------------------------------------------
// Palette
// ---------------------------------------------------------------------------------------------

const std::array<std::string, Colors::kPalletSize>& Colors::PalletHex() {
    static const std::array<std::string, kPalletSize> hex = {
        "#ff0000", "#ff8000", "#ffff00", "#00ff00", "#00ffff", "#0000ff", "#8000ff", "#ff00ff",
    };
    return hex;
}

const std::array<engine::Color, Colors::kPalletSize>& Colors::Pallet() {
    static const std::array<engine::Color, kPalletSize> pallet = [] {
        std::array<engine::Color, kPalletSize> out{};
        const auto& hex = PalletHex();
        // value() throws if an entry does not parse, so each string in PalletHex must stay in a
        // form ParseHtmlColor accepts. The order matters too, since the array index is the colour
        // id.
        for (int i = 0; i < kPalletSize; ++i) out[i] = ParseHtmlColor(hex[i]).value();
        return out;
    }();
    return pallet;
}

engine::Color Colors::GetByID(int id) {
    // Black and White are negative ids with no palette slot, so they are answered before the range
    // check that guards the array index.
    if (id == static_cast<int>(ColorID::Black)) return {0, 0, 0, 1};
    if (id == static_cast<int>(ColorID::White)) return {1, 1, 1, 1};
    if (id < 0 || id >= kPalletSize)
        throw std::out_of_range("colour id " + std::to_string(id) + " is outside -2..7");
    return Pallet()[id];
}

engine::Color Colors::GetByID(ColorID id) { return GetByID(static_cast<int>(id)); }

engine::Color Colors::GetColor(int id, float /*whiteSum*/) {
    // Stricter than GetByID: -2 and -1 throw here as well, because this takes a palette index and
    // not a colour rule.
    if (id < 0 || id >= kPalletSize)
        throw std::out_of_range("palette index " + std::to_string(id) + " is outside 0..7");
    return Pallet()[id];
}

// ---------------------------------------------------------------------------------------------
// Mixing
// ---------------------------------------------------------------------------------------------

engine::Color Colors::Mix(const ColorShares& colorsHit) {
    // Red and Green with a share of 1 each sum to (1, 1, 0) with total 2. The mean is (0.5, 0.5,
    // 0), and raising it to full brightness gives (1, 1, 0), the palette's yellow. Only the ratio
    // of the shares matters, so shares of 3 and 3 give the same result. An id outside -2..7 makes
    // GetByID throw.
    engine::Color sum{0, 0, 0, 0};
    float total = 0;
    for (const auto& [id, share] : colorsHit) {
        sum = sum + GetByID(id) * share;
        total += share;
    }
    // A weighted mean needs a positive weight; no light reads as black.
    if (colorsHit.empty() || !(total > 0)) return {0, 0, 0, 1};
    engine::Color mean = sum * (1.0f / total);
    // The alpha is weighted along with the other channels, so it is set to exactly 1 here whatever
    // rounding the division left.
    mean.a = 1;
    return Zantic::Zanlib::SetLuminance(mean, 1);
}

// ---------------------------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------------------------

std::optional<ColorID> Colors::TryParse(std::string_view text) {
    if (text == "black") return ColorID::Black;
    if (text == "white") return ColorID::White;
    std::string_view digits = text;
    // std::from_chars takes a minus sign but no plus, so a leading plus is removed by hand. The
    // digit check after it keeps "+-5" from passing as -5.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    }
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must use up the whole text: "7x" stops before the x and gives none, as do an
    // empty text and a value too large for int.
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return static_cast<ColorID>(value);
}

std::optional<ColorID> Colors::ParseColorId(std::string_view text) {
    auto id = TryParse(text);
    // "8" parses as an integer but is no colour, so it is turned away here, while "-1" passes and
    // means the same as "white".
    if (!id || !IsValidColorId(*id)) return std::nullopt;
    return id;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<engine::Color> Colors::ParseHtmlColor(std::string_view text) {
    if (text.empty() || text.front() != '#') return std::nullopt;
    text.remove_prefix(1);
    const size_t n = text.size();
    // The length alone decides the form: 3 or 4 digits are one per channel, 6 or 8 are two per
    // channel.
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    int digits[8] = {};
    for (size_t i = 0; i < n; ++i) {
        digits[i] = HexDigit(text[i]);
        if (digits[i] < 0) return std::nullopt;
    }
    // Alpha starts at 255 and is overwritten only when the text has a fourth channel, so "#rgb"
    // and "#rrggbb" come out opaque.
    uint8_t ch[4] = {0, 0, 0, 255};
    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    for (size_t c = 0; c < channels; ++c) {
        // Multiplying by 17 doubles the digit, as 15 * 17 = 255 equals ff. So "#f80" gives 255,
        // 136, 0, whereas "#ff8000" gives 15 * 16 + 15 = 255, then 8 * 16 + 0 = 128, then 0.
        ch[c] = shortForm ? static_cast<uint8_t>(digits[c] * 17)
                          : static_cast<uint8_t>(digits[2 * c] * 16 + digits[2 * c + 1]);
    }
    return engine::Color::FromBytes(ch[0], ch[1], ch[2], ch[3]);
}

std::vector<engine::Color> Colors::GetPallet(const std::vector<std::string>& hex) {
    // Sized up front so that result i belongs to string i even when an earlier entry does not
    // parse.
    std::vector<engine::Color> out(hex.size(), engine::Color{0, 0, 0, 0});
    for (size_t i = 0; i < hex.size(); ++i) {
        if (auto c = ParseHtmlColor(hex[i])) out[i] = *c;
    }
    return out;
}

} // namespace Solvane

// ConfigValue.cpp: type names, text forms, conversions and JSON of configuration values.
#include "framework/state/ConfigValue.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace Zantic::Zanlib {

namespace {

// ---- Helpers ------------------------------------------------------------------------------

std::string Trim(const std::string& s) {
    // The range [b, e) shrinks from both ends; a text of only blanks ends with b == e and gives an
    // empty string. The unsigned char casts are needed because isspace is undefined for negative
    // char values.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Being noreturn, this can end a branch of ValueAsExpectedType without a return after it. The
// message quotes the value's text form, so none shows as '' of type null.
[[noreturn]] void CastFail(const ConfigValue& value, FieldType type) {
    throw ConfigCastException("Value '" + ConfigValueText(value) + "' of type " + ConfigValueTypeName(value) +
                              " can not be converted to " + FieldTypeName(type));
}

std::optional<bool> ParseBool(const std::string& text) {
    // Blanks around the word and letter case are ignored, so " TRUE " is true. Digits are not
    // accepted: "1" gives nullopt.
    std::string t = Lower(Trim(text));
    if (t == "true") return true;
    if (t == "false") return false;
    return std::nullopt;
}

template <typename N> std::optional<N> ParseNumber(const std::string& text) {
    std::string t = Trim(text);
    // from_chars takes neither leading blanks nor a plus sign, so both are removed first; a lone
    // "+" becomes empty and is refused on the next line.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return std::nullopt;
    N out{};
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole text must be consumed. For int32_t, "12abc" stops at 'a' and "2.5" at the point,
    // so both give nullopt, as does a number too large for N.
    if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return out;
}

// A finite double rounded half to even and range-checked as int32.
std::optional<int32_t> RoundToInt(double d) {
    // NaN has to be stopped here: it compares false with both limits below, so it would reach the
    // cast, which is undefined for it.
    if (!std::isfinite(d)) return std::nullopt;
    double r = std::nearbyint(d); // default rounding: to nearest, ties to even
    // The range is tested after rounding, and a double holds both int32 limits exactly. So
    // 2147483647.4 rounds down to the maximum and passes, while 2147483647.5 ties to 2147483648
    // and is refused.
    if (r < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        r > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(r);
}

} // namespace

// ---- Names and text -----------------------------------------------------------------------

std::string ConfigValueTypeName(const ConfigValue& value) {
    // The case numbers are the positions of the alternatives in the ConfigValue variant, so
    // reordering or inserting a type there must be matched here. Index 0, none, falls to the
    // default.
    switch (value.index()) {
    case 1: return "Boolean";
    case 2: return "Int32";
    case 3: return "Int64";
    case 4: return "Single";
    case 5: return "Double";
    case 6: return "String";
    default: return "null";
    }
}

std::string FieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::Bool: return "Boolean";
    case FieldType::Int: return "Int32";
    case FieldType::Float: return "Single";
    case FieldType::Text: return "String";
    }
    return "String";
}

std::string ConfigValueText(const ConfigValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // bool needs its own branch before the general one, since fmt would write it as "true"
            // in lower case.
            if constexpr (std::is_same_v<V, std::monostate>) return "";
            else if constexpr (std::is_same_v<V, bool>) return v ? "True" : "False";
            else if constexpr (std::is_same_v<V, std::string>) return v;
            else return fmt::format("{}", v); // shortest round-trip text for float and double
        },
        value);
}

// No widening counts as a fit. An integer read from JSON is an int64_t, so even 5 does not fit an
// Int field until ValueAsExpectedType has converted it.
bool ConfigValueFits(FieldType type, const ConfigValue& value) {
    switch (type) {
    case FieldType::Bool: return std::holds_alternative<bool>(value);
    case FieldType::Int: return std::holds_alternative<int32_t>(value);
    case FieldType::Float: return std::holds_alternative<float>(value);
    case FieldType::Text: return std::holds_alternative<std::string>(value) || IsNone(value);
    }
    return false;
}

// ---- Conversions --------------------------------------------------------------------------

ConfigValue ValueAsExpectedType(FieldType type, const ConfigValue& value) {
    // Past this line the value is never of the field's own type, which is why each case below
    // leaves that type out, such as int32_t under Int.
    if (ConfigValueFits(type, value)) return value;
    // None fits a text field and has already returned, so only the Bool, Int and Float fields fail
    // here.
    if (IsNone(value)) CastFail(value, type);
    switch (type) {
    case FieldType::Text: return ConfigValueText(value);
    case FieldType::Bool:
        // Texts follow the word rule of ParseBool while numbers are tested against zero: the
        // number 1 gives true, but the text "1" throws.
        if (auto s = std::get_if<std::string>(&value)) {
            if (auto b = ParseBool(*s)) return *b;
            CastFail(value, type);
        }
        if (auto i = std::get_if<int32_t>(&value)) return *i != 0;
        if (auto l = std::get_if<int64_t>(&value)) return *l != 0;
        if (auto f = std::get_if<float>(&value)) return *f != 0.0f;
        if (auto d = std::get_if<double>(&value)) return *d != 0.0;
        break;
    case FieldType::Int:
        if (auto b = std::get_if<bool>(&value)) return int32_t(*b ? 1 : 0);
        if (auto l = std::get_if<int64_t>(&value)) {
            // The limits are compared in 64 bits before narrowing, so 2147483648 throws instead of
            // turning into a negative number.
            if (*l < std::numeric_limits<int32_t>::min() || *l > std::numeric_limits<int32_t>::max()) CastFail(value, type);
            return static_cast<int32_t>(*l);
        }
        // The float widens to double without loss, so RoundToInt can serve both floating types:
        // 2.5 gives 2 and 3.5 gives 4.
        if (auto f = std::get_if<float>(&value)) { if (auto r = RoundToInt(*f)) return *r; CastFail(value, type); }
        if (auto d = std::get_if<double>(&value)) { if (auto r = RoundToInt(*d)) return *r; CastFail(value, type); }
        // Texts are parsed as integers and not rounded: "2.5" throws although the number 2.5
        // converts to 2.
        if (auto s = std::get_if<std::string>(&value)) { if (auto r = ParseNumber<int32_t>(*s)) return *r; CastFail(value, type); }
        break;
    case FieldType::Float:
        if (auto b = std::get_if<bool>(&value)) return *b ? 1.0f : 0.0f;
        // Large integers take the nearest float without an error: 16777217 becomes 16777216.
        if (auto i = std::get_if<int32_t>(&value)) return static_cast<float>(*i);
        if (auto l = std::get_if<int64_t>(&value)) return static_cast<float>(*l);
        if (auto d = std::get_if<double>(&value)) return static_cast<float>(*d);
        if (auto s = std::get_if<std::string>(&value)) { if (auto r = ParseNumber<float>(*s)) return *r; CastFail(value, type); }
        break;
    }
    CastFail(value, type);
}

// Unlike ValueAsExpectedType, this starts from text only, and a Text field ends in the throw at
// the bottom, so a caller has to handle text fields itself.
ConfigValue ParseConfigValueText(FieldType type, const std::string& text) {
    switch (type) {
    case FieldType::Bool:
        if (auto b = ParseBool(text)) return *b;
        throw ConfigCastException("String '" + text + "' was not recognized as a valid Boolean.");
    case FieldType::Int:
        if (auto i = ParseNumber<int32_t>(text)) return *i;
        throw ConfigCastException("Input string '" + text + "' was not in a correct format.");
    case FieldType::Float:
        if (auto f = ParseNumber<float>(text)) return *f;
        throw ConfigCastException("Input string '" + text + "' was not in a correct format.");
    case FieldType::Text: break;
    }
    throw ConfigCastException("No text parser for type " + FieldTypeName(type));
}

bool AreConfigValuesEqual(const ConfigValue& a, const ConfigValue& b) {
    if (IsNone(a) && IsNone(b)) return true;
    if (IsNone(a) || IsNone(b)) return false;
    // Gives a value only for the two floating types. Narrowing doubles to float lets a field's
    // 0.1f match the 0.1 read from JSON, which differ as doubles.
    auto floating = [](const ConfigValue& v) -> std::optional<float> {
        if (auto f = std::get_if<float>(&v)) return *f;
        if (auto d = std::get_if<double>(&v)) return static_cast<float>(*d);
        return std::nullopt;
    };
    auto fa = floating(a), fb = floating(b);
    // The tolerance is absolute, not relative to size: 0.000001 and 0.000002 count as equal.
    if (fa && fb) return std::fabs(*fa - *fb) < 1e-5f;
    // Comparing texts ignores the exact type, so int32_t 5 equals int64_t 5, and also the text
    // "5".
    return ConfigValueText(a) == ConfigValueText(b);
}

// ---- JSON ---------------------------------------------------------------------------------

namespace {
template <typename J> ConfigValue FromJsonImpl(const J& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::null: return std::monostate{};
    case nlohmann::json::value_t::boolean: return j.template get<bool>();
    case nlohmann::json::value_t::number_integer: return j.template get<int64_t>();
    // The JSON parser marks non-negative integers as unsigned, so a plain 5 arrives here, not in
    // the case above. Values up to 9223372036854775807 stay exact as int64_t; larger ones become a
    // double and may lose low digits.
    case nlohmann::json::value_t::number_unsigned: {
        uint64_t u = j.template get<uint64_t>();
        if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(u);
        return static_cast<double>(u);
    }
    case nlohmann::json::value_t::number_float: return j.template get<double>();
    case nlohmann::json::value_t::string: return j.template get<std::string>();
    default: break;
    }
    // JsonKindName takes ordered JSON, so the value is converted for the message whichever JSON
    // type J is.
    throw ConfigCastException("A configuration value must be a scalar, not " + JsonKindName(nlohmann::ordered_json(j)));
}
} // namespace

ConfigValue ConfigValueFromJson(const nlohmann::ordered_json& j) { return FromJsonImpl(j); }
ConfigValue ConfigValueFromJson(const nlohmann::json& j) { return FromJsonImpl(j); }

nlohmann::ordered_json ConfigValueToJson(const ConfigValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) return nullptr;
            else if constexpr (std::is_same_v<V, float>) {
                // JSON has no form for NaN or infinity, so such a float is written as null and
                // reads back as none.
                if (!std::isfinite(v)) return nullptr;
                // Widening 0.1f directly would store 0.10000000149011612. Going through the
                // shortest text "0.1" and reading that as a double stores 0.1.
                std::string t = fmt::format("{}", v);
                double d = 0;
                std::from_chars(t.data(), t.data() + t.size(), d);
                return d;
            } else return v;
        },
        value);
}

std::string JsonKindName(const nlohmann::ordered_json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::null: return "Null";
    case nlohmann::json::value_t::object: return "Object";
    case nlohmann::json::value_t::array: return "Array";
    case nlohmann::json::value_t::string: return "String";
    case nlohmann::json::value_t::boolean: return "Boolean";
    // Signed and unsigned storage is a parser detail, so both share one name in error messages.
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "Integer";
    case nlohmann::json::value_t::number_float: return "Float";
    default: return "Undefined";
    }
}

} // namespace Zantic::Zanlib

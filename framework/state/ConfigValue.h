// ConfigValue.h: the values that settings carry and configuration fields hold.
//
// A setting read from JSON is none, a boolean, a 64-bit integer, a double or a text; a field
// holds a boolean, a 32-bit integer, a 32-bit float or a nullable text. One variant carries both,
// so a value keeps its exact type until the fill converts it to its field's type.
// Text forms are locale-free: integers in decimal, floats and doubles as the shortest text that
// reads back at their own precision, booleans as "True" / "False".
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace Zantic::Zanlib {

// ---- Values -------------------------------------------------------------------------------

// None (std::monostate), or one scalar of exact type.
using ConfigValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string>;

// The type of a configuration field.
enum class FieldType { Bool, Int, Float, Text };

// A conversion or parse of a configuration value failed.
class ConfigCastException : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The value's type name: "Boolean", "Int32", "Int64", "Single", "Double", "String", or "null".
std::string ConfigValueTypeName(const ConfigValue& value);
// The field type's name: "Boolean", "Int32", "Single" or "String".
std::string FieldTypeName(FieldType type);
// Whether the value is none.
inline bool IsNone(const ConfigValue& value) { return std::holds_alternative<std::monostate>(value); }
// The value's text form (none gives "").
std::string ConfigValueText(const ConfigValue& value);
// Whether the value's type is exactly what a field of `type` holds (none only for text).
bool ConfigValueFits(FieldType type, const ConfigValue& value);

// ---- Conversions --------------------------------------------------------------------------

// `value` converted to a field of `type`: itself when it fits; numbers narrow (fractions round
// half to even, out of range throws); texts parse ("True"/"False" in any case for booleans);
// anything becomes its text for a text field; none stays none only for text. Throws ConfigCastException.
ConfigValue ValueAsExpectedType(FieldType type, const ConfigValue& value);
// Parses an override text: booleans "True"/"False" in any case, decimal integers and floats.
// Text fields have no parser. Throws ConfigCastException.
ConfigValue ParseConfigValueText(FieldType type, const std::string& text);
// Equality for the console: both none true, one none false; two floating values equal within
// 1e-5 as 32-bit floats; otherwise equal text forms.
bool AreConfigValuesEqual(const ConfigValue& a, const ConfigValue& b);

// ---- JSON ---------------------------------------------------------------------------------

// A JSON scalar as a value: integers as Int64 (beyond it Double), fractions as Double.
// Objects and arrays throw ConfigCastException.
ConfigValue ConfigValueFromJson(const nlohmann::ordered_json& j);
ConfigValue ConfigValueFromJson(const nlohmann::json& j);
// The value as JSON; a float is written as its shortest text, so 0.1f is 0.1.
nlohmann::ordered_json ConfigValueToJson(const ConfigValue& value);
// The JSON kind's name as the settings errors give it: Null, Object, Array, Integer, Float, String, Boolean.
std::string JsonKindName(const nlohmann::ordered_json& j);

} // namespace Zantic::Zanlib

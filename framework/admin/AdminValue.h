// AdminValue.h: the values the admin console edits, their types and text forms, without
// reflection. One boxed value (AdminValue) and one type tag (AdminType) serve the input widgets,
// the exposed members, the state panel (state values) and the configuration panel (config values).
//
// Text forms are locale-free: integers in decimal; floats and doubles in fixed notation with the
// fewest digits that read back exactly (never an exponent, which the number field would filter
// into another number); booleans "True" / "False"; date-times "yyyy-MM-dd HH:mm:ss"; enumeration
// values by name; none as "".
#pragma once

#include "framework/state/ConfigValue.h"
#include "framework/state/DateTime.h"
#include "framework/state/StateValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

namespace Zantic::Zanlib {

// ---- Enumerations -------------------------------------------------------------------------

// An enumeration's name and its values in declaration order.
struct AdminEnumInfo {
    std::string name;                                   // simple type name
    std::vector<std::pair<std::string, int32_t>> values;  // (name, underlying value), declaration order

    // The name of a value, or its decimal text when the enumeration has no such value.
    std::string NameOf(int32_t value) const;
};

// One value of an enumeration.
struct AdminEnumValue {
    const AdminEnumInfo* info = nullptr;  // its enumeration (lives for the run)
    int32_t value = 0;                    // underlying value
    friend bool operator==(const AdminEnumValue& a, const AdminEnumValue& b) {
        return a.info == b.info && a.value == b.value;
    }
};

// Enumerations known to the console, by C++ type. Register once per type, before use.
class AdminEnums {
public:
    // Records E's name and values; a second registration of E replaces the first's values.
    template <typename E> static const AdminEnumInfo& Register(std::string name, std::vector<std::pair<std::string, E>> values) {
        AdminEnumInfo info{std::move(name), {}};
        for (auto& [n, v] : values) info.values.emplace_back(std::move(n), static_cast<int32_t>(v));
        return Put(typeid(E), std::move(info));
    }
    // The enumeration registered for that type (an enumeration or a property holding one), or null.
    static const AdminEnumInfo* Find(std::type_index type);
    // Makes `alias` (for example a state property class over E) find E's enumeration.
    template <typename E> static void Alias(std::type_index alias) { PutAlias(typeid(E), alias); }

private:
    static const AdminEnumInfo& Put(std::type_index type, AdminEnumInfo info);
    static void PutAlias(std::type_index type, std::type_index alias);
};

// ---- Values and types ---------------------------------------------------------------------

// A boxed value; none (std::monostate) stands for a null text or no value at all.
using AdminValue = std::variant<std::monostate, int32_t, int64_t, float, double, DateTime, std::string, bool, AdminEnumValue>;

enum class AdminTypeKind { Int32, Int64, Float, Double, DateTime, String, Bool, Enum, Unsupported };

// The type of an input: a kind, the simple type name shown in labels, and the enumeration.
struct AdminType {
    AdminTypeKind kind = AdminTypeKind::Unsupported;
    std::string name;                        // "Int32", "Boolean", "String", an enumeration's name...
    const AdminEnumInfo* enumInfo = nullptr; // for Enum only

    static AdminType Int32() { return {AdminTypeKind::Int32, "Int32"}; }
    static AdminType Int64() { return {AdminTypeKind::Int64, "Int64"}; }
    static AdminType Float() { return {AdminTypeKind::Float, "Single"}; }
    static AdminType Double() { return {AdminTypeKind::Double, "Double"}; }
    static AdminType DateTime() { return {AdminTypeKind::DateTime, "DateTime"}; }
    static AdminType String() { return {AdminTypeKind::String, "String"}; }
    static AdminType Bool() { return {AdminTypeKind::Bool, "Boolean"}; }
    static AdminType Enum(const AdminEnumInfo& info) { return {AdminTypeKind::Enum, info.name, &info}; }
    // A type the inputs do not handle (an array, a class...), named for the error report.
    static AdminType Unsupported(std::string typeName) { return {AdminTypeKind::Unsupported, std::move(typeName)}; }
};

// The console's type for a C++ type; enumerations must be registered (else Unsupported).
template <typename T> AdminType AdminTypeOf();

// Whether the value is an object of exactly this type (none counts for String and Enum only).
bool AdminValueFits(const AdminType& type, const AdminValue& value);
// The value's text form (see the top of this file).
std::string AdminValueText(const AdminValue& value);
// A number's text form: fixed notation, the fewest digits that read back at its own precision
// ("15", "0.1", "-2.5"; a float 0.1 is "0.1", the same float as a double "0.10000000149011612").
std::string FixedNumberText(double value);
std::string FixedNumberText(float value);

// ---- Parsing ------------------------------------------------------------------------------

// The whole text as a decimal number in the C locale ("1.5", "-2", ".5", "3."); none for an
// empty text, any other character, or a number beyond the range of a double.
std::optional<double> ParseInvariantDouble(std::string_view text);
// "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss" with an optional fraction of seconds
// (up to seven digits), "T" allowed for the blank and a trailing "Z" meaning UTC. Calendar
// checked (no 31 April, 29 February only in leap years). Without "Z" the result takes `kind`.
std::optional<DateTime> ParseInvariantDateTime(std::string_view text, DateTimeKind kind = DateTimeKind::Unspecified);

// ---- Bridges to state and configuration values --------------------------------------------

// The console's type for a state value type; Enum needs the enumeration (else Unsupported).
AdminType AdminTypeOfState(StateValueType type, const AdminEnumInfo* enumInfo = nullptr);
// A state value boxed for the console (a null text stays none).
AdminValue FromStateValue(const StateValue& value, const AdminEnumInfo* enumInfo = nullptr);
// The console's value as a state value; a double becomes none (states hold no doubles).
StateValue ToStateValue(const AdminValue& value);
// A configuration value boxed for the console, and back.
AdminValue FromConfigValue(const ConfigValue& value);
ConfigValue ToConfigValue(const AdminValue& value);

// ---- Template definitions -----------------------------------------------------------------

template <typename T> AdminType AdminTypeOf() {
    if constexpr (std::is_same_v<T, int32_t>) return AdminType::Int32();
    else if constexpr (std::is_same_v<T, int64_t>) return AdminType::Int64();
    else if constexpr (std::is_same_v<T, float>) return AdminType::Float();
    else if constexpr (std::is_same_v<T, double>) return AdminType::Double();
    else if constexpr (std::is_same_v<T, Zanlib::DateTime>) return AdminType::DateTime();
    else if constexpr (std::is_same_v<T, std::string>) return AdminType::String();
    else if constexpr (std::is_same_v<T, bool>) return AdminType::Bool();
    else if constexpr (std::is_enum_v<T>) {
        if (const AdminEnumInfo* info = AdminEnums::Find(typeid(T))) return AdminType::Enum(*info);
        return AdminType::Unsupported(typeid(T).name());
    } else return AdminType::Unsupported(typeid(T).name());
}

} // namespace Zantic::Zanlib

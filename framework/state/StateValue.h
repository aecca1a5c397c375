// StateValue.h: what state properties share: persist timing, the boxed value the console and
// overrides use, the per-type traits (store access, type name, text form), and the errors.
#pragma once

#include "framework/state/DateTime.h"
#include "framework/state/ZanticPrefs.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

namespace Zantic::Zanlib {

// When a property's value touches the prefs store.
enum class PersistTiming : int32_t {
    Never = 0,        // lives for the run only
    OnQuit = 1,       // handed to the store at once, reaches disk when the store saves
    Immediately = 2,  // as OnQuit, and every write saves the store
};

// The value type of a single-value property.
enum class StateValueType { Bool, Int32, Int64, Single, String, DateTime, Enum };

// An enumeration's underlying value, boxed.
struct EnumValue {
    int32_t value = 0;
    friend bool operator==(EnumValue a, EnumValue b) { return a.value == b.value; }
};

// A boxed property value; monostate is null (a null string).
using StateValue = std::variant<std::monostate, bool, int32_t, int64_t, float, std::string, DateTime, EnumValue>;

// A boxed value of the wrong type was given.
class InvalidCastError : public std::runtime_error { public: using std::runtime_error::runtime_error; };
// A lookup or construction that the state tree forbids.
class InvalidOperationError : public std::logic_error { public: using std::logic_error::logic_error; };

// Short type name used in messages ("Boolean", "Int32", ...).
const char* StateValueTypeName(StateValueType type);
// Text of a date-time as "yyyy-MM-dd HH:mm:ss".
std::string DateTimeText(const DateTime& dt);

// ---- Per-type traits ----------------------------------------------------------------------

template <typename T, typename = void> struct StateTypeTraits;

template <> struct StateTypeTraits<bool> {
    static constexpr StateValueType Type = StateValueType::Bool;
    static constexpr const char* Prefix = "";
    static bool Get(const std::string& k, bool d) { return ZanticPrefs::GetBool(k, d); }
    static void Set(const std::string& k, bool v) { ZanticPrefs::SetBool(k, v); }
    static StateValue Box(bool v) { return v; }
    static std::optional<bool> Unbox(const StateValue& v) { if (auto* p = std::get_if<bool>(&v)) return *p; return std::nullopt; }
    static std::string Text(bool v) { return v ? "True" : "False"; }
    static bool Equal(bool a, bool b) { return a == b; }
};

template <> struct StateTypeTraits<int32_t> {
    static constexpr StateValueType Type = StateValueType::Int32;
    static constexpr const char* Prefix = "";
    static int32_t Get(const std::string& k, int32_t d) { return ZanticPrefs::GetInt(k, d); }
    static void Set(const std::string& k, int32_t v) { ZanticPrefs::SetInt(k, v); }
    static StateValue Box(int32_t v) { return v; }
    static std::optional<int32_t> Unbox(const StateValue& v) { if (auto* p = std::get_if<int32_t>(&v)) return *p; return std::nullopt; }
    static std::string Text(int32_t v) { return std::to_string(v); }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

template <> struct StateTypeTraits<int64_t> {
    static constexpr StateValueType Type = StateValueType::Int64;
    static constexpr const char* Prefix = ZanticPrefs::LONG_PREFIX;
    static int64_t Get(const std::string& k, int64_t d) { return ZanticPrefs::GetLong(k, d); }
    static void Set(const std::string& k, int64_t v) { ZanticPrefs::SetLong(k, v); }
    static StateValue Box(int64_t v) { return v; }
    static std::optional<int64_t> Unbox(const StateValue& v) { if (auto* p = std::get_if<int64_t>(&v)) return *p; return std::nullopt; }
    static std::string Text(int64_t v) { return std::to_string(v); }
    static bool Equal(int64_t a, int64_t b) { return a == b; }
};

template <> struct StateTypeTraits<float> {
    static constexpr StateValueType Type = StateValueType::Single;
    static constexpr const char* Prefix = "";
    static float Get(const std::string& k, float d) { return ZanticPrefs::GetFloat(k, d); }
    static void Set(const std::string& k, float v) { ZanticPrefs::SetFloat(k, v); }
    static StateValue Box(float v) { return v; }
    static std::optional<float> Unbox(const StateValue& v) { if (auto* p = std::get_if<float>(&v)) return *p; return std::nullopt; }
    static std::string Text(float v) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, r.ptr);
    }
    // +0 equals -0 (==), NaN equals NaN.
    static bool Equal(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
};

template <> struct StateTypeTraits<std::optional<std::string>> {
    static constexpr StateValueType Type = StateValueType::String;
    static constexpr const char* Prefix = "";
    using T = std::optional<std::string>;
    static T Get(const std::string& k, const T& d) { return ZanticPrefs::GetString(k, d); }
    static void Set(const std::string& k, const T& v) { ZanticPrefs::SetString(k, v); }
    static StateValue Box(const T& v) { if (v) return *v; return std::monostate{}; }
    static std::optional<T> Unbox(const StateValue& v) {
        if (std::holds_alternative<std::monostate>(v)) return T{};
        if (auto* p = std::get_if<std::string>(&v)) return T{*p};
        return std::nullopt;
    }
    static std::string Text(const T& v) { return v.value_or(std::string()); }
    static bool Equal(const T& a, const T& b) { return a == b; }
};

template <> struct StateTypeTraits<DateTime> {
    static constexpr StateValueType Type = StateValueType::DateTime;
    static constexpr const char* Prefix = "zantic_long_zantic_datetime_";
    static DateTime Get(const std::string& k, DateTime d) { return ZanticPrefs::GetDateTime(k, d); }
    static void Set(const std::string& k, DateTime v) { ZanticPrefs::SetDateTime(k, v); }
    static StateValue Box(DateTime v) { return v; }
    static std::optional<DateTime> Unbox(const StateValue& v) { if (auto* p = std::get_if<DateTime>(&v)) return *p; return std::nullopt; }
    static std::string Text(DateTime v) { return DateTimeText(v); }
    // Equal ticks, whatever the kind.
    static bool Equal(DateTime a, DateTime b) { return a.ticks == b.ticks; }
};

template <typename E> struct StateTypeTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static_assert(sizeof(std::underlying_type_t<E>) == 4, "enum must have a 32-bit underlying type");
    static constexpr StateValueType Type = StateValueType::Enum;
    static constexpr const char* Prefix = ZanticPrefs::ENUM_PREFIX;
    static E Get(const std::string& k, E d) { return ZanticPrefs::GetEnum<E>(k, d); }
    static void Set(const std::string& k, E v) { ZanticPrefs::SetEnum<E>(k, v); }
    static StateValue Box(E v) { return EnumValue{static_cast<int32_t>(v)}; }
    static std::optional<E> Unbox(const StateValue& v) {
        if (auto* p = std::get_if<EnumValue>(&v)) return static_cast<E>(p->value);
        return std::nullopt;
    }
    static std::string Text(E v) { return std::to_string(static_cast<int32_t>(v)); }
    static bool Equal(E a, E b) { return a == b; }
};

} // namespace Zantic::Zanlib

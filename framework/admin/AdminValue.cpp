// AdminValue.cpp: text forms, invariant parsing and the bridges to state and config values.
#include "framework/admin/AdminValue.h"

#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <system_error>

namespace Zantic::Zanlib {

// ---- Enumerations -------------------------------------------------------------------------

std::string AdminEnumInfo::NameOf(int32_t value) const {
    // Searches in declaration order, so when two names share a value the one declared first is
    // shown.
    for (const auto& [n, v] : values)
        if (v == value) return n;
    return std::to_string(value);
}

namespace {
struct EnumRegistry {
    std::map<std::type_index, std::unique_ptr<AdminEnumInfo>> infos;  // owned; addresses stay fixed
    std::map<std::type_index, std::type_index> aliases;               // alias -> enumeration
};
// A function-local static, so enumerations can be registered from static initialisers in any
// source file before main.
EnumRegistry& Registry() {
    static EnumRegistry r;
    return r;
}
} // namespace

const AdminEnumInfo& AdminEnums::Put(std::type_index type, AdminEnumInfo info) {
    // On a first registration the subscript inserts an empty pointer, which the else branch fills.
    // The returned reference stays valid because the map owns the info through a pointer and
    // entries are not erased.
    auto& slot = Registry().infos[type];
    if (slot) *slot = std::move(info);  // keep the address: values point at it
    else slot = std::make_unique<AdminEnumInfo>(std::move(info));
    return *slot;
}

// std::type_index has no default constructor, so the map's subscript operator would not compile
// here. A later alias for the same type replaces the earlier one.
void AdminEnums::PutAlias(std::type_index type, std::type_index alias) { Registry().aliases.insert_or_assign(alias, type); }

const AdminEnumInfo* AdminEnums::Find(std::type_index type) {
    auto& r = Registry();
    // Follows one alias step only: an alias must name the enumeration itself, not another alias.
    // It is resolved at lookup, so the alias may be recorded before the enumeration is registered.
    if (auto a = r.aliases.find(type); a != r.aliases.end()) type = a->second;
    auto it = r.infos.find(type);
    return it == r.infos.end() ? nullptr : it->second.get();
}

// ---- Values and types ---------------------------------------------------------------------

bool AdminValueFits(const AdminType& type, const AdminValue& value) {
    switch (type.kind) {
    case AdminTypeKind::Int32: return std::holds_alternative<int32_t>(value);
    case AdminTypeKind::Int64: return std::holds_alternative<int64_t>(value);
    case AdminTypeKind::Float: return std::holds_alternative<float>(value);
    case AdminTypeKind::Double: return std::holds_alternative<double>(value);
    case AdminTypeKind::DateTime: return std::holds_alternative<DateTime>(value);
    case AdminTypeKind::String:
        // None is a null text, which differs from an empty string but has the same text form.
        return std::holds_alternative<std::string>(value) || std::holds_alternative<std::monostate>(value);
    case AdminTypeKind::Bool: return std::holds_alternative<bool>(value);
    case AdminTypeKind::Enum:
        if (std::holds_alternative<std::monostate>(value)) return true;
        // Compares the address of the info, not its name or contents. This works across a repeated
        // registration because Put overwrites the info in place.
        if (auto* e = std::get_if<AdminEnumValue>(&value)) return e->info == type.enumInfo;
        return false;
    case AdminTypeKind::Unsupported: return false;
    }
    return false;
}

std::string FixedNumberText(double value) {
    // Handled before to_chars, which would write its own spellings such as "nan" and "inf".
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[400];  // the longest fixed form of a double is about 330 characters
    // Without a precision argument to_chars picks the shortest digits that read back to the same
    // value; giving one would round or pad the text.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

std::string FixedNumberText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];  // the longest fixed form of a float is about 50 characters
    // Stays on the float overload of to_chars; widening to double first would bring out digits
    // that the float does not need.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

std::string AdminValueText(const AdminValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return FixedNumberText(v); }
        std::string operator()(double v) const { return FixedNumberText(v); }
        std::string operator()(const DateTime& v) const { return DateTimeText(v); }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const AdminEnumValue& v) const {
            // A value boxed without its enumeration still shows as a number, for example "3".
            return v.info ? v.info->NameOf(v.value) : std::to_string(v.value);
        }
    };
    return std::visit(Visitor{}, value);
}

// ---- Parsing ------------------------------------------------------------------------------

std::optional<double> ParseInvariantDouble(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // from_chars takes no leading '+' and no blanks; neither passes the number filter anyway.
    double v = 0;
    // The fixed format leaves exponents unread: "1e5" stops at the "e" and then fails the
    // end-of-text test below.
    auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    // The end test rejects trailing characters, such as the comma in "1,5". The finite test is
    // needed as well, because from_chars accepts "inf" and "nan" as numbers.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table, so it must already be known to be 1 to 12.
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}
// Days from 0001-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromYearOne(int y, int m, int d) {
    int64_t days = 0;
    const int64_t py = y - 1;
    // Counts the full years before y, with a leap day every fourth year except centuries not
    // divisible by 400. For 2024-03-01, 2023 years give 738395 + 505 - 20 + 5 = 738885 days;
    // January and February add 31 + 29, making 738945.
    days = py * 365 + py / 4 - py / 100 + py / 400;
    for (int i = 1; i < m; ++i) days += DaysInMonth(y, i);
    return days + (d - 1);
}

// Reads exactly `n` digits at `pos`.
bool Digits(std::string_view s, size_t& pos, size_t n, int& out) {
    // On failure neither `pos` nor `out` is changed; both are written only after all n digits have
    // been read.
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pos += n;
    out = v;
    return true;
}

} // namespace

std::optional<DateTime> ParseInvariantDateTime(std::string_view s, DateTimeKind kind) {
    size_t p = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    int64_t fractionTicks = 0;
    // Each separator is read only after the size test to its left, as indexing a string_view past
    // its end is undefined. Keep that order when changing the condition.
    if (!Digits(s, p, 4, y) || p >= s.size() || s[p++] != '-' || !Digits(s, p, 2, mo) || p >= s.size() ||
        s[p++] != '-' || !Digits(s, p, 2, d))
        return std::nullopt;
    // Once a blank or "T" is present, hours and minutes are required, so a date with a trailing
    // blank is refused.
    if (p < s.size() && (s[p] == ' ' || s[p] == 'T')) {
        ++p;
        if (!Digits(s, p, 2, h) || p >= s.size() || s[p++] != ':' || !Digits(s, p, 2, mi)) return std::nullopt;
        if (p < s.size() && s[p] == ':') {
            ++p;
            if (!Digits(s, p, 2, sec)) return std::nullopt;
            if (p < s.size() && s[p] == '.') {
                ++p;
                size_t start = p;
                // A tick is 100 ns, so a tenth of a second is 1000000 ticks: ".25" gives 2 *
                // 1000000 + 5 * 100000 = 2500000. An eighth digit is left unread and makes the
                // end-of-text test fail.
                int64_t scale = 1000000;  // first fraction digit in ticks
                while (p < s.size() && s[p] >= '0' && s[p] <= '9' && p - start < 7) {
                    fractionTicks += (s[p] - '0') * scale;
                    scale /= 10;
                    ++p;
                }
                if (p == start) return std::nullopt;
            }
        }
    }
    // Overrides the caller's kind and is accepted after any of the forms, a date alone included.
    // No time is shifted; only the kind changes.
    if (p < s.size() && s[p] == 'Z') {
        kind = DateTimeKind::Utc;
        ++p;
    }
    if (p != s.size()) return std::nullopt;
    // The month range is tested before DaysInMonth is called, which relies on it. The digits
    // cannot be negative, so hours, minutes and seconds need only an upper bound; a leap second
    // (60) is refused.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || sec > 59) return std::nullopt;
    constexpr int64_t kTicksPerSecond = 10000000LL;
    // Computed in 64 bits: the last second of year 9999 is about 3.2e18 ticks, which still fits in
    // int64_t.
    const int64_t seconds = DaysFromYearOne(y, mo, d) * 86400LL + h * 3600LL + mi * 60LL + sec;
    return DateTime{seconds * kTicksPerSecond + fractionTicks, kind};
}

// ---- Bridges ------------------------------------------------------------------------------

AdminType AdminTypeOfState(StateValueType type, const AdminEnumInfo* enumInfo) {
    switch (type) {
    case StateValueType::Bool: return AdminType::Bool();
    case StateValueType::Int32: return AdminType::Int32();
    case StateValueType::Int64: return AdminType::Int64();
    case StateValueType::Single: return AdminType::Float();
    case StateValueType::String: return AdminType::String();
    case StateValueType::DateTime: return AdminType::DateTime();
    case StateValueType::Enum:
        // Without the enumeration there are no names to offer, so the type falls back to
        // Unsupported instead of a plain integer.
        if (enumInfo) return AdminType::Enum(*enumInfo);
        return AdminType::Unsupported("Enum");
    }
    return AdminType::Unsupported("unknown");
}

AdminValue FromStateValue(const StateValue& value, const AdminEnumInfo* enumInfo) {
    struct Visitor {
        const AdminEnumInfo* info;
        AdminValue operator()(std::monostate) const { return std::monostate{}; }
        AdminValue operator()(bool v) const { return v; }
        AdminValue operator()(int32_t v) const { return v; }
        AdminValue operator()(int64_t v) const { return v; }
        AdminValue operator()(float v) const { return v; }
        AdminValue operator()(const std::string& v) const { return v; }
        AdminValue operator()(const DateTime& v) const { return v; }
        // The state value carries only the number, so the enumeration comes from the caller. With
        // a null info the result still prints as a number but does not fit a registered Enum type.
        AdminValue operator()(EnumValue v) const { return AdminEnumValue{info, v.value}; }
    };
    return std::visit(Visitor{enumInfo}, value);
}

StateValue ToStateValue(const AdminValue& value) {
    struct Visitor {
        StateValue operator()(std::monostate) const { return std::monostate{}; }
        StateValue operator()(int32_t v) const { return v; }
        StateValue operator()(int64_t v) const { return v; }
        StateValue operator()(float v) const { return v; }
        StateValue operator()(double) const { return std::monostate{}; }
        StateValue operator()(const DateTime& v) const { return v; }
        StateValue operator()(const std::string& v) const { return v; }
        StateValue operator()(bool v) const { return v; }
        // The enumeration is dropped here; boxing the value again needs it passed to
        // FromStateValue.
        StateValue operator()(const AdminEnumValue& v) const { return EnumValue{v.value}; }
    };
    return std::visit(Visitor{}, value);
}

AdminValue FromConfigValue(const ConfigValue& value) {
    // Compiles only while every alternative of ConfigValue converts to an AdminValue, so a new
    // configuration type without a counterpart shows up at build time.
    return std::visit([](const auto& v) -> AdminValue { return v; }, value);
}

ConfigValue ToConfigValue(const AdminValue& value) {
    struct Visitor {
        ConfigValue operator()(std::monostate) const { return std::monostate{}; }
        ConfigValue operator()(int32_t v) const { return v; }
        ConfigValue operator()(int64_t v) const { return v; }
        ConfigValue operator()(float v) const { return v; }
        ConfigValue operator()(double v) const { return v; }
        // A date-time becomes its text, and an enumeration value below becomes its plain number.
        // Going back through FromConfigValue therefore gives a string or an integer, not the
        // original type.
        ConfigValue operator()(const DateTime& v) const { return DateTimeText(v); }
        ConfigValue operator()(const std::string& v) const { return v; }
        ConfigValue operator()(bool v) const { return v; }
        ConfigValue operator()(const AdminEnumValue& v) const { return v.value; }
    };
    return std::visit(Visitor{}, value);
}

} // namespace Zantic::Zanlib

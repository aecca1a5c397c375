// SerializationUtils.h: a text to a primitive value, locale-independently.
// Supported: std::string, int32_t, char, float, double, int64_t, bool, and std::optional of
// each (a null text gives an empty optional). Other types throw SerializationException.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace Zantic::Zanlib {

class SerializationException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
// Parsers; each throws std::invalid_argument on a text it rejects.
bool ParseBoolText(const std::string& text);
int32_t ParseInt32Text(const std::string& text);
int64_t ParseInt64Text(const std::string& text);
float ParseFloatText(const std::string& text);
double ParseDoubleText(const std::string& text);
char ParseCharText(const std::string& text);
std::string TypeDisplayName(const std::type_info& type);
template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type { using Inner = T; };
} // namespace detail

class SerializationUtils {
public:
    template <typename T> static T ParsePrimitive(const std::optional<std::string>& strValue) {
        if constexpr (detail::IsOptional<T>::value) {
            if (!strValue) return std::nullopt;
            return ParsePrimitive<typename detail::IsOptional<T>::Inner>(strValue);
        } else {
            const std::string text = strValue.value_or(std::string());
            if constexpr (std::is_same_v<T, std::string>) return text;
            else if constexpr (std::is_same_v<T, bool>) return detail::ParseBoolText(text);
            else if constexpr (std::is_same_v<T, char>) return detail::ParseCharText(text);
            else if constexpr (std::is_same_v<T, int32_t>) return detail::ParseInt32Text(text);
            else if constexpr (std::is_same_v<T, int64_t>) return detail::ParseInt64Text(text);
            else if constexpr (std::is_same_v<T, float>) return detail::ParseFloatText(text);
            else if constexpr (std::is_same_v<T, double>) return detail::ParseDoubleText(text);
            else throw SerializationException("Type " + detail::TypeDisplayName(typeid(T)) +
                                              " is not supported for deserialization");
        }
    }
};

} // namespace Zantic::Zanlib

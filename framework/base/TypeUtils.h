// TypeUtils.h: an object's public fields and properties by name, and evaluation with a fallback.
//
// C++ has no reflection, so a type lists its public members itself, in declaration order:
//
//     struct AdEvent {
//         std::string network; std::optional<double> revenue;
//         static constexpr auto PublicFields() {
//             return std::make_tuple(Field("network", &AdEvent::network), Field("revenue", &AdEvent::revenue));
//         }
//         static constexpr auto PublicProperties() {
//             return std::make_tuple(Property("label", [](const AdEvent& e) { return e.network + "!"; }));
//         }
//     };
//
// A "none" value is an empty std::optional, a null pointer or a null json. Values become json
// (the object model of the dictionaries) or, for query strings, their text form URL-encoded.
#pragma once

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------------------------------------
// Member lists
// ---------------------------------------------------------------------------------------------

// A public field: its name and member pointer.
template <typename T, typename M>
struct FieldInfo {
    const char* name;   // the field's name as written in the type
    M T::*member;       // the field
};

template <typename T, typename M>
constexpr FieldInfo<T, M> Field(const char* name, M T::*member) { return {name, member}; }

// A public property: its name and getter (called with the object).
template <typename Getter>
struct PropertyInfo {
    const char* name;   // the property's name
    Getter getter;      // (const T&) -> value
};

template <typename Getter>
constexpr PropertyInfo<Getter> Property(const char* name, Getter getter) { return {name, getter}; }

// ---------------------------------------------------------------------------------------------
// Value forms
// ---------------------------------------------------------------------------------------------

namespace detail {

template <typename V> struct IsOptional : std::false_type {};
template <typename V> struct IsOptional<std::optional<V>> : std::true_type {};
template <typename V> struct IsSmartPtr : std::false_type {};
template <typename V> struct IsSmartPtr<std::shared_ptr<V>> : std::true_type {};
template <typename V> struct IsSmartPtr<std::unique_ptr<V>> : std::true_type {};

// Whether the value counts as none.
template <typename V>
bool IsNone(const V& v) {
    if constexpr (IsOptional<V>::value) return !v.has_value();
    else if constexpr (std::is_pointer_v<V> || IsSmartPtr<V>::value) return v == nullptr;
    else if constexpr (std::is_same_v<V, nlohmann::json> || std::is_same_v<V, nlohmann::ordered_json>) return v.is_null();
    else return false;
}

// A float as the double its shortest text names, so 0.1f reads as 0.1 and not 0.100000001.
nlohmann::ordered_json FloatJson(float v);

// The value as json; none becomes null.
template <typename V>
nlohmann::ordered_json ToJson(const V& v) {
    if constexpr (IsOptional<V>::value) return v ? ToJson(*v) : nlohmann::ordered_json(nullptr);
    else if constexpr (std::is_pointer_v<V> || IsSmartPtr<V>::value) return v ? ToJson(*v) : nlohmann::ordered_json(nullptr);
    else if constexpr (std::is_same_v<V, float>) return FloatJson(v);
    else return nlohmann::ordered_json(v);
}

// Text form of a scalar json value: strings as they are, numbers shortest round-trip, bools True/False.
std::string JsonText(const nlohmann::ordered_json& value);

} // namespace detail

// Encodes a query value: letters, digits and -_.!*() stay, a space becomes "+", the rest %xx.
std::string UrlEncodeQueryValue(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Reflection helpers
// ---------------------------------------------------------------------------------------------

// "name=value&..." over the public fields that are not none, values URL-encoded.
template <typename T>
std::string ObjectPublicFieldsToQueryString(const T& obj) {
    std::string out;
    std::apply([&](const auto&... f) {
        auto one = [&](const auto& field) {
            const auto& value = obj.*(field.member);
            if (detail::IsNone(value)) return;
            if (!out.empty()) out += '&';
            out += field.name;
            out += '=';
            out += UrlEncodeQueryValue(detail::JsonText(detail::ToJson(value)));
        };
        (one(f), ...);
    }, T::PublicFields());
    return out;
}

// Field name -> value for every public field, none values as null.
template <typename T>
nlohmann::ordered_json ObjectPublicFieldsToDict(const T& obj) {
    nlohmann::ordered_json dict = nlohmann::ordered_json::object();
    std::apply([&](const auto&... f) { ((dict[f.name] = detail::ToJson(obj.*(f.member))), ...); }, T::PublicFields());
    return dict;
}

// Property name -> the value its getter returns.
template <typename T>
nlohmann::ordered_json ObjectPublicPropertiesToDict(const T& obj) {
    nlohmann::ordered_json dict = nlohmann::ordered_json::object();
    std::apply([&](const auto&... p) { ((dict[p.name] = detail::ToJson(p.getter(obj))), ...); }, T::PublicProperties());
    return dict;
}

// ---------------------------------------------------------------------------------------------
// Evaluation with a fallback
// ---------------------------------------------------------------------------------------------

namespace ExceptionUtils {

// getter(), or defaultValue when it throws anything.
template <typename Getter, typename T>
T TryEvaluate(Getter getter, T defaultValue) {
    try {
        return getter();
    } catch (...) {
        return defaultValue;
    }
}

// The same; `exception` is null on success and the caught exception on failure.
template <typename Getter, typename T>
T TryEvaluate(Getter getter, T defaultValue, std::exception_ptr& exception) {
    exception = nullptr;
    try {
        return getter();
    } catch (...) {
        exception = std::current_exception();
        return defaultValue;
    }
}

} // namespace ExceptionUtils

// `obj`, or throws `e` when it is none (a null pointer or an empty optional).
template <typename T, typename E>
    requires std::is_base_of_v<std::exception, std::decay_t<E>>
T ThrowIfNull(T obj, const E& e) {
    if (detail::IsNone(obj)) throw e;
    return obj;
}

// `obj`, or throws std::runtime_error(message) when it is none.
template <typename T>
T ThrowIfNull(T obj, const std::string& message) {
    if (detail::IsNone(obj)) throw std::runtime_error(message);
    return obj;
}

} // namespace Zantic::Zanlib

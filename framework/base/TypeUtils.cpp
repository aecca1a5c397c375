// TypeUtils.cpp
#include "framework/base/TypeUtils.h"

#include <charconv>
#include <cmath>

namespace Zantic::Zanlib {

namespace detail {

// Supplies the value conversions behind the member-listing templates: FloatJson prepares floats as
// json is built, JsonText turns json into text, and UrlEncodeQueryValue escapes that text for a
// query string.
std::string JsonText(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_number_integer() || value.is_number_unsigned()) return value.dump();
    if (value.is_number_float()) {
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, value.get<double>());
        return std::string(buf, res.ptr);
    }
    return value.dump();
}

nlohmann::ordered_json FloatJson(float v) {
    if (!std::isfinite(v)) return static_cast<double>(v);
    char buf[32];
    // v must be passed as a float: widened first, 0.1f would be written as 0.10000000149011612.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    double d = 0;
    std::from_chars(buf, res.ptr, d);
    return d;
}

} // namespace detail

std::string UrlEncodeQueryValue(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so bytes from 0x80 up stay positive and ch >> 4 indexes kHex within 0..15; byte
    // 0xC3 becomes "%c3".
    for (unsigned char ch : text) {
        bool keep = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                    ch == '-' || ch == '_' || ch == '.' || ch == '!' || ch == '*' || ch == '(' || ch == ')';
        if (keep) out += static_cast<char>(ch);
        else if (ch == ' ') out += '+';
        else { out += '%'; out += kHex[ch >> 4]; out += kHex[ch & 0xF]; }
    }
    return out;
}

} // namespace Zantic::Zanlib

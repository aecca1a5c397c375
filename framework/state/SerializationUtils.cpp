// SerializationUtils.cpp: strict, locale-independent text parsers.
#include "framework/state/SerializationUtils.h"

#include <charconv>
#include <cmath>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>

namespace Zantic::Zanlib::detail {

namespace {
// The text without surrounding white space and one leading '+'.
std::string_view Trimmed(const std::string& text, bool dropPlus) {
    // The view points into the caller's string, so it must not outlive that string.
    std::string_view v(text);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    // The from_chars call in ParseNumber does not accept a leading plus, so "+5" becomes "5". A
    // lone "+" and "+-5" keep theirs and are rejected there.
    if (dropPlus && v.size() > 1 && v.front() == '+' && v[1] != '-') v.remove_prefix(1);
    return v;
}

template <typename T> T ParseNumber(const std::string& text, const char* what) {
    std::string_view v = Trimmed(text, true);
    T out{};
    // from_chars ignores the locale and stops at the first character it cannot use, so success
    // alone is not enough: "12abc" yields 12 with p short of the end and is refused below. A
    // number out of range, such as 2147483648 for Int32, sets ec.
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size())
        throw std::invalid_argument("'" + text + "' is not a valid " + what);
    return out;
}
} // namespace

bool ParseBoolText(const std::string& text) {
    std::string_view v = Trimmed(text, false);
    // Only the input is lowered, so the word passed in has to be lower case.
    auto eq = [&](std::string_view w) {
        if (v.size() != w.size()) return false;
        for (size_t i = 0; i < w.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(v[i])) != w[i]) return false;
        return true;
    };
    if (eq("true")) return true;
    if (eq("false")) return false;
    throw std::invalid_argument("'" + text + "' is not a valid Boolean");
}

int32_t ParseInt32Text(const std::string& text) { return ParseNumber<int32_t>(text, "Int32"); }
int64_t ParseInt64Text(const std::string& text) { return ParseNumber<int64_t>(text, "Int64"); }
float ParseFloatText(const std::string& text) { return ParseNumber<float>(text, "Single"); }
double ParseDoubleText(const std::string& text) { return ParseNumber<double>(text, "Double"); }

char ParseCharText(const std::string& text) {
    // The text is not trimmed, so a single space is a valid character. Size counts bytes, which
    // rules out a multi-byte UTF-8 character.
    if (text.size() != 1) throw std::invalid_argument("'" + text + "' is not a single character");
    return text[0];
}

std::string TypeDisplayName(const std::type_info& type) {
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free as the deleter. If demangling
    // fails, the raw type name is returned.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : type.name();
}

} // namespace Zantic::Zanlib::detail

// ConfigBase.cpp: relevance matching, the key table and by-name access.
#include "framework/state/ConfigBase.h"

#include <stdexcept>

namespace Zantic::Zanlib {

// ---- Relevance ----------------------------------------------------------------------------

bool RelevantIfAttribute::DoesDependencyValueMatch(const ConfigValue& checkedValue) const {
    // An absent value matches only an absent expectation; Not has no influence here.
    if (IsNone(checkedValue)) return IsNone(ExpectedValue);
    bool equal = checkedValue == ExpectedValue; // same type and value
    // True when the values are equal and Not is clear, or differ and Not is set. The tests below
    // see only what this left undecided.
    if (equal != Not) return true;
    // A bool checked without an expected value matches when it is true.
    if (auto b = std::get_if<bool>(&checkedValue); b && IsNone(ExpectedValue)) return *b || Not;
    if (auto s = std::get_if<std::string>(&checkedValue); s && Contains) {
        // With Not clear, a Contains of "ab" matches the value "cab" even though it differs from
        // ExpectedValue.
        bool contains = s->find(*Contains) != std::string::npos;
        return contains != Not;
    }
    return false;
}

// ---- Valid values -------------------------------------------------------------------------

namespace {
// Drops trailing zeros from to_string's six decimals: 0.5 goes from "0.500000" to "0.5", and 10
// from "10.000000" to "10". Stopping at the dot protects the zeros of the whole part.
std::string NumberText(double v) {
    std::string t = std::to_string(v);
    while (t.find('.') != std::string::npos && (t.back() == '0' || t.back() == '.')) {
        const bool dot = t.back() == '.';
        t.pop_back();
        if (dot) break;
    }
    return t;
}
// Bools, texts and absent values have no number here, so the range rules refuse them.
std::optional<double> NumberOf(const ConfigValue& v) {
    if (auto i = std::get_if<int32_t>(&v)) return *i;
    if (auto i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (auto f = std::get_if<float>(&v)) return *f;
    if (auto d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
}
} // namespace

// Both ends are included, and NaN fails because its comparisons are false.
ConfigValueRule InRange(double min, double max) {
    return {NumberText(min) + ".." + NumberText(max), [min, max](const ConfigValue& v) {
                auto n = NumberOf(v);
                return n && *n >= min && *n <= max;
            }};
}

// For OffOrInRange(5, 60), -1, 0, 5 and 60 pass while 3 fails.
ConfigValueRule OffOrInRange(double min, double max) {
    return {"0 or below (off), or " + NumberText(min) + ".." + NumberText(max), [min, max](const ConfigValue& v) {
                auto n = NumberOf(v);
                return n && (*n <= 0 || (*n >= min && *n <= max));
            }};
}

ConfigValueRule TextForm(std::string form, std::function<bool(const std::string&)> parses) {
    return {std::move(form), [parses = std::move(parses)](const ConfigValue& v) {
                // An absent text is accepted without calling the parser; a value of another type
                // is refused.
                if (IsNone(v)) return true;
                auto s = std::get_if<std::string>(&v);
                return s && parses(*s);
            }};
}

bool ConfigFieldDesc::Accepts(const ConfigValue& value, std::string* why) const {
    ConfigValue converted;
    try {
        // Converts first so that the rule judges the value in the field's own type. A failed
        // conversion is a refusal whose reason is the exception's text.
        converted = ValueAsExpectedType(type, value);
    } catch (const std::exception& e) {
        if (why) *why = e.what();
        return false;
    }
    if (rule && !rule->accepts(converted)) {
        if (why) *why = "'" + ConfigValueText(converted) + "' is outside " + rule->text;
        return false;
    }
    return true;
}

// ---- Field table --------------------------------------------------------------------------

void ConfigFieldTable::Add(ConfigFieldDesc desc) {
    // Thrown before either container changes, so a refused duplicate leaves the table as it was.
    if (index_.count(desc.name)) throw std::logic_error("Configuration key '" + desc.name + "' is declared twice");
    // The size before push_back is the position the new entry will take; swapping the two steps
    // would shift every index by one.
    index_.emplace(desc.name, fields_.size());
    fields_.push_back(std::move(desc));
}

// The pointer leads into the table's own storage, so it must not outlive the table.
const ConfigFieldDesc* ConfigFieldTable::Find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &fields_[it->second];
}

// ---- ConfigBase ---------------------------------------------------------------------------

const ConfigFieldTable& ConfigBase::ClassFields() {
    // Built once, on the first call; a key declared twice makes Add throw during that call.
    static const ConfigFieldTable t = [] {
        using Self = ConfigBase;
        ConfigFieldTable table;
        ZAN_CONFIGBASE_FIELDS(ZAN_CONFIG_ENTRY)
        return table;
    }();
    return t;
}

std::optional<ConfigValue> ConfigBase::GetFieldValue(const std::string& name) const {
    const ConfigFieldDesc* d = Fields().Find(name);
    // An empty result means an unknown name; a known key without a value still returns a
    // ConfigValue.
    if (!d) return std::nullopt;
    return d->get(*this);
}

bool ConfigBase::SetFieldValue(const std::string& name, const ConfigValue& value) {
    const ConfigFieldDesc* d = Fields().Find(name);
    if (!d) return false;
    d->set(*this, value);
    return true;
}

nlohmann::ordered_json ConfigBase::ToJson() const {
    // The ordered object keeps the keys in the order of the field table instead of sorting them.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& f : Fields().Fields()) j[f.name] = ConfigValueToJson(f.get(*this));
    return j;
}

} // namespace Zantic::Zanlib

// ConfigSettings.cpp: reading the settings text, version comparison and the stored files' JSON.
#include "framework/state/ConfigSettings.h"
#include "engine/core/JsonInput.h"

#include <charconv>

namespace Zantic::Zanlib {

using ojson = nlohmann::ordered_json;

// expName counts only when propName is none; an empty propName still wins.
PropSetting::PropSetting(const std::optional<std::string>& propName, const std::optional<std::string>& expName,
                         bool sticky, bool override, bool useFirst, std::vector<PropValueSetting> values)
    : experimentName(propName ? *propName : expName.value_or("")), isSticky(sticky), overrideSticky(override),
      useFirstValueForExistingUsers(useFirst), propValueSettings(std::move(values)) {}

// ---- Reading ------------------------------------------------------------------------------

namespace {

// Absent and null both mean the fallback, but another type throws instead of being converted, so
// the text "true" ends the whole read.
bool BoolOr(const ojson& obj, const char* name, bool fallback) {
    auto it = obj.find(name);
    if (it == obj.end() || it->is_null()) return fallback;
    if (!it->is_boolean()) throw InvalidConfigDataException(std::string("Member '") + name + "' must be a boolean");
    return it->get<bool>();
}

// Null is not a number, so it throws here; the object form of 'values' checks for null before
// calling, the pair form does not.
float WeightOf(const ojson& w) {
    if (!w.is_number()) throw InvalidConfigDataException("A weight must be a number, not " + JsonKindName(w));
    return static_cast<float>(w.get<double>());
}

// Unlike BoolOr, a member of the wrong type is treated as absent, not as an error.
std::optional<std::string> TextOr(const ojson& obj, const char* name) {
    auto it = obj.find(name);
    if (it == obj.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Turns one key's JSON into a setting by its shape: a bare scalar, an object with "value" or
// "values", or an array of scalars or of [value, weight] pairs. Whatever fits none of these
// throws, so each returned setting has at least one value.
std::shared_ptr<PropSetting> ReadProperty(const std::string& name, const ojson& v) {
    // The JSON library counts null as primitive, so it is excluded here and reaches the final
    // throw.
    if (v.is_primitive() && !v.is_null()) {
        return std::make_shared<PropSetting>(name, std::nullopt, SingleValuePropsIsStickyDefaultValue,
                                             SingleValuePropsOverrideStickyDefaultValue, false,
                                             std::vector<PropValueSetting>{{ConfigValueFromJson(v), 1.0f}});
    }
    if (v.is_object()) {
        std::optional<std::string> exp = TextOr(v, "experimentName");
        auto value = v.find("value");
        // "value" wins when both members are present; a null "value" counts as absent, so "values"
        // is still tried.
        if (value != v.end() && !value->is_null()) {
            return std::make_shared<PropSetting>(
                name, exp, BoolOr(v, "isSticky", SingleValuePropsIsStickyDefaultValue),
                BoolOr(v, "overrideSticky", SingleValuePropsOverrideStickyDefaultValue), false,
                std::vector<PropValueSetting>{{ConfigValueFromJson(*value), 1.0f}});
        }
        auto values = v.find("values");
        if (values != v.end()) {
            if (!values->is_array() || values->empty())
                throw InvalidConfigDataException("Member 'values' of '" + name + "' must be a non-empty array");
            std::vector<PropValueSetting> out;
            for (const auto& e : *values) {
                if (!e.is_object()) throw InvalidConfigDataException("Elements of 'values' must be objects");
                PropValueSetting s;
                // An element without "value" keeps the none value, and one without a weight, or
                // with a null one, keeps the struct's default weight.
                if (auto it = e.find("value"); it != e.end()) s.value = ConfigValueFromJson(*it);
                if (auto it = e.find("weight"); it != e.end() && !it->is_null()) s.weight = WeightOf(*it);
                out.push_back(std::move(s));
            }
            return std::make_shared<PropSetting>(
                name, exp, BoolOr(v, "isSticky", ExperimentPropsIsStickyDefaultValue),
                BoolOr(v, "overrideSticky", ExperimentPropsOverrideStickyDefaultValue),
                BoolOr(v, "useFirstValueForExistingUsers", UseFirstValueForExistingUsersDefaultValue), std::move(out));
        }
        throw InvalidConfigDataException("Either value or values must be set in a property object");
    }
    if (v.is_array()) {
        if (v.empty()) throw InvalidConfigDataException("Empty array in config: " + name);
        // The first element picks the form for the whole array; both loops check every element
        // again, so a mix such as ["a", ["b", 2]] throws.
        const ojson& first = v.front();
        std::vector<PropValueSetting> out;
        if (first.is_array()) {
            for (const auto& e : v) {
                if (!e.is_array() || e.size() != 2)
                    throw InvalidConfigDataException("Weighted values of '" + name + "' must be [value, weight] pairs");
                // Weights are stored as given, not scaled to a sum of 1: [["a", 3], ["b", 1]]
                // keeps 3 and 1.
                out.push_back({ConfigValueFromJson(e[0]), WeightOf(e[1])});
            }
        } else if (first.is_primitive() && !first.is_null()) {
            // Equal shares: four values get 0.25 each. The empty array was refused above, so this
            // never divides by zero.
            const float w = 1.0f / static_cast<float>(v.size());
            for (const auto& e : v) {
                if (!e.is_primitive() || e.is_null())
                    throw InvalidConfigDataException("Unsupported array type in config: " + JsonKindName(e));
                out.push_back({ConfigValueFromJson(e), w});
            }
        } else {
            throw InvalidConfigDataException("Unsupported array type in config: " + JsonKindName(first));
        }
        // An array has no place for flags, so they are fixed here: sticky, not overriding, no
        // first value for existing users. The object form with "values" is the one that can set
        // them.
        return std::make_shared<PropSetting>(name, std::nullopt, true, false, false, std::move(out));
    }
    throw InvalidConfigDataException("Unsupported property type in config: " + JsonKindName(v));
}

} // namespace

// Any bad property throws out of the whole read, so the caller gets either complete settings or
// none, never a partial set.
ConfigSettings ReadSimplifiedConfigSettingsJson(const std::string& configJson) {
    ojson doc = engine::JsonInput::ParseOrderedOrThrow(configJson, engine::JsonKind::Settings);
    if (!doc.is_object()) throw InvalidConfigDataException("Config settings must be a JSON object, not " + JsonKindName(doc));
    ConfigSettings out;
    // A version that isn't text is kept as its JSON text, so the number 1.20 becomes "1.2" and the
    // number 2 becomes "2", which CompareVersionStrings refuses for having one component.
    if (auto it = doc.find("_version"); it != doc.end() && !it->is_null())
        out.version = it->is_string() ? it->get<std::string>() : it->dump();
    for (const auto& [name, value] : doc.items()) {
        // Names starting with "_" are not keys; this also keeps "_version", read above, out of the
        // properties.
        if (!name.empty() && name[0] == '_') continue;
        out.propSettings[name] = ReadProperty(name, value);
    }
    return out;
}

// ---- Versions -----------------------------------------------------------------------------

namespace {
// Splits at the dots into exactly four numbers, so that two versions can be compared place by
// place.
std::vector<int64_t> ParseVersion(const std::optional<std::string>& v) {
    if (!v || v->empty()) throw std::invalid_argument("Version string is empty");
    std::vector<int64_t> parts;
    size_t start = 0;
    while (true) {
        size_t dot = v->find('.', start);
        std::string part = v->substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        int64_t n = -1;
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        // An empty part covers "1..2" and a trailing dot. Parsing into 64 bits lets a component
        // above INT32_MAX be read and then refused by the range check; one too big even for that
        // sets ec.
        if (part.empty() || ec != std::errc() || ptr != part.data() + part.size() || n < 0 || n > INT32_MAX)
            throw std::invalid_argument("Version string '" + *v + "' has a component that is not a non-negative integer");
        parts.push_back(n);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (parts.size() < 2 || parts.size() > 4)
        throw std::invalid_argument("Version string '" + *v + "' must have 2 to 4 components");
    while (parts.size() < 4) parts.push_back(-1); // missing ranks lowest
    return parts;
}
} // namespace

// Components compare as numbers, so "1.10" is above "1.9". A missing one is -1, so "1.2" is below
// "1.2.0". Both texts are parsed first, so a malformed or missing version throws even if the first
// components already differ.
int CompareVersionStrings(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    auto pa = ParseVersion(a), pb = ParseVersion(b);
    for (size_t i = 0; i < 4; ++i)
        if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
    return 0;
}

// ---- JSON ---------------------------------------------------------------------------------

void to_json(nlohmann::json& j, const PropValueSetting& s) {
    j = nlohmann::json{{"value", nlohmann::json(ConfigValueToJson(s.value))}, {"weight", s.weight}};
}
void from_json(const nlohmann::json& j, PropValueSetting& s) {
    s.value = j.contains("value") ? ConfigValueFromJson(j.at("value")) : ConfigValue{};
    // The JSON library writes a non-finite number as null, so a null weight is accepted and read
    // as 0.
    s.weight = j.contains("weight") && !j.at("weight").is_null() ? j.at("weight").get<float>() : 0.0f;
}
void to_json(nlohmann::json& j, const PropSetting& s) {
    j = nlohmann::json{{"experimentName", s.experimentName},
                       {"isSticky", s.isSticky},
                       {"overrideSticky", s.overrideSticky},
                       {"useFirstValueForExistingUsers", s.useFirstValueForExistingUsers},
                       {"propValueSettings", s.propValueSettings},
                       {"IsIrrelevant", s.IsIrrelevant}};
}
void from_json(const nlohmann::json& j, PropSetting& s) {
    s.experimentName = j.value("experimentName", std::string());
    s.isSticky = j.value("isSticky", false);
    s.overrideSticky = j.value("overrideSticky", false);
    s.useFirstValueForExistingUsers = j.value("useFirstValueForExistingUsers", false);
    // The one member that must be present: at() throws without it, while the others fall back when
    // absent. A present member of the wrong type throws as well.
    s.propValueSettings = j.at("propValueSettings").get<std::vector<PropValueSetting>>();
    // Keeps for stored settings the rule ReadProperty keeps for fresh ones: at least one value.
    if (s.propValueSettings.empty()) throw InvalidConfigDataException("A stored setting has no values");
    s.IsIrrelevant = j.value("IsIrrelevant", false);
}
void to_json(nlohmann::json& j, const ConfigSettings& s) {
    j = nlohmann::json::object();
    j["version"] = s.version ? nlohmann::json(*s.version) : nlohmann::json(nullptr);
    nlohmann::json props = nlohmann::json::object();
    // Each entry is dereferenced, so the map must hold no null pointers; both readers fill it
    // through make_shared.
    for (const auto& [k, p] : s.propSettings) props[k] = *p;
    j["propSettings"] = props;
}
void from_json(const nlohmann::json& j, ConfigSettings& s) {
    // Stricter than the settings text: a stored version that isn't a string is read as none, not
    // turned into text.
    s.version = j.contains("version") && j.at("version").is_string() ? std::optional(j.at("version").get<std::string>())
                                                                      : std::nullopt;
    // Old entries are dropped so that the result is the stored set and not a merge with what the
    // object held.
    s.propSettings.clear();
    for (const auto& [k, p] : j.at("propSettings").items()) s.propSettings[k] = std::make_shared<PropSetting>(p.get<PropSetting>());
}
void to_json(nlohmann::json& j, const StickyPropertyValue& s) {
    j = nlohmann::json{{"value", nlohmann::json(ConfigValueToJson(s.value))}};
}
void from_json(const nlohmann::json& j, StickyPropertyValue& s) {
    s.value = j.contains("value") ? ConfigValueFromJson(j.at("value")) : ConfigValue{};
}

nlohmann::ordered_json ConfigSettingsToJson(const ConfigSettings& s) {
    // to_json is written for the plain json type, which sorts its keys, so the result goes through
    // text and comes out in alphabetical order, not in the order of the settings text. dump()
    // throws on a string that isn't valid UTF-8.
    return nlohmann::ordered_json::parse(nlohmann::json(s).dump());
}
nlohmann::ordered_json StickyValuesToJson(const StickyValues& s) {
    // Starting from an object makes an empty map come out as {} and not null.
    ojson j = ojson::object();
    for (const auto& [k, v] : s) j[k] = ojson{{"value", ConfigValueToJson(v.value)}};
    return j;
}

} // namespace Zantic::Zanlib

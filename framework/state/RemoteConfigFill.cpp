// RemoteConfigFill.cpp: the fill (relevance order, value choice, conversion, sticky and
// experiment records), the weighted draw and the bandit's choice for one key.
#include "framework/base/DebugX.h"
#include "framework/state/ConfigEvents.h"
#include "framework/state/RemoteConfig.h"

#include <functional>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace Zantic::Zanlib {

// ---- Relevance order ----------------------------------------------------------------------

namespace {

// Field indexes so that each comes after the keys its conditions name; field order otherwise.
std::vector<size_t> OrderByDependencies(const ConfigFieldTable& table) {
    // A depth-first walk that appends a field after the fields it depends on. With field 0 naming
    // field 1 in a condition, visit(0) first runs visit(1), which gives the order 1, 0; the later
    // visit(1) from the loop returns at once.
    const auto& fields = table.Fields();
    std::vector<int> mark(fields.size(), 0); // 0 new, 1 on the path, 2 done
    std::vector<size_t> order;
    std::function<void(size_t)> visit = [&](size_t i) {
        if (mark[i] == 2) return;
        // Meeting a field that is still on the path means its conditions lead back to itself,
        // directly or through others, and no valid order exists.
        if (mark[i] == 1) throw std::runtime_error("Cyclic dependency found");
        mark[i] = 1;
        for (const auto& c : fields[i].conditions) {
            const ConfigFieldDesc* dep = table.Find(c.FieldName);
            if (!dep) throw std::runtime_error("Relevancy-setting config property '" + c.FieldName + "' not found");
            // The subtraction turns the found pointer into an index, which holds only while Find
            // returns an element of the same vector that Fields exposes.
            visit(static_cast<size_t>(dep - fields.data()));
        }
        mark[i] = 2;
        order.push_back(i);
    };
    for (size_t i = 0; i < fields.size(); ++i) visit(i);
    return order;
}

} // namespace

// ---- Fill ---------------------------------------------------------------------------------

void RemoteConfigBase::FillConfigObject(const ConfigFactory& configType, ConfigData& data, bool appendToExistingConfig,
                                        bool stickyValuesFileExists, ConfigLoadTrace* trace, const MabData* mabData,
                                        const FillContext& context) {
    // Appending writes into the current config object in place; otherwise a new object is filled
    // and data.config keeps the old one until the end.
    std::shared_ptr<ConfigBase> target = appendToExistingConfig ? data.config : std::shared_ptr<ConfigBase>(configType());
    if (!target) throw std::runtime_error("No configuration object to fill");
    const ConfigFieldTable& table = target->Fields();
    const auto& fields = table.Fields();

    // Settings are looked up for all fields, and the order is worked out, before the first field
    // is written. A missing setting or a cycle therefore throws while config, sticky values and
    // experiment records are still unchanged.
    std::vector<std::shared_ptr<PropSetting>> settings(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        auto it = data.configSettings.propSettings.find(fields[i].name);
        if (it == data.configSettings.propSettings.end() || !it->second)
            throw std::runtime_error("Config settings does not contain a setting for property '" + fields[i].name + "'");
        settings[i] = it->second;
    }
    std::vector<size_t> order = OrderByDependencies(table);

    StickyValues& sticky = *data.stickyPropertyValues;
    ExperimentValues& experiments = *data.selectedExperimentValues;
    std::vector<ConfigValue> chosen(fields.size());
    std::vector<bool> irrelevant(fields.size(), false);

    for (size_t i : order) {
        const ConfigFieldDesc& field = fields[i];
        PropSetting& ps = *settings[i];
        const bool inMab = mabData && mabData->Find(field.name);
        auto stickyIt = sticky.find(field.name);
        const bool hasSticky = stickyIt != sticky.end();
        // A stored value is used even if the setting is no longer sticky. A key handled by the
        // bandit ignores it, as does a setting with overrideSticky.
        const bool useSticky = hasSticky && !ps.overrideSticky && !inMab;
        const bool multi = ps.propValueSettings.size() > 1;

        bool irr = false;
        // The order guarantees that chosen and irrelevant are already filled for each dependency.
        // Irrelevance is passed on: if B depends on A and A is irrelevant, B is too, whatever
        // value A holds.
        for (const auto& c : field.conditions) {
            size_t dep = static_cast<size_t>(table.Find(c.FieldName) - fields.data());
            if (irrelevant[dep] || !c.DoesDependencyValueMatch(chosen[dep])) irr = true;
        }
        ps.IsIrrelevant = irr;
        irrelevant[i] = irr;

        ConfigValue value;
        // The order of these cases sets their priority. The existing-user rule comes first and
        // beats even the bandit, but applies only if the key has no sticky entry while a sticky
        // file exists.
        if (!hasSticky && ps.useFirstValueForExistingUsers && stickyValuesFileExists) value = ps.propValueSettings.front().value;
        else if (useSticky) value = stickyIt->second.value;
        else if (inMab) value = SelectMabValue(*mabData, field.name, ps);
        else value = SelectWeightedRandomValue(ps.propValueSettings, context);

        // Stored values and the bandit's text may not have the field's type, so they are converted
        // here. A failed conversion is reported and replaced by a weighted draw, so that it does
        // not stop the fill for the remaining fields.
        try {
            value = ::Zantic::Zanlib::ValueAsExpectedType(field.type, value);
        } catch (const std::exception& e) {
            if (trace) trace->castException = e.what();
            ConfigEvents::Error("config.cast_fail", {{"err", e.what()},
                                                     {"propValue", ConfigValueToJson(value)},
                                                     {"expectedType", FieldTypeName(field.type)}});
            value = SelectWeightedRandomValue(ps.propValueSettings, context);
        }
        // Conditions of later fields are matched against this final value, so it is recorded after
        // the conversion and not before.
        chosen[i] = value;
        field.set(*target, value);

        // Bandit keys are stored even if the setting is not marked sticky. For other non-sticky
        // settings the entry is removed, so a leftover sticky value serves this fill once and is
        // then gone from the map.
        if (inMab || ps.isSticky) sticky[field.name] = StickyPropertyValue{value};
        else sticky.erase(field.name);
        // A plain setting with a single candidate leaves no experiment record. An irrelevant field
        // is recorded as NULL_VALUE, although the config object still holds its real value.
        if (useSticky || inMab || ps.isSticky || multi)
            experiments[ps.experimentName.empty() ? field.name : ps.experimentName] =
                irr ? ConfigValue(std::string("NULL_VALUE")) : value;
    }
    // For a new object this is the point where it becomes the current config; an exception earlier
    // in the loop leaves the previous object in place.
    data.config = target;
}

ConfigValue RemoteConfigBase::ValueAsExpectedType(const ConfigBase& obj, const std::string& fieldName,
                                                  const ConfigValue& newVal) {
    const ConfigFieldDesc* f = obj.Fields().Find(fieldName);
    if (!f) throw std::invalid_argument("Config property '" + fieldName + "' not found");
    // The namespace has to be spelled out, because inside the class the plain name finds this
    // member function and hides the free one.
    return ::Zantic::Zanlib::ValueAsExpectedType(f->type, newVal);
}

// ---- Weighted draw ------------------------------------------------------------------------

ConfigValue RemoteConfigBase::SelectWeightedRandomValue(std::vector<PropValueSetting>& values, const FillContext& context) {
    if (values.empty()) throw std::invalid_argument("A setting has no candidate values");
    if (values.size() == 1) return values.front().value;
    // Weights matter only if the earliest known version equals the running one. An installation
    // that started on another version, or whose earliest version is unknown, gets the first
    // candidate.
    if (!context.earliestVersion || *context.earliestVersion != context.appVersion) return values.front().value;
    double sum = 0;
    for (const auto& v : values) sum += v.weight;
    // The negated comparison also catches a NaN sum. Equal weights are written into the caller's
    // settings, not a copy, so four candidates with weight 0 each hold 0.25 afterwards.
    if (!(sum >= 1e-5)) {
        for (auto& v : values) v.weight = 1.0f / static_cast<float>(values.size());
        sum = 1;
    }
    const double r = context.random ? context.random() : 0.0;
    double total = 0;
    // Each candidate owns a slice of the range as wide as its weight. With weights 1 and 3 and r =
    // 0.25 the target is 1: the first total, 1, is not above it, the second, 4, is, so the second
    // value wins. Weights need not add up to 1.
    for (const auto& v : values) {
        total += v.weight;
        if (total > sum * r) return v.value;
    }
    // Reached if no running total exceeds the target, as with r = 1.
    return values.back().value;
}

// ---- Bandit choice ------------------------------------------------------------------------

std::string RemoteConfigBase::SelectMabValue(const MabData& mabData, const std::string& key, const PropSetting& setting) {
    // Variants are compared as text, because the bandit data names its arms by strings. With
    // candidates 1 and 2 and arms 2 and 3, arm 3 is dropped and 1 is added, leaving 2 and 1 to
    // choose from.
    std::vector<std::string> supported;
    for (const auto& v : setting.propValueSettings) supported.push_back(ConfigValueText(v.value));
    auto isSupported = [&](const std::string& n) { return std::find(supported.begin(), supported.end(), n) != supported.end(); };

    std::vector<MabVariant> variants;
    if (const auto* arms = mabData.Find(key)) {
        for (const auto& [name, ab] : *arms) {
            if (!isSupported(name)) {
                DebugX::Log("Removing unsupported value '" + name + "' from MAB '" + key + "'");
                continue;
            }
            variants.push_back(MabVariant{name, ab});
        }
    }
    for (const auto& s : supported) {
        bool present = std::any_of(variants.begin(), variants.end(), [&](const MabVariant& v) { return v.name == s; });
        if (present) continue;
        DebugX::Log("Adding missing supported value '" + s + "' to MAB '" + key + "'");
        // A candidate without bandit data still takes part, with an empty optional in place of the
        // arm's numbers.
        variants.push_back(MabVariant{s, std::nullopt});
    }
    const MabVariant& chosen = Mab::ChooseVariant(variants, true);
    DebugX::Log("Selecting MAB value " + chosen.name + " for property '" + key + "'");
    // The result is the value's text; FillConfigObject converts it to the field's type.
    return chosen.name;
}

} // namespace Zantic::Zanlib

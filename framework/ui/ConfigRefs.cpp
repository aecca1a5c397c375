/*
 * Reads configuration values for scene references and picks items by a string key. A failed typed
 * read passes through ReportConfigRefWarning and then yields the caller's default; the pickers
 * pass none as that default.
 */
#include "framework/ui/ConfigRefs.h"

#include "framework/analytics/ZanticAnalytics.h"
#include "framework/state/RCBase.h"

namespace Zantic::Zanlib {

std::string DefaultText(bool v) { return v ? "True" : "False"; }
std::string DefaultText(int32_t v) { return std::to_string(v); }
std::string DefaultText(const std::optional<std::string>& v) { return v.value_or(""); }

std::optional<ConfigValue> ReadConfigKey(const std::string& key) { return RCBase::GetValue(key); }

void ReportConfigRefWarning(const std::string& key, const std::optional<ConfigValue>& value, const std::string& def, bool missing) {
    const std::string shown = value ? ConfigValueText(*value) : std::string();
    if (missing)
        ZanticAnalytics::Warn("ab.missing_variant",
                              {{"message", "conf_key: " + key + ", configVal: " + shown + " not found in Variants. Choosing " + def}});
    else
        ZanticAnalytics::Warn("ab.wrong_type", {{"message", "conf_key: " + key + ", configVal: " + shown + ". Choosing " + def}});
}

const engine::Material* MaterialStringConfigRef::Value() const {
    // A failed read gives none, which equals no item, not even one with an empty ConfigValue. With
    // three items it warns three times. The pointer returned points into Items and lasts only
    // while that vector is unchanged.
    for (const auto& item : Items)
        if (ConfigKey.GetValue(std::nullopt) == std::optional<std::string>(item.ConfigValue)) return &item.Ref;
    return nullptr;
}

engine::SceneObject* SceneObjectStringConfigRef::Value() const {
    // The first match ends the search, even when its Ref is empty.
    for (const auto& item : Items)
        if (ConfigKey.GetValue(std::nullopt) == std::optional<std::string>(item.ConfigValue)) return item.Ref.Get();
    return nullptr;
}

} // namespace Zantic::Zanlib

// ConfigRefs.h: configuration keys named in scene data, read with a type check and a default,
// and pickers that choose one of several items by a bool or string key.
//
// A reference reads the key at every call (RCBase::GetValue); a value of another type reports
// the warning "ab.wrong_type", a missing one "ab.missing_variant", both urgent with
// {message: "conf_key: <key>, configVal: <value>. Choosing <default>"} (the missing form ends
// "... not found in Variants. Choosing <default>"), and the default is returned. The pickers test
// their items in order and read the key once per item tested. Records, so layout files can
// carry them ({"SerializedName": "ui3"}). Main thread, after "Config.LocalReady".
#pragma once

#include "engine/core/FieldCodec.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "framework/state/ConfigValue.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Zantic::Zanlib {

class ConfigPropertyRef {
public:
    std::string SerializedName;  // the configuration key
    static auto Fields() { return std::tuple{engine::RecordField{"SerializedName", &ConfigPropertyRef::SerializedName}}; }
};

// The text of a default in the warnings: "False"/"True", the number, or "" for none.
std::string DefaultText(bool v);
std::string DefaultText(int32_t v);
std::string DefaultText(const std::optional<std::string>& v);
// Reports one failed read (`missing`: no value; else a value of another type).
void ReportConfigRefWarning(const std::string& key, const std::optional<ConfigValue>& value, const std::string& def, bool missing);

template <typename T> class TypedConfigPropertyRef : public ConfigPropertyRef {
public:
    T GetValue(T def) const;
    static auto Fields() { return ConfigPropertyRef::Fields(); }
};

using BoolConfigPropertyRef = TypedConfigPropertyRef<bool>;
using IntConfigPropertyRef = TypedConfigPropertyRef<int32_t>;
// Strings may be none (a text key set to null).
using StringConfigPropertyRef = TypedConfigPropertyRef<std::optional<std::string>>;

// The configuration key's value (none when the class has no such key).
std::optional<ConfigValue> ReadConfigKey(const std::string& key);

template <typename T> T TypedConfigPropertyRef<T>::GetValue(T def) const {
    const std::optional<ConfigValue> v = ReadConfigKey(SerializedName);
    const bool none = !v || IsNone(*v);
    if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (!none && std::holds_alternative<std::string>(*v)) return std::get<std::string>(*v);
    } else {
        if (!none && std::holds_alternative<T>(*v)) return std::get<T>(*v);
    }
    ReportConfigRefWarning(SerializedName, v, DefaultText(def), none);
    return def;
}

// One item of a picker: the value that chooses it and what it gives.
template <typename T> struct ConfigItem {
    std::string ConfigValue;  // the key's value that picks this item
    T Ref{};                  // what it gives
};

class StringConfigRef {
public:
    StringConfigPropertyRef ConfigKey;
};

// Picks a material by a string key (filled in code: materials are not scene data here).
class MaterialStringConfigRef : public StringConfigRef {
public:
    std::vector<ConfigItem<engine::Material>> Items;
    // The first item whose value equals the key's, or null.
    const engine::Material* Value() const;
};

struct SceneObjectConfigItem {
    std::string ConfigValue;
    engine::Ref<engine::SceneObject> Ref;
    static auto Fields() {
        return std::tuple{engine::RecordField{"ConfigValue", &SceneObjectConfigItem::ConfigValue},
                          engine::RecordField{"Ref", &SceneObjectConfigItem::Ref}};
    }
};

class SceneObjectStringConfigRef : public StringConfigRef {
public:
    std::vector<SceneObjectConfigItem> Items;
    engine::SceneObject* Value() const;
    static auto Fields() {
        return std::tuple{engine::RecordField{"ConfigKey", &SceneObjectStringConfigRef::ConfigKey},
                          engine::RecordField{"Items", &SceneObjectStringConfigRef::Items}};
    }
};

template <typename T> class BoolConfigRef {
public:
    BoolConfigPropertyRef ConfigKey;
    T TrueItem{};
    T FalseItem{};
    // TrueItem when the key reads true (default false), else FalseItem.
    const T& Value() const { return ConfigKey.GetValue(false) ? TrueItem : FalseItem; }
};

using MaterialBoolConfigRef = BoolConfigRef<engine::Material>;
using SceneObjectBoolConfigRef = BoolConfigRef<engine::Ref<engine::SceneObject>>;

} // namespace Zantic::Zanlib

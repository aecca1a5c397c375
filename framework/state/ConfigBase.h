// ConfigBase.h: the typed configuration object and its key table.
//
// Every configuration key is one public field, declared once in a field list macro:
//   X(Kind, name, attributes...)
// with Kind one of Bool, Int, Float, Text; the attributes are relevance conditions (RelOn, RelEq,
// RelContains) and at most one rule of the values the key accepts beyond its type (InRange,
// OffOrInRange, TextForm): settings, caches and overrides that give it another value are
// reported and the previous value kept (RemoteConfig.h). The
// list expands to the fields and to the class's ConfigFieldTable (names, types, conditions,
// getters and setters), so nothing else lists the keys. A derived class (the game's Config)
// declares its own list and ZAN_CONFIG_CLASS(Config, ConfigBase, ITS_LIST): its table is the
// base's keys first, then its own, each in declaration order.
// Fields start zeroed; every real value comes from the settings.
#pragma once

#include "framework/state/ConfigForms.h"
#include "framework/state/ConfigValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zantic::Zanlib {

class ConfigBase;

// ---- Relevance ----------------------------------------------------------------------------

// A condition on another key: the field is relevant while it holds (all conditions must).
struct RelevantIfAttribute {
    std::string FieldName;               // the key it depends on
    bool Not = false;                    // inverts the match
    ConfigValue ExpectedValue;           // value to equal, or none
    std::optional<std::string> Contains; // text to contain, or none

    // Whether the dependency's chosen value satisfies the condition.
    bool DoesDependencyValueMatch(const ConfigValue& checkedValue) const;
};

// "key on": relevant while the boolean key is true.
inline RelevantIfAttribute RelOn(std::string key) { return {std::move(key), false, {}, std::nullopt}; }
// "key = value".
inline RelevantIfAttribute RelEq(std::string key, ConfigValue value) { return {std::move(key), false, std::move(value), std::nullopt}; }
// "key contains text".
inline RelevantIfAttribute RelContains(std::string key, std::string text) { return {std::move(key), false, {}, std::move(text)}; }

// ---- Valid values -------------------------------------------------------------------------

// The values a key accepts beyond its type: a number range or a text form.
struct ConfigValueRule {
    std::string text;                                    // how reports name it: "1000..300000", "CC=number;..."
    std::function<bool(const ConfigValue&)> accepts;     // whether a value of the field's type passes
};

// A number from min to max, both included.
ConfigValueRule InRange(double min, double max);
// 0 or below (the key's "off"), or a number from min to max.
ConfigValueRule OffOrInRange(double min, double max);
// A text (none passes) that `parses` accepts; `form` names the form in reports.
ConfigValueRule TextForm(std::string form, std::function<bool(const std::string&)> parses);

// One attribute of a key's declaration: a relevance condition or its rule.
struct ConfigFieldAttr {
    ConfigFieldAttr(RelevantIfAttribute c) : condition(std::move(c)) {}
    ConfigFieldAttr(ConfigValueRule r) : rule(std::move(r)) {}
    std::optional<RelevantIfAttribute> condition;  // a relevance condition, or
    std::optional<ConfigValueRule> rule;           // the values the key accepts
};

// ---- Field table --------------------------------------------------------------------------

// One configuration key.
struct ConfigFieldDesc {
    std::string name;                                            // key and field name
    FieldType type = FieldType::Text;                            // field type
    std::vector<RelevantIfAttribute> conditions;                 // relevance conditions
    std::optional<ConfigValueRule> rule;                         // accepted values beyond the type, if any
    std::function<ConfigValue(const ConfigBase&)> get;           // reads the field
    std::function<void(ConfigBase&, const ConfigValue&)> set;    // writes it; throws on a value of another type

    // Whether `value` converts to the field's type and passes its rule; when not, `why` says why.
    bool Accepts(const ConfigValue& value, std::string* why = nullptr) const;
};

// The keys of one configuration class, in declaration order.
class ConfigFieldTable {
public:
    // Appends a key; throws std::logic_error for a name already present.
    void Add(ConfigFieldDesc desc);
    // The key of that name, or null.
    const ConfigFieldDesc* Find(const std::string& name) const;
    const std::vector<ConfigFieldDesc>& Fields() const { return fields_; }
    size_t Size() const { return fields_.size(); }

private:
    std::vector<ConfigFieldDesc> fields_;             // declaration order
    std::unordered_map<std::string, size_t> index_;   // name -> position
};

using ConfigKind_Bool = bool;
using ConfigKind_Int = int32_t;
using ConfigKind_Float = float;
using ConfigKind_Text = std::optional<std::string>;

template <typename M> constexpr FieldType ConfigFieldTypeOf() {
    if constexpr (std::is_same_v<M, bool>) return FieldType::Bool;
    else if constexpr (std::is_same_v<M, int32_t>) return FieldType::Int;
    else if constexpr (std::is_same_v<M, float>) return FieldType::Float;
    else { static_assert(std::is_same_v<M, std::optional<std::string>>); return FieldType::Text; }
}

// A key of class C stored in C::*member.
template <typename C, typename M>
ConfigFieldDesc MakeConfigField(const char* name, M C::*member, std::vector<ConfigFieldAttr> attributes) {
    ConfigFieldDesc d;
    d.name = name;
    d.type = ConfigFieldTypeOf<M>();
    for (auto& a : attributes) {
        if (a.condition) d.conditions.push_back(std::move(*a.condition));
        if (a.rule) d.rule = std::move(a.rule);
    }
    d.get = [member](const ConfigBase& obj) -> ConfigValue {
        const M& v = static_cast<const C&>(obj).*member;
        if constexpr (std::is_same_v<M, std::optional<std::string>>) {
            if (!v) return std::monostate{};
            return *v;
        } else {
            return v;
        }
    };
    d.set = [member, type = d.type, n = d.name](ConfigBase& obj, const ConfigValue& value) {
        if (!ConfigValueFits(type, value))
            throw ConfigCastException("Object of type '" + ConfigValueTypeName(value) + "' cannot be converted to type '" +
                                      FieldTypeName(type) + "' of field '" + n + "'");
        M& target = static_cast<C&>(obj).*member;
        if constexpr (std::is_same_v<M, std::optional<std::string>>) {
            if (IsNone(value)) target.reset();
            else target = std::get<std::string>(value);
        } else {
            target = std::get<M>(value);
        }
    };
    return d;
}

// ---- Declaration macros -------------------------------------------------------------------

#define ZAN_CONFIG_MEMBER(kind, name, ...) ::Zantic::Zanlib::ConfigKind_##kind name{};
#define ZAN_CONFIG_ENTRY(kind, name, ...) \
    table.Add(::Zantic::Zanlib::MakeConfigField<Self>(#name, &Self::name, {__VA_ARGS__}));

// Declares the fields of FIELDS and the class's table, after Base's.
#define ZAN_CONFIG_CLASS(Class, Base, FIELDS)                                                  \
    FIELDS(ZAN_CONFIG_MEMBER)                                                                  \
    static const ::Zantic::Zanlib::ConfigFieldTable& ClassFields() {                           \
        static const ::Zantic::Zanlib::ConfigFieldTable t = [] {                               \
            using Self = Class;                                                                \
            using namespace ::Zantic::Zanlib; /* conditions read RelOn(...) from any namespace */ \
            ::Zantic::Zanlib::ConfigFieldTable table = Base::ClassFields();                    \
            FIELDS(ZAN_CONFIG_ENTRY)                                                           \
            return table;                                                                      \
        }();                                                                                   \
        return t;                                                                              \
    }                                                                                          \
    const ::Zantic::Zanlib::ConfigFieldTable& Fields() const override { return ClassFields(); }

// The framework's keys, in declaration order.
#define ZAN_CONFIGBASE_FIELDS(X) \
    X(Float, memory_stats_interval) \
    X(Int, beacon_timeout_ms, InRange(1000, 300000)) \
    X(Int, beacon_flush_interval_ms, InRange(0, 3600000)) \
    X(Int, target_fps) \
    X(Float, idle_sec) \
    X(Text, control2) \
    X(Text, control3) \
    X(Text, control4) \
    X(Text, control5) \
    X(Bool, ads_enabled) \
    X(Bool, ads_auto_init) \
    X(Text, ads_appkey_conf_key) \
    X(Text, ads_appkey_b_conf_val) \
    X(Text, ads_appkey_c_conf_val) \
    X(Text, ads_appkey_start_date_utc) \
    X(Text, ads_appkey_min_install_ver) \
    X(Text, ads_source, RelOn("ads_enabled")) \
    X(Text, ads_source_allowed_us, RelOn("ads_enabled")) \
    X(Text, ads_source_allowed_exus, RelOn("ads_enabled")) \
    X(Int, ads_admob_fail_max_retries, RelEq("ads_source", ConfigValue(std::string("AdMob")))) \
    X(Float, ads_admob_fail_sleep_sec, RelEq("ads_source", ConfigValue(std::string("AdMob")))) \
    X(Float, ads_expected_response_sec, RelOn("ads_enabled")) \
    X(Bool, ads_show_video_ads, RelOn("ads_enabled")) \
    X(Bool, ads_show_rewarded, RelOn("ads_show_video_ads")) \
    X(Bool, ads_show_interstitial, RelOn("ads_show_video_ads")) \
    X(Bool, ads_show_video_on_app_open, RelOn("ads_show_video_ads")) \
    X(Bool, ads_show_video_on_app_resume, RelOn("ads_show_video_ads")) \
    X(Bool, ads_show_video_on_game_ready, RelOn("ads_show_video_ads")) \
    X(Float, ads_show_video_on_game_ready_max_delay, RelOn("ads_show_video_on_game_ready")) \
    X(Bool, ads_show_video_on_level_load, RelOn("ads_show_video_ads")) \
    X(Bool, ads_show_video_on_level_ready, RelOn("ads_show_video_ads")) \
    X(Bool, ads_show_video_on_level_start, RelOn("ads_show_video_ads")) \
    X(Bool, ads_show_video_on_level_lost, RelOn("ads_show_video_ads")) \
    X(Bool, ads_show_video_on_level_restart, RelOn("ads_show_video_ads")) \
    X(Bool, ads_show_video_on_level_next, RelOn("ads_show_video_ads")) \
    X(Float, ads_video_min_delay_sec, RelOn("ads_show_video_ads")) \
    X(Text, ads_video_min_cooldown_sec, RelOn("ads_show_video_ads")) \
    X(Text, ads_video_min_cooldown_sec_after_rewarded) \
    X(Float, ads_video_min_cooldown_after_review, RelOn("ads_show_video_ads")) \
    X(Int, ads_video_min_level_num, RelOn("ads_show_video_ads")) \
    X(Int, ads_video_min_level_wins, RelOn("ads_show_video_ads")) \
    X(Bool, ads_video_show_for_replayed_level, RelOn("ads_show_video_ads")) \
    X(Bool, ads_video_starts_with_sound, RelOn("ads_show_video_ads")) \
    X(Bool, ads_show_banner_ads, RelOn("ads_enabled")) \
    X(Bool, ads_show_banner_on_game_ready, RelOn("ads_show_banner_ads")) \
    X(Text, ads_show_banner_during, RelOn("ads_show_banner_ads")) \
    X(Bool, ads_banners_meta_ads, RelOn("ads_show_banner_ads")) \
    X(Bool, ads_banners_adaptive, RelEq("ads_source", ConfigValue(std::string("AdMob")))) \
    X(Text, disabled_beacons) \
    X(Text, level_map) \
    X(Text, mab_scope, RelContains("level_map", "MAB_")) \
    X(Text, mab_default_levels, RelContains("level_map", "MAB_"), TextForm("name=count;...", IsMapCountsText)) \
    X(Int, mab_lookahead, RelContains("level_map", "MAB_"), InRange(0, 1000)) \
    X(Text, mab_goal, RelContains("level_map", "MAB_")) \
    X(Int, touch_flush_interval_ms, OffOrInRange(1000, 3600000)) \
    X(Bool, disable_sound) \
    X(Int, gfx_quality) \
    X(Text, deeplink_url) \
    X(Bool, rating_our_dialog) \
    X(Text, rating_wins_ads3) \
    X(Bool, rating_ask_first, RelContains("rating_wins_ads3", "_")) \
    X(Text, rating_ask_text, RelOn("rating_ask_first")) \
    X(Text, rating_ask_buttons, RelOn("rating_ask_first")) \
    X(Bool, rating_heart) \
    X(Int, rating_quick) \
    X(Float, rating_gametime_minimum_mn) \
    X(Float, rating_gametime_interval_mn) \
    X(Bool, audio_on_default) \
    X(Bool, music_on_default) \
    X(Float, music_volume) \
    X(Bool, haptic_on_default2) \
    X(Bool, push_notifications2) \
    X(Bool, audio_ui_click) \
    X(Text, ecpms, RelOn("ads_enabled"), TextForm("CC=number;...", IsCountryNumbersText)) \
    X(Bool, rank_system) \
    X(Bool, vis_sparks) \
    X(Bool, vis_screen_shake) \
    X(Bool, privacy_system) \
    X(Bool, privacy_notice_for_all, RelOn("privacy_system")) \
    X(Bool, config_mab) \
    X(Text, gameservices_init)
// ---- ConfigBase ---------------------------------------------------------------------------

// The framework's configuration keys; base of the game's Config.
class ConfigBase {
public:
    virtual ~ConfigBase() = default;

    ZAN_CONFIGBASE_FIELDS(ZAN_CONFIG_MEMBER)

    // The framework's keys.
    static const ConfigFieldTable& ClassFields();
    // The keys of this object's class (its own and inherited).
    virtual const ConfigFieldTable& Fields() const { return ClassFields(); }

    // The value of the key, or nullopt when the class has no such key.
    std::optional<ConfigValue> GetFieldValue(const std::string& name) const;
    // Writes the key; false when there is no such key; throws when the value's type differs.
    [[nodiscard]] bool SetFieldValue(const std::string& name, const ConfigValue& value);
    // Every key and its value, in table order.
    nlohmann::ordered_json ToJson() const;
};

// Makes a new configuration object of the loader's class.
using ConfigFactory = std::function<std::unique_ptr<ConfigBase>()>;

} // namespace Zantic::Zanlib

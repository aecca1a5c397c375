// ConfigSettings.h: the settings format, its records and the stored cache and sticky files.
//
// A settings text is one JSON object: "_version" is the version, other "_" members are ignored,
// and every other member is the setting of the key of that name in one of five forms:
//   5 | "x" | true                       one value; not sticky; overrides sticky
//   {"value": v, "isSticky"?, "overrideSticky"?}          one value; defaults false / true
//   {"values": [{"value", "weight"}...], "isSticky"?, "overrideSticky"?,
//    "useFirstValueForExistingUsers"?}                     candidates; defaults true / false / false
//   [[v, w], ...]                                          weighted candidates; sticky
//   [v1, v2, ...]                                          equal weights; sticky
// The first candidate is the control value. PropSetting records are shared between copies of a
// settings record, so a fill that marks one marks it for every copy.
#pragma once

#include "framework/state/ConfigValue.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

// ---- Records ------------------------------------------------------------------------------

// One candidate value and its weight.
struct PropValueSetting {
    ConfigValue value;  // a scalar or none
    float weight = 0;   // relative weight
};

// How one key takes its value.
struct PropSetting {
    PropSetting() = default;
    // The experiment name is propName when given, else experimentName.
    PropSetting(const std::optional<std::string>& propName, const std::optional<std::string>& experimentName,
                bool isSticky, bool overrideSticky, bool useFirstValueForExistingUsers,
                std::vector<PropValueSetting> propValueSettings);

    std::string experimentName;                     // the key's name
    bool isSticky = false;                          // the chosen value is kept across runs
    bool overrideSticky = true;                     // a stored value is drawn again
    bool useFirstValueForExistingUsers = false;     // existing users get the control value
    std::vector<PropValueSetting> propValueSettings;// candidates, control first
    bool IsIrrelevant = false;                      // computed by every fill
};

// A whole settings record.
struct ConfigSettings {
    std::optional<std::string> version;                                 // none when absent
    std::map<std::string, std::shared_ptr<PropSetting>> propSettings;   // key -> setting

    // A new record with the same version and the same PropSetting objects.
    ConfigSettings Clone() const { return *this; }
};

// The value a key keeps across runs.
struct StickyPropertyValue {
    ConfigValue value;
};
using StickyValues = std::map<std::string, StickyPropertyValue>;

// Single and experiment flag defaults.
inline constexpr bool SingleValuePropsIsStickyDefaultValue = false;
inline constexpr bool SingleValuePropsOverrideStickyDefaultValue = true;
inline constexpr bool ExperimentPropsIsStickyDefaultValue = true;
inline constexpr bool ExperimentPropsOverrideStickyDefaultValue = false;
inline constexpr bool UseFirstValueForExistingUsersDefaultValue = false;

// Bad settings text.
class InvalidConfigDataException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- Reading and versions -----------------------------------------------------------------

// Reads a settings text; throws InvalidConfigDataException or nlohmann parse errors.
ConfigSettings ReadSimplifiedConfigSettingsJson(const std::string& configJson);

// Negative, 0 or positive. Versions have 2 to 4 non-negative integer components; a missing
// component ranks below a present one ("1.2" < "1.2.0"). Throws std::invalid_argument otherwise.
int CompareVersionStrings(const std::optional<std::string>& a, const std::optional<std::string>& b);

// ---- JSON of the stored files -------------------------------------------------------------

void to_json(nlohmann::json& j, const PropValueSetting& s);
void from_json(const nlohmann::json& j, PropValueSetting& s);
void to_json(nlohmann::json& j, const PropSetting& s);
void from_json(const nlohmann::json& j, PropSetting& s);
void to_json(nlohmann::json& j, const ConfigSettings& s);
void from_json(const nlohmann::json& j, ConfigSettings& s);
void to_json(nlohmann::json& j, const StickyPropertyValue& s);
void from_json(const nlohmann::json& j, StickyPropertyValue& s);

// Settings as ordered JSON (for the load trace).
nlohmann::ordered_json ConfigSettingsToJson(const ConfigSettings& s);
nlohmann::ordered_json StickyValuesToJson(const StickyValues& s);

} // namespace Zantic::Zanlib

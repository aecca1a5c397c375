// ConfigData.h: the configuration in force: merged settings, where they came from, the one
// configuration object of the run, and the sticky and experiment values that fills update.
#pragma once

#include "framework/state/ConfigBase.h"
#include "framework/state/ConfigSettings.h"

#include <map>
#include <memory>
#include <string>

namespace Zantic::Zanlib {

// Where the newest settings in force came from.
enum class ConfigOrigin { Remote = 0, Cached = 1, Default = 2 };

// Experiment values chosen in a run; an irrelevant key records the text "NULL_VALUE".
using ExperimentValues = std::map<std::string, ConfigValue>;

struct ConfigData {
    ConfigSettings configSettings;                  // the merged settings the object was filled from
    ConfigOrigin origin = ConfigOrigin::Default;    // where the newest of them came from
    std::shared_ptr<ConfigBase> config;             // the filled object; the same one all run
    std::shared_ptr<ExperimentValues> selectedExperimentValues = std::make_shared<ExperimentValues>();
    std::shared_ptr<StickyValues> stickyPropertyValues = std::make_shared<StickyValues>();
};

} // namespace Zantic::Zanlib

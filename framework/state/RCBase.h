// RCBase.h: the static road to the configuration. The bootstrap sets Loader once the loader
// exists and marks "Config.LocalReady"; readers take fields of conf() at the moment of use.
#pragma once

#include "framework/state/RemoteConfig.h"

#include <optional>
#include <string>

namespace Zantic::Zanlib {

class RCBase {
public:
    // The run's loader, or null (set by the bootstrap).
    static RemoteConfigBase* Loader;
    // The configuration object, or null; asserts the mark "Config.LocalReady" first.
    static ConfigBase* conf();
    // The named key's value; none with the warning "conf.missing_field" when the class has no such key.
    static std::optional<ConfigValue> GetValue(const std::string& fieldName);
};

} // namespace Zantic::Zanlib

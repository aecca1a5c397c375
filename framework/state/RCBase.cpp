// RCBase.cpp: the static configuration road.
#include "framework/state/RCBase.h"

#include "framework/base/DebugX.h"
#include "framework/state/ConfigEvents.h"

namespace Zantic::Zanlib {

RemoteConfigBase* RCBase::Loader = nullptr;

ConfigBase* RCBase::conf() {
    // Checked before Loader is read, so the mark is asserted even when the result is null.
    DebugX::AssertSet("Config.LocalReady");
    return Loader ? Loader->GetConfigBase() : nullptr;
}

std::optional<ConfigValue> RCBase::GetValue(const std::string& fieldName) {
    ConfigBase* c = conf();
    // No warning here: "conf.missing_field" is kept for an object that exists but has no such
    // field.
    if (!c) return std::nullopt;
    std::optional<ConfigValue> v = c->GetFieldValue(fieldName);
    if (!v) ConfigEvents::Warn("conf.missing_field", {{"fieldName", fieldName}});
    return v;
}

} // namespace Zantic::Zanlib

// AnalyticsHooks.cpp: the installed hooks and their neutral answers.
#include "framework/analytics/AnalyticsHooks.h"

#include "engine/platform/DeviceInfo.h"

#include <mutex>

namespace Zantic::Zanlib {

namespace {
std::mutex gLock;                              // guards gHooks
std::shared_ptr<const AnalyticsHooks> gHooks;  // null: nothing installed

// The platform's name as the common block carries it.
std::string PlatformName(engine::RuntimePlatform p) {
    switch (p) {
    case engine::RuntimePlatform::Android: return "Android";
    case engine::RuntimePlatform::IPhone: return "IPhonePlayer";
    // Linux shares the final return, which also answers for a value outside the enum.
    case engine::RuntimePlatform::Linux: break;
    }
    return "LinuxPlayer";
}
} // namespace

// Creates the neutral hooks on first use, so the result is not null. The caller's shared pointer
// keeps its snapshot alive even if Install replaces the hooks meanwhile.
std::shared_ptr<const AnalyticsHooks> AnalyticsHooks::Current() {
    std::lock_guard lock(gLock);
    if (!gHooks) gHooks = std::make_shared<const AnalyticsHooks>();
    return gHooks;
}

void AnalyticsHooks::Install(AnalyticsHooks hooks) {
    // Built before the lock is taken, so readers wait only for the pointer swap.
    auto next = std::make_shared<const AnalyticsHooks>(std::move(hooks));
    std::lock_guard lock(gLock);
    gHooks = std::move(next);
}

void AnalyticsHooks::Reset() { Install(AnalyticsHooks{}); }

AppIdentity AnalyticsHooks::Identity() {
    // The hook runs on the snapshot after the lock is released, so it may itself call Current()
    // without a deadlock.
    auto hooks = Current();
    if (hooks->appIdentity) return hooks->appIdentity();
    AppIdentity id;
    engine::DeviceFacts facts = engine::DeviceInfo::Get();
    id.uaName = PlatformName(facts.platform);
    id.osName = facts.operatingSystem;
    return id;
}

std::optional<nlohmann::ordered_json> AnalyticsHooks::Config(const std::string& key) {
    auto hooks = Current();
    if (!hooks->configValue) return std::nullopt;
    auto v = hooks->configValue(key);
    // A JSON null counts as no value, so callers need to test only the optional.
    if (v && v->is_null()) return std::nullopt;
    return v;
}

} // namespace Zantic::Zanlib

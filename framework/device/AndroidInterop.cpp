#include "framework/device/AndroidInterop.h"

#include "framework/core/DebugX.h"
#include "framework/device/DeviceAnalytics.h"
#include "framework/state/InfraState.h"

namespace Zantic::Zanlib {

void AndroidInterop::OnInstallReceived(const std::string& param) {
    if (InfraState::Instance) {
        InfraState::Instance->InstallReferrer = std::optional<std::string>(param);
    } else {
        DebugX::LogError("install referrer received before the framework state exists");
    }
    DeviceAnalytics::Info("install_referrer", {{"param", param}});
}

} // namespace Zantic::Zanlib

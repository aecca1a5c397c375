/*
 * Receives the install referrer on the main thread and passes it to the framework state and the
 * report sink.
 */
#include "framework/device/AndroidInterop.h"

#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/ReportSink.h"
#include "framework/state/InfraState.h"

namespace Zantic::Zanlib {

void AndroidInterop::OnInstallReceived(const std::string& param) {
    ZAN_MAIN_THREAD_ONLY;
    if (InfraState::Instance) {
        InfraState::Instance->InstallReferrer = std::optional<std::string>(param);
    } else {
        DebugX::LogError("install referrer received before the framework state exists");
    }
    // Runs after both branches, so a referrer too early to be stored is still reported.
    ReportSink::Info("install_referrer", {{"param", param}});
}

} // namespace Zantic::Zanlib

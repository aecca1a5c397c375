/*
 * Passes a text to the phone's share sheet and records the event first; on other platforms it only
 * logs the text.
 */
#include "framework/device/SharingSystem.h"

#include "engine/platform/DeviceInfo.h"
#include "engine/platform/MobileServices.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/ReportSink.h"

namespace Zantic::Zanlib {

void SharingSystem::ShareText(const std::string& text, const std::string& subject) {
    ZAN_MAIN_THREAD_ONLY;
    auto platform = engine::DeviceInfo::Get().platform;
    // The test comes before the event, so "sharing.text" counts only requests that go on to a
    // mobile share sheet.
    if (platform != engine::RuntimePlatform::Android && platform != engine::RuntimePlatform::IPhone) {
        DebugX::Log("Sharing is not supported on non mobile platforms. text: " + text);
        return;
    }
    ReportSink::Info("sharing.text");
    engine::MobileServices::ShareText(text, subject);
}

} // namespace Zantic::Zanlib

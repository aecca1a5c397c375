// DeepLinkFuzz.cpp: what links and the attribution SDK hand the program. The first byte says
// which the rest is: a link that opens the app (through the activation, the link SDK's answer,
// the deep-link service and the game's handlers: the shared board and the attribution record),
// or the attribution SDK's payload.
#include "fuzz/FuzzTarget.h"

#include "engine/core/Log.h"
#include "engine/platform/DeepLink.h"
#include "engine/sdk/DeepLinkSdk.h"
#include "framework/analytics/BeaconSender.h"
#include "framework/analytics/BranchService.h"
#include "framework/analytics/KochavaService.h"
#include "framework/state/InfraState.h"
#include "game/flow/DeepLinkHandlers.h"

#include <memory>
#include <optional>

using namespace Zantic::Zanlib;

namespace {

struct World {
    std::unique_ptr<InfraState> infra;
    World() {
        engine::Log::SetEchoToStderr(false);
        infra = std::make_unique<InfraState>();  // the prefs store stays in memory
        Solvane::GameDeepLinks::OpenSharedBoard = [](const std::string&) {};
        Solvane::GameDeepLinks::Register();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size == 0) return 0;
    const std::string text(FuzzText(data + 1, size - 1));
    if (data[0] % 2 == 0) {
        engine::DeepLinkActivation::Activate(text);
        BranchService::NonDeferredDeepLinkUrl = engine::DeepLinkActivation::AbsoluteUrl();
        auto [object, properties] = engine::DeepLinkSdk::AnswerForUrl(text);
        BranchService::Instance().OnAnswer(object, properties, std::nullopt);
        BranchService::Instance().OnAnswer(object, properties, text);  // the same text as an SDK error
        (void)world.infra->AttributionData.Values();
        world.infra->AttributionData.Clear();  // the next link records afresh
    } else {
        KochavaService::Instance().OnAttributionChange(text);
    }
    BeaconSender::ResetForTests();  // the records are not sent; keep the queue from filling
    return 0;
}

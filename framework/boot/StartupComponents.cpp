/*
 * Fills the engine's component registry with the framework's scene components, looking each type
 * up first so that a repeated call adds nothing.
 */
#include "framework/boot/StartupComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "framework/ads/AdsSystem.h"
#include "framework/base/ContractMarkers.h"
#include "framework/boot/GameCentral.h"
#include "framework/boot/ZanlibInfraServiceManager.h"

namespace Zantic::Zanlib {

void RegisterStartupComponents() {
    ZAN_MAIN_THREAD_ONLY;
    auto& registry = engine::ComponentRegistry::Instance();
    // Scene files refer to components and fields by these strings, so renaming one breaks the
    // scenes that use it.
    if (!registry.Find<ZanlibInfraServiceManager>())
        registry.Register<ZanlibInfraServiceManager>("ZanlibInfraServiceManager")
            .Field("UseFirebase", &ZanlibInfraServiceManager::UseFirebase)
            .Field("UseKochava", &ZanlibInfraServiceManager::UseKochava);
    if (!registry.Find<GameCentral>()) registry.Register<GameCentral>("GameCentral");
    if (!registry.Find<AdsSystem>()) registry.Register<AdsSystem>("AdsSystem");
}

} // namespace Zantic::Zanlib

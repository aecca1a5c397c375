// StandardServices.h: the service manager's catalog of this build: the framework's services
// through their Instance accessors, the touch-trail switch from the configuration and the
// privacy gate. The bootstrap installs it before the first scene.
#pragma once

#include "framework/boot/ZanlibInfraServiceManager.h"

namespace Zantic::Zanlib {

// The catalog of every framework service this build has, the console's opening gesture included.
ServiceCatalog StandardServiceCatalog();
// Points telemetry, the debug log and the hub at the rest of the framework:
// identity, hosts, configuration, frame statistics, log store, attribution, opening link,
// privacy gate, the external fan-out and the console's quit; and the ad layer (InstallAdsHooks).
void InstallStandardHooks();
// The windows' and store review's hooks into the hub (rewarded videos, level won and ready); part
// of InstallStandardHooks.
void InstallUIHooks();
// Points the ad layer at the configuration and the life-cycle hub (AdsHooks.cpp).
void InstallAdsHooks();

} // namespace Zantic::Zanlib

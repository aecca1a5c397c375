// StartupComponents.h: registers the framework's start-up components so scene files can name
// them: the service manager, the life-cycle hub and the ad system (the bootstrap registers
// itself). Their script orders are declared on the types (-9999, -500, -10, 0) and hold whether
// or not they are registered. Safe to call more than once. Main thread.
#pragma once

namespace Zantic::Zanlib {

void RegisterStartupComponents();

} // namespace Zantic::Zanlib

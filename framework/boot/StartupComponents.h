// StartupComponents.h: registers the framework's start-up components with their script orders:
// the service manager at -500 and the life-cycle hub at -10 (the bootstrap, at -9999, registers
// itself). Safe to call more than once. Main thread.
#pragma once

namespace Zantic::Zanlib {

void RegisterStartupComponents();

} // namespace Zantic::Zanlib

// FrameworkUIComponents.h: registers the toolkit's types and the framework's windows, popups,
// widgets, overlays and A/B components with the component registry, so layout files name them.
// Safe to call more than once.
#pragma once

namespace Zantic::Zanlib {

void RegisterFrameworkUIComponents();

} // namespace Zantic::Zanlib

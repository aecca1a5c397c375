// OlderScreenTypes.h: registers the older screen generations' component types (the menus on
// MenuBaseCanvas, the score panel and its buttons, the second generation's win window, the reset
// confirmation), so their layout files under assets/ui/screens name them and their fields.
// Field names are the members' names. Idempotent.
#pragma once

namespace Solvane {

void RegisterOlderScreens();

} // namespace Solvane

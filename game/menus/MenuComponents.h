// MenuComponents.h: registers the menus' component types (the level-set list and grid, the unlock
// and completed windows, settings, rating, the older level lists, fast scroll and the manager's
// menu part), so their layout files under assets/ui name them and their fields. Field names are
// the members' names. Safe to call more than once.
#pragma once

namespace Solvane {

void RegisterMenuComponents();
// The screen manager's builder registers these types too, so the menus' layout files under
// assets/ui/screens load as its panels. Call before the game scene is built.
void UseGameMenus();

} // namespace Solvane

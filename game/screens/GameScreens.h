// GameScreens.h: the game's screens in the first scene: every panel of the screen manager built
// from its layout file, and the UIManager over them. The event system, the busy overlay and the
// privacy notice are the window's UI layer's (WindowUI.h), which hands them to the manager.
//
// A panel named N is the layout file assets/ui/screens/N.json (one object: the panel's root,
// with its named children and the screen's components). A panel whose file is not shipped is an
// empty, inactive placeholder that logs "screens: N is not built yet" when it is shown, so a
// screen can be added by adding its file. The screens' sprites are drawn in code at the first
// build (ScreenSprites). Call UseGameScreens() before the run so the game scene gets these
// screens instead of the stand-in. Main thread.
#pragma once

#include <filesystem>
#include <string>

namespace engine {
class Scene;
class SceneObject;
class World;
}

namespace Solvane {

class UIManager;

// Registers every component type of the screens (and the UI toolkit's), then the added ones.
// Idempotent.
void RegisterGameScreens();
// Adds a registration of component types the layouts name from a library above the screens
// (the menus'); it runs with every RegisterGameScreens, so before the builder loads a panel.
void AddScreenTypes(void (*registerTypes)());
// Builds the screens into `scene`; returns the manager.
UIManager& BuildGameScreens(engine::World& world, engine::Scene& scene);
// The game scene gets these screens (GameScene's screens builder).
void UseGameScreens();
// Where a panel's layout file is looked for.
std::filesystem::path ScreenLayoutPath(const std::string& panel);
// Adds the screens' sprites made in code to the sprite library (again after it was cleared).
void AddScreenSprites();

} // namespace Solvane

// GameScene.h: the game's objects of the first scene, beside the framework's start-up objects.
//
//   Game/LevelLoader     the level loader (makes the level map at its creation)
//   Game/Controller      the game controller (Game), after the orbs and before the frame end
//   Game/Stars, Game/Ranks   the star system and the rank-up system
//   Game/Beams           the beam renderer, the screen shake, the lensing
//   UIManager            the screen manager: the screens the program installed with
//                        SetScreensBuilder, else StandInScreens; its start step starts the game
// Built inside the first scene's build, so every creation step runs before any start step.
#pragma once

#include <functional>

namespace engine {
class Scene;
class SceneObject;
class World;
}

namespace Solvane {

// Registers the game's component types (board, looks, flow). Idempotent.
void RegisterGameComponents();
// Creates the objects above under `gameRoot`, and the screen manager beside it.
void BuildGameObjects(engine::World& world, engine::SceneObject& gameRoot);
// Builds the game's screens (their panels and the screen manager) into the first scene in place
// of the stand-in screens; the program sets it before the run, none restores the stand-in.
using ScreensBuilder = std::function<void(engine::World&, engine::Scene&)>;
void SetScreensBuilder(ScreensBuilder builder);

} // namespace Solvane

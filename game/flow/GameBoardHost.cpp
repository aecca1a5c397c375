/*
 * Forwards what the board's pieces ask or report to the flow layer. Most calls go straight to the
 * one Game held by reference, so that Game must outlive this object. The rest read the current
 * loader, level script or level maps. Nothing is cached, so each answer is fresh.
 */
#include "game/flow/GameBoardHost.h"

#include "game/flow/Game.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/LevelMaps.h"
#include "game/flow/LevelScript.h"

#include "engine/core/World.h"

namespace Solvane {

void GameBoardHost::UserInteraction() { game_.UserInteraction(); }

std::string GameBoardHost::LevelNameNoCollapse() const {
    // Before a loader exists the name is empty.
    LevelLoader* loader = game_.Loader();
    return loader ? loader->LevelNameNoCollapse() : std::string();
}

bool GameBoardHost::LevelDisablesSnap() const {
    LevelScript* script = LevelScript::Instance.Get();
    // Without a level script, snapping stays enabled.
    return script && script->DisableSnap;
}

bool GameBoardHost::IsLevelWithRotate(const std::string& levelName) const { return LevelMaps::IsLevelWithRotate(levelName); }

bool GameBoardHost::PlaygroundMode() const { return game_.PlaygroundMode(); }

bool GameBoardHost::IsGameOverScene() const { return game_.IsGameOverScene(); }

void GameBoardHost::SetInteractive(bool interactive) { game_.SetInteractive(interactive); }

std::vector<engine::SceneObject*> GameBoardHost::GetAllGameElements(bool staticElements) const {
    return game_.GetAllGameElements(staticElements);
}

bool GameBoardHost::LevelWon() const { return game_.LevelWon(); }

void GameBoardHost::BombExploded(engine::SceneObject& bomb) { game_.BombExploded(bomb); }

void GameBoardHost::BalloonPopped(engine::SceneObject& balloon) { game_.BalloonPopped(balloon); }

} // namespace Solvane

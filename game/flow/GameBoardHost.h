// GameBoardHost.h: the game controller's answers to the board's pieces (BoardHost.h): the first
// interaction, the loader's level name, the level script's snap switch, the level maps' rotation
// rule, the sandbox flag, interactivity, the win flag and the bomb and balloon reports. The controller installs one while it lives.
#pragma once

#include "game/board/BoardHost.h"

namespace Solvane {

class Game;

class GameBoardHost final : public IBoardHost {
public:
    explicit GameBoardHost(Game& game) : game_(game) {}

    void UserInteraction() override;
    std::string LevelNameNoCollapse() const override;
    bool LevelDisablesSnap() const override;
    bool IsLevelWithRotate(const std::string& levelName) const override;
    bool PlaygroundMode() const override;
    bool IsGameOverScene() const override;
    void SetInteractive(bool interactive) override;
    std::vector<engine::SceneObject*> GetAllGameElements(bool staticElements) const override;
    bool LevelWon() const override;
    void BombExploded(engine::SceneObject& bomb) override;
    void BalloonPopped(engine::SceneObject& balloon) override;

private:
    Game& game_;  // the controller that installed it
};

} // namespace Solvane

// GameQueueGuard.h: holds the game controller's serial queue of level moves for one move and
// releases it when the move ends, however it ends (the next queued move then starts).
// A move's frame can be destroyed unrun after the controller is gone (a scheduler reset at
// exit), so the guard watches the controller's life token rather than holding a bare reference.
#pragma once

#include "engine/core/Object.h"

#include <memory>

namespace Solvane {

class Game;

class GameQueueGuard {
public:
    explicit GameQueueGuard(Game& game);
    ~GameQueueGuard();
    GameQueueGuard(const GameQueueGuard&) = delete;
    GameQueueGuard& operator=(const GameQueueGuard&) = delete;

private:
    Game* game_;                                  // whose queue is held
    std::weak_ptr<engine::LifeToken> gameToken_;  // expires when the controller is freed
};

} // namespace Solvane

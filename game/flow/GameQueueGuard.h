// GameQueueGuard.h: holds the game controller's serial queue of level moves for one move and
// releases it when the move ends, however it ends (the next queued move then starts).
#pragma once

namespace Solvane {

class Game;

class GameQueueGuard {
public:
    explicit GameQueueGuard(Game& game);
    ~GameQueueGuard();
    GameQueueGuard(const GameQueueGuard&) = delete;
    GameQueueGuard& operator=(const GameQueueGuard&) = delete;

private:
    Game& game_;  // whose queue is held
};

} // namespace Solvane

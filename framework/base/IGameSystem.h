// IGameSystem.h: a game system that hears the app's and the level's life cycle.
//
// The life-cycle hub (GameCentral) calls every registered system with each event, in
// registration order. Three members are awaited system by system (Level_Restart, Level_Next,
// Game_Rewarded); the others return at once. Every member is a no-op by default, so a system
// overrides only what it reacts to. Main thread.
#pragma once

#include "engine/async/Task.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace Zantic::Zanlib {

class IGameSystem {
public:
    // A level's statistics record, as the game passes it ("level.won", "level.lost").
    using Stats = nlohmann::ordered_json;

    virtual ~IGameSystem() = default;

    virtual void App_Open() {}
    virtual void App_GainFocus() {}
    virtual void App_LoseFocus() {}
    virtual void App_Pause() {}
    virtual void App_Resume() {}
    virtual void App_Close() {}
    virtual void Game_Ready() {}
    virtual void Level_Ready(bool show_ads) { (void)show_ads; }
    virtual void Level_Start() {}
    virtual void Level_Lost(const Stats& stats) { (void)stats; }
    // Awaited before the next system hears of the restart.
    virtual engine::Task<void> Level_Restart() { return engine::Task<void>::FromResult(); }
    virtual void Level_InTrouble(int32_t score) { (void)score; }
    virtual void Level_Won(const Stats& stats) { (void)stats; }
    virtual void Level_Skipped() {}
    // Awaited before the next system hears of it.
    virtual engine::Task<void> Level_Next(bool show_ads) { (void)show_ads; return engine::Task<void>::FromResult(); }
    virtual void Level_Quit() {}
    virtual void Level_Prev() {}
    virtual void Level_RecoverFromTrouble() {}
    virtual void Game_Complete() {}
    // Awaited; true when this system counts the reward as achieved.
    virtual engine::Task<bool> Game_Rewarded(const std::string& source) { (void)source; return engine::Task<bool>::FromResult(true); }
    virtual void Level_Load(int32_t level_num) { (void)level_num; }
};

} // namespace Zantic::Zanlib

// GameSystem.h: the template layer's game-controller base, and the small game that shows it.
//
// The template casual-game systems live in namespace Solvane::Casual. They are present and
// working, and the light game's own flow never calls them: `solvane --demo clickme` opens their
// demonstration scene (ClickMeScene.h).
//
//   GameSystem<T>   a scene singleton; at creation the singleton's step, then AwakeInit(); at
//                   start it awaits StartInit(). Base_PlayerWon() runs Virtual_PlayerWon(); the
//                   other Base_ steps complete at once; Base_LevelReadyToPlay() reports the level
//                   ready through GameCentral with its show-ads flag false.
//   ClickMeGame     the demonstration game: every level has star steps 5, 11 and 18; a click on
//                   "click me" wins 20 coins, on "don't click me" loses; the lose screen's
//                   restart costs a life.
// Main thread.
#pragma once

#include "framework/base/Singleton.h"

#include "engine/async/Task.h"

namespace Solvane::Casual {

template <typename T>
class GameSystem : public Zantic::Zanlib::Singleton<T> {
public:
    // Runs Virtual_PlayerWon.
    engine::Task<void> Base_PlayerWon() {
        Virtual_PlayerWon();
        return engine::Task<void>::FromResult();
    }
    // Complete at once: the hooks a game fills around a loss and a move to the next level.
    engine::Task<void> Base_PlayerLost() { return engine::Task<void>::FromResult(); }
    engine::Task<void> Base_BeforeLoadNextLevel() { return engine::Task<void>::FromResult(); }
    engine::Task<void> Base_AfterLoadNextLevel() { return engine::Task<void>::FromResult(); }
    // The level is ready: GameCentral.Level_Ready(false).
    void Base_LevelReadyToPlay();
    // The start step's StartInit (completed once it ran; pending while it waits).
    const engine::Task<void>& Started() const { return started_; }

protected:
    // ---- Virtual operations, in slot order ----
    // Creation of the game's own parts (after the singleton's step).
    virtual void AwakeInit() {}
    // The game's asynchronous start.
    virtual engine::Task<void> StartInit() { return engine::Task<void>::FromResult(); }
    // What a won level does.
    virtual void Virtual_PlayerWon() {}

    void Awake() override {
        Zantic::Zanlib::Singleton<T>::Awake();
        if (Zantic::Zanlib::Singleton<T>::Instance.Get() == static_cast<T*>(this)) AwakeInit();
    }
    void Start() override { started_ = StartInit(); }

private:
    engine::Task<void> started_ = engine::Task<void>::FromResult();
};

// Reports a ready level to the life-cycle hub (none: nothing to tell).
void ReportLevelReady();

template <typename T>
void GameSystem<T>::Base_LevelReadyToPlay() {
    ReportLevelReady();
}

class ClickMeGame : public GameSystem<ClickMeGame> {
public:
    int CurrCoinsReward = 0;  // the coins the last win pays

    // The star steps of the level (5, 11, 18), then the level is ready.
    engine::Task<void> LoadNextLevel();
    // A win of 20 coins (not awaited).
    void ClickMe();
    // A loss (not awaited).
    void DontClickMe();
    // The win screen's continue: before, the next level, after.
    engine::Task<void> ContinueInWinScreen();
    // The lose screen's restart: one life less.
    void RestartInLoseScreen();
    // The lose screen's revive: nothing.
    void ReviveInLoseScreen() {}

protected:
    engine::Task<void> StartInit() override;
};

} // namespace Solvane::Casual

// GameCentral.h: the life-cycle hub.
//
// Every app event (open, focus, pause, resume, close) and level event (ready, start, won, lost,
// restart, next, rewarded video...) passes through here. Each operation, in this order: updates
// the framework's counter where the event counts something, sends the same-named analytics event,
// calls the same member on every registered game system in registration order, then raises its
// notification (OnGameReady, OnLevelReady, OnLevelWon). App_Open sends no analytics event (the
// session service sends "app.open"); Level_Skip counts and sends "level.skip" but reaches no
// system. Level_Restart, Level_Next and Game_Rewarded await each system in turn; Game_Rewarded
// asks every system and is true only when all are.
//
// The hub catches nothing: a system that throws stops the fan-out for the systems after it and
// the failure reaches the caller (or faults the awaited operation's task).
//
// Each frame it raises OnIdle once when no touch came for `idle_sec` seconds; the next touch starts
// a new idle period. It keeps InfraState.MaxPlayedLevelNum at the highest active level, and marks
// the user as an ad blocker when the network is unreachable at its creation.
//
// A SingletonDontDestroy at script order -10 (kScriptOrder). Main thread.
#pragma once

#include "engine/core/Event.h"
#include "framework/base/IGameSystem.h"
#include "framework/base/Singleton.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

// What the hub reads from the engine and the configuration; unset members answer neutrally.
struct GameCentralHooks {
    // The configuration key idle_sec; none: no idle detection.
    std::function<std::optional<float>()> idleSeconds;
    // Whether a finger touches the screen or the primary button went down in this frame.
    std::function<bool()> interactionThisFrame;
};

class GameCentral : public SingletonDontDestroy<GameCentral>, public IGameSystem {
public:
    static constexpr int kScriptOrder = -10;

    // The hub's hooks (the bootstrap installs them; tests replace them).
    static void SetHooks(GameCentralHooks hooks);

    // The live hub, or null.
    static GameCentral* Get() { return instance.Get(); }

    // Appends a system; no duplicate check (a system registered twice hears everything twice).
    void Register(IGameSystem* gameSystem);
    // Removes every registration of a system (one that goes before the hub).
    void Unregister(IGameSystem* gameSystem);
    // The registered systems, in registration order.
    const std::vector<IGameSystem*>& GameSystems() const { return gameSystems_; }

    // ---- Notifications ----
    engine::Event<> OnGameReady;
    engine::Event<> OnLevelReady;
    engine::Event<> OnLevelWon;
    engine::Event<> OnIdle;
    // True once Game_Ready has run.
    bool IsGameReady() const { return isGameReady_; }

    // ---- The life cycle ----
    void App_Open() override;
    void App_GainFocus() override;
    void App_LoseFocus() override;
    void App_Pause() override;
    void App_Resume() override;
    void App_Close() override;
    // Acts only on its first call in a run.
    void Game_Ready() override;
    void Level_Ready(bool show_ads) override;
    void Level_Start() override;
    void Level_Lost(const Stats& stats) override;
    engine::Task<void> Level_Restart() override;
    void Level_InTrouble(int32_t score) override;
    void Level_Won(const Stats& stats) override;
    void Level_Skipped() override;
    engine::Task<void> Level_Next(bool show_ads) override;
    void Level_Quit() override;
    void Level_Prev() override;
    void Level_RecoverFromTrouble() override;
    void Game_Complete() override;
    engine::Task<bool> Game_Rewarded(const std::string& source) override;
    void Level_Load(int32_t level_num) override;
    // Counts a skipped level and sends "level.skip"; no system hears of it.
    void Level_Skip();

    // Marks the user as an ad blocker (for good) when the network is unreachable; returns that.
    bool CheckIfUserIsAdBlocker();
    // Unscaled seconds of the last touch, or -1 while an idle period has been reported.
    float LastInteractionTime() const { return lastInteractionTime_; }

protected:
    void SingletonAwake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Reads a persisted counter, adds one, writes it back.
    template <typename P> static void Increase(P& property) { property.SetValue(property.Value() + 1); }

    std::vector<IGameSystem*> gameSystems_;   // registration order
    bool isGameReady_ = false;                // Game_Ready has run
    float lastInteractionTime_ = 0;           // unscaled seconds, -1 after OnIdle
    engine::EventId levelChangeSub_ = 0;      // on InfraState.ActiveLevelNumFlat
};

} // namespace Zantic::Zanlib

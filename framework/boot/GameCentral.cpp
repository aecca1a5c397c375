/*
 * Passes life-cycle events on to the registered systems, either in a plain loop over a copy of
 * gameSystems_ or, for the operations that return a task, by waiting for each system before
 * calling the next. Progress counters live in InfraState, and each use tests for its presence, so
 * events still reach analytics and the systems without it. SingletonAwake starts the idle clock
 * and follows the active level, OnDestroy ends that subscription, and Update polls the hooks for
 * idle time.
 */
#include "framework/boot/GameCentral.h"

#include "engine/core/Time.h"
#include "engine/platform/Reachability.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/ContractMarkers.h"
#include "framework/state/InfraState.h"


namespace Zantic::Zanlib {

namespace {

// A function-local static is built on first use, so SetHooks works before a hub exists and the
// hooks outlive it.
GameCentralHooks& Hooks() {
    static GameCentralHooks hooks;
    return hooks;
}

// Unscaled time keeps the idle clock running when the game's time scale is slowed or set to zero.
float Now() { return static_cast<float>(engine::Time::UnscaledTime()); }

} // namespace

void GameCentral::SetHooks(GameCentralHooks hooks) {
    ZAN_MAIN_THREAD_ONLY;
    Hooks() = std::move(hooks);
}

// ---------------------------------------------------------------------------------------------
// Creation and every frame
// ---------------------------------------------------------------------------------------------

void GameCentral::SingletonAwake() {
    ZAN_MAIN_THREAD_ONLY;
    lastInteractionTime_ = Now();
    if (InfraState* infra = InfraState::Instance) {
        // The callback captures nothing and looks InfraState up again when it runs. It writes only
        // upward: with a maximum of 12, moving to level 5 leaves 12 and moving to 13 stores 13.
        levelChangeSub_ = infra->ActiveLevelNumFlat.OnChange.Subscribe([](int32_t, int32_t curr) {
            InfraState* s = InfraState::Instance;
            if (s && s->MaxPlayedLevelNum.Value() < curr) s->MaxPlayedLevelNum.SetValue(curr);
        });
    }
    CheckIfUserIsAdBlocker();
}

void GameCentral::OnDestroy() {
    ZAN_MAIN_THREAD_ONLY;
    // The state may be gone before the hub, and the id is still 0 when SingletonAwake found no
    // InfraState.
    if (levelChangeSub_ && InfraState::Instance) InfraState::Instance->ActiveLevelNumFlat.OnChange.Unsubscribe(levelChangeSub_);
    levelChangeSub_ = 0;
}

bool GameCentral::CheckIfUserIsAdBlocker() {
    ZAN_MAIN_THREAD_ONLY;
    if (engine::Reachability::IsReachable()) return false;
    if (InfraState::Instance) InfraState::Instance->UserIsAdBlocker.SetValue(true);
    return true;
}

void GameCentral::Update() {
    ZAN_MAIN_THREAD_ONLY;
    if (!IsInstance()) return;
    const float now = Now();
    std::optional<float> idleSec = Hooks().idleSeconds ? Hooks().idleSeconds() : std::nullopt;
    // With a limit of 30 and a touch at 100, OnIdle is raised in the first frame at or after 130.
    // The -1 then fails the first test, so it stays quiet until a touch at, say, 150 restarts the
    // clock for 180.
    if (lastInteractionTime_ >= 0 && idleSec && now - lastInteractionTime_ >= *idleSec) {
        // Set before the call, so listeners already see the period as reported and an exception in
        // one does not raise OnIdle again next frame.
        lastInteractionTime_ = -1;
        OnIdle.Invoke();
    } else if (Hooks().interactionThisFrame && Hooks().interactionThisFrame()) {
        lastInteractionTime_ = now;
    }
}

// The hub stores the bare pointer and does not own it, so a system must unregister before it is
// destroyed.
void GameCentral::Register(IGameSystem* gameSystem) { gameSystems_.push_back(gameSystem); }

// A fan-out already under way walks its own copy and still calls the removed system if its turn
// has not come, so the system must stay alive until that walk ends.
void GameCentral::Unregister(IGameSystem* gameSystem) { std::erase(gameSystems_, gameSystem); }

// ---------------------------------------------------------------------------------------------
// App events
// ---------------------------------------------------------------------------------------------

// The fan-out walks a copy, so a system registering another during a call does not disturb it.
#define ZAN_FAN_OUT(call)                                         \
    do {                                                          \
        std::vector<IGameSystem*> systems = gameSystems_;         \
        for (IGameSystem* system : systems) system->call;         \
    } while (false)

void GameCentral::App_Open() {
    ZAN_MAIN_THREAD_ONLY;
    ZAN_FAN_OUT(App_Open());
}

void GameCentral::App_GainFocus() {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::App_GainFocus();
    ZAN_FAN_OUT(App_GainFocus());
}

void GameCentral::App_LoseFocus() {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::App_LoseFocus();
    ZAN_FAN_OUT(App_LoseFocus());
}

void GameCentral::App_Pause() {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::App_Pause();
    ZAN_FAN_OUT(App_Pause());
}

void GameCentral::App_Resume() {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::App_Resume();
    ZAN_FAN_OUT(App_Resume());
}

void GameCentral::App_Close() {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::App_Close("GameCentral App_Close");
    ZAN_FAN_OUT(App_Close());
}

// ---------------------------------------------------------------------------------------------
// Level events
// ---------------------------------------------------------------------------------------------

void GameCentral::Game_Ready() {
    ZAN_MAIN_THREAD_ONLY;
    if (isGameReady_) return;
    ZanticAnalytics::Game_Ready();
    ZAN_FAN_OUT(Game_Ready());
    OnGameReady.Invoke();
    // Set last, so systems and OnGameReady listeners still see IsGameReady() as false. If one of
    // them throws, the flag stays false and a later call goes through the whole sequence again.
    isGameReady_ = true;
}

void GameCentral::Level_Ready(bool show_ads) {
    ZAN_MAIN_THREAD_ONLY;
    // Counted first, so analytics and systems that read PlayNum see the new play included: 7
    // becomes 8 before they are called.
    if (InfraState::Instance) Increase(InfraState::Instance->PlayNum);
    ZanticAnalytics::Level_Ready();
    ZAN_FAN_OUT(Level_Ready(show_ads));
    OnLevelReady.Invoke();
}

void GameCentral::Level_Start() {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::Level_Start();
    ZAN_FAN_OUT(Level_Start());
}

void GameCentral::Level_Lost(const Stats& stats) {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::Level_Lost(stats);
    ZAN_FAN_OUT(Level_Lost(stats));
}

void GameCentral::Level_Won(const Stats& stats) {
    ZAN_MAIN_THREAD_ONLY;
    // Analytics receives level 0 when there is no InfraState.
    int32_t active = 0;
    if (InfraState* infra = InfraState::Instance) {
        Increase(infra->WinLevelCount);
        active = infra->ActiveLevelNumFlat.Value();
    }
    ZanticAnalytics::Level_Won(active, stats);
    ZAN_FAN_OUT(Level_Won(stats));
    OnLevelWon.Invoke();
}

void GameCentral::Level_Skipped() {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::Level_Skipped();
    ZAN_FAN_OUT(Level_Skipped());
}

void GameCentral::Level_Load(int32_t level_num) {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::Level_Load(level_num);
    ZAN_FAN_OUT(Level_Load(level_num));
}

void GameCentral::Level_InTrouble(int32_t score) {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::Level_InTrouble(score);
    ZAN_FAN_OUT(Level_InTrouble(score));
}

void GameCentral::Level_RecoverFromTrouble() {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::Level_RecoverFromTrouble();
    ZAN_FAN_OUT(Level_RecoverFromTrouble());
}

void GameCentral::Level_Prev() {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::Level_Prev();
    ZAN_FAN_OUT(Level_Prev());
}

void GameCentral::Level_Quit() {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::Level_Quit();
    ZAN_FAN_OUT(Level_Quit());
}

void GameCentral::Level_Skip() {
    ZAN_MAIN_THREAD_ONLY;
    if (InfraState::Instance) Increase(InfraState::Instance->SkipLevelCount);
    ZanticAnalytics::Level_Skip();
}

void GameCentral::Game_Complete() {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::Game_Complete();
    ZAN_FAN_OUT(Game_Complete());
}

#undef ZAN_FAN_OUT

// ---------------------------------------------------------------------------------------------
// Awaited fan-outs
// ---------------------------------------------------------------------------------------------

engine::Task<void> GameCentral::Level_Restart() {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::Level_Restart();
    // The copy matters more here: frames may pass while a system is awaited, and a registration in
    // between could reallocate gameSystems_ and invalidate a loop over it. Systems added meanwhile
    // miss this restart.
    std::vector<IGameSystem*> systems = gameSystems_;
    for (IGameSystem* system : systems) {
        engine::Task<void> step = system->Level_Restart();
        co_await step;
    }
}

engine::Task<void> GameCentral::Level_Next(bool show_ads) {
    ZAN_MAIN_THREAD_ONLY;
    ZanticAnalytics::Level_Next();
    std::vector<IGameSystem*> systems = gameSystems_;
    for (IGameSystem* system : systems) {
        engine::Task<void> step = system->Level_Next(show_ads);
        co_await step;
    }
}

engine::Task<bool> GameCentral::Game_Rewarded(const std::string& source) {
    ZAN_MAIN_THREAD_ONLY;
    // The source is copied: the caller's text may be gone before the last system answers.
    const std::string src = source;
    ZanticAnalytics::Game_RewardedStart(src);
    // Starts true, so with no systems registered the reward counts as achieved.
    bool achieved = true;
    std::vector<IGameSystem*> systems = gameSystems_;
    for (IGameSystem* system : systems) {
        engine::Task<bool> step = system->Game_Rewarded(src);
        bool result = co_await step;
        // The await stands before the &&, so an earlier false does not skip later systems: answers
        // of true, false, true still ask all three and give false.
        achieved = achieved && result;
    }
    ZanticAnalytics::Game_RewardedResult(src, achieved);
    co_return achieved;
}

} // namespace Zantic::Zanlib

// AdsHooks.h: what the advertising layer reads from the layers above it and from the engine.
//
// The life-cycle hub, the screens' busy overlay and alerts, and the store-review prompt's flags
// live above this layer; the bootstrap installs hooks that reach them (framework/boot), tests
// install their own. Every member may be left empty: an empty member answers neutrally (no
// configuration, no hub, no overlay, the platform alert stand-in (engine NativeAlert), no rating prompt, not the
// editor). Main thread.
#pragma once

#include "engine/async/Task.h"
#include "framework/state/ConfigValue.h"

#include <functional>
#include <memory>
#include <string>

namespace Zantic::Zanlib {

class ConfigBase;
class IGameSystem;

// The store-review prompt's flags the ad policy reads, and the two it clears.
struct AdsRatingFlags {
    std::function<bool()> ratingDialogOpen;
    std::function<bool()> userWasPromptedForRatingJustNow;
    std::function<bool()> userAskedIfTheyLikeThisGameJustNow;
    std::function<bool()> userChoseToRefuseThisSession;
    std::function<bool()> userPerformedInnerRatingThisSession;
    std::function<bool()> userChoseToRateThisSession;
    std::function<bool()> userChoseToGiveFeedbackThisSession;
    std::function<void()> clearUserWasPromptedForRatingJustNow;
    std::function<void()> clearUserAskedIfTheyLikeThisGameJustNow;
};

struct AdsHooks {
    // Ends a subscription.
    using Unsubscribe = std::function<void()>;
    // Subscribes a handler; returns how to end it.
    using Subscribe = std::function<Unsubscribe(std::function<void()>)>;

    // ---- Configuration ----
    // The configuration object (null: none yet; the layer then acts as if ads were off).
    std::function<ConfigBase*()> config;
    // Sets a key for the run and keeps the value as the user's sticky experiment value.
    std::function<void(const std::string& key, const ConfigValue& value)> changeExperimentValue;
    // Raised after each load of the remote configuration.
    Subscribe onConfigLoaded;

    // ---- The life-cycle hub ----
    std::function<void(IGameSystem*)> registerGameSystem;
    std::function<void(IGameSystem*)> unregisterGameSystem;
    Subscribe onLevelWon;
    // Whether the game announced game-ready; raised when it does.
    std::function<bool()> isGameReady;
    Subscribe onGameReady;

    // ---- Screens ----
    // Shows the blocking busy overlay until the returned marker is released.
    std::function<std::shared_ptr<void>()> busy;
    // Whether the busy overlay is up.
    std::function<bool()> isBusy;
    // A one-button alert; completes when the player dismisses it.
    std::function<engine::Task<void>(const std::string& title, const std::string& message)> alert;

    // ---- Store review ----
    AdsRatingFlags rating;

    // ---- Development ----
    // Running inside the engine's editor, and its modifier keys (the desktop has no editor).
    std::function<bool()> isEditor;
    std::function<bool()> leftControlHeld;
    std::function<bool()> leftShiftHeld;
};

// The installed hooks, with neutral answers for empty members.
class AdsEnvironment {
public:
    static void SetHooks(AdsHooks hooks);
    static const AdsHooks& Hooks();

    static ConfigBase* Config();
    static void ChangeExperimentValue(const std::string& key, const ConfigValue& value);
    static AdsHooks::Unsubscribe OnConfigLoaded(std::function<void()> handler);
    static void RegisterGameSystem(IGameSystem* system);
    static void UnregisterGameSystem(IGameSystem* system);
    static AdsHooks::Unsubscribe OnLevelWon(std::function<void()> handler);
    static bool IsGameReady();
    static AdsHooks::Unsubscribe OnGameReady(std::function<void()> handler);
    static std::shared_ptr<void> Busy();
    static bool IsBusy();
    static engine::Task<void> Alert(const std::string& title, const std::string& message);
    // A flag of the rating prompt; false without a hook.
    static bool Flag(const std::function<bool()>& flag) { return flag && flag(); }
    static bool IsEditor();
    static bool LeftControlHeld();
    static bool LeftShiftHeld();

    // Back to no hooks (tests).
    static void Reset();
};

} // namespace Zantic::Zanlib

// UIHooks.h: what the window layer asks of the layers above it (the life-cycle hub, the ad
// system), installed by the bootstrap. Unset members answer neutrally, so windows work in tests
// and before the hub exists.
#pragma once

#include "engine/async/Task.h"

#include <functional>
#include <string>

namespace Zantic::Zanlib {

// Ends a subscription made through a hook.
using Unsubscribe = std::function<void()>;

struct UIHooks {
    // GameCentral.Game_Rewarded(source): a rewarded video, true when watched to the end.
    std::function<engine::Task<bool>(const std::string& source)> gameRewarded;
    // Subscriptions to the hub's level-won and level-ready notices and the ad system's
    // ad-finished notice; each returns how to end it.
    std::function<Unsubscribe(std::function<void()>)> onLevelWon;
    std::function<Unsubscribe(std::function<void()>)> onLevelReady;
    std::function<Unsubscribe(std::function<void()>)> onAdFinished;
    // AdsSystem.AdViewCount: distinct levels in which an ad finished this run.
    std::function<int()> adViewCount;

    static UIHooks& Current();
    static void Install(UIHooks hooks);
    static void Reset() { Install({}); }
};

} // namespace Zantic::Zanlib

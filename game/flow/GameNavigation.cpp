// GameNavigation.cpp: the moves between levels: next (with the offline guard, the rewarded offer
// to pause interstitials, the interstitial opportunity and the step into the next set), skip,
// restart, a chosen level, previous and the intro. Each runs through the serial queue.
#include "game/flow/Game.h"
#include "game/flow/FlowNames.h"
#include "game/flow/GameQueueGuard.h"

#include "game/board/Config.h"
#include "game/board/DragableWithRuler.h"
#include "game/flow/IScreenManager.h"
#include "game/flow/LevelLoader.h"

#include "framework/ads/IAdsFacade.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/RandomUtils.h"
#include "framework/boot/GameCentral.h"
#include "framework/state/InfraState.h"
#include "framework/ui/StoreReviewSystem.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/NativeAlert.h"
#include "engine/platform/Reachability.h"

#include <algorithm>

namespace Solvane {

using Zantic::Zanlib::AdsFacade;
using Zantic::Zanlib::AdType;

// ---------------------------------------------------------------------------------------------
// Next
// ---------------------------------------------------------------------------------------------

engine::Task<void> Game::OfflineNotice() {
    // The pointer is fetched once, so the busy sign is hidden on the same screen manager that
    // showed it, even though frames pass during the wait of one to about three seconds.
    IScreenManager* screens = ScreenManager::IsInstalled() ? &ScreenManager::Current() : nullptr;
    if (screens) screens->ShowBusy();
    co_await AsyncUtils::DelayRealtimeMs(1000 + Zantic::Zanlib::SharedRandom::Range(0, 2000));
    if (screens) screens->HideBusy();
    engine::NativeAlert::Show("Error", "Unable to load level. Please check internet connectivity");
}

// Takes its turn in the queue, then does the work. A failure inside the work is reported to
// analytics and goes no further, so an awaiting caller resumes normally and can't tell from the
// result that the level failed to load.
engine::Task<void> Game::LoadNextLevel(bool allowAds) {
    co_await EnterQueue();
    GameQueueGuard guard(*this);
    std::exception_ptr failure;
    try {
        co_await LoadNextLevelUnqueued(allowAds);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) ZanticAnalytics::Exception("game.LoadNextLevel", failure);
}

// The caller must already hold the queue's turn. That is why this ends in LoadLevelUnqueued:
// waiting for another turn from here would mean waiting for itself.
engine::Task<void> Game::LoadNextLevelUnqueued(bool allowAds) {
    // Android asks for the store rating on the way to the next level (the answer changes nothing
    // here); other platforms ask elsewhere.
    if (engine::DeviceInfo::Get().platform == engine::RuntimePlatform::Android)
        if (auto* review = Zantic::Zanlib::StoreReviewSystem::instance.Get()) (void)co_await review->RequestRatingIfNeeded();
    const Config& conf = GameConf();
    // The player stays on the current level, so input is switched back on before leaving.
    if (conf.aab && !engine::Reachability::IsReachable()) {
        co_await OfflineNotice();
        SetInteractive(true);
        co_return;
    }
    bool showAds = allowAds;
    auto& ads = AdsFacade::Current();
    const std::string rvWhen = conf.rv_disable_when.value_or("none");
    // The offer needs a configured mode, ads allowed for this step, enough interstitials seen this
    // session and no pause already running.
    if (rvWhen != "none" && showAds && ads.InterstitialViewsThisSession() >= conf.rv_disable_min_views &&
        !ads.IsTempDisabled()) {
        bool offer = co_await ads.ShowVideoDryRun(AdType::VideoRewarded, "Level_Next");
        // Mode "ready" needs both a rewarded video and an interstitial available, while "always"
        // needs only the rewarded one. Any other value makes no offer.
        if (offer && rvWhen == "ready") offer = co_await ads.ShowVideoDryRun(AdType::VideoInterstitial, "Level_Next");
        else if (offer && rvWhen != "always") offer = false;
        if (offer && ScreenManager::IsInstalled() && co_await ScreenManager::Current().ShowRVNoAdsCanvas()) {
            GameCentral* hub = GameCentral::Get();
            // Accepting the dialog isn't enough: only a granted reward pauses the ads and drops
            // the interstitial for this step. Without a hub there is no reward.
            bool rewarded = hub ? co_await hub->Game_Rewarded("rv_no_ads") : false;
            if (rewarded) {
                ads.TempDisableAds(conf.rv_disable_ads_minutes);
                showAds = false;
            }
        }
    }
    if (GameCentral* hub = GameCentral::Get()) co_await hub->Level_Next(showAds);

    LevelMapManager* map = LevelMapManager::Instance;
    if (!loader_ || !map) throw std::runtime_error("no level loader or level map");
    int nextLevel = loader_->LevelNum();
    // A custom level continues at the loader's own number, raised to at least 1; a normal level
    // moves on by one, so 7 leads to 8.
    if (isCustomLevel_) nextLevel = std::max(1, nextLevel);
    else nextLevel += 1;
    bool levelStartsReady = true;
    // Copied before the active set changes below, because the won test and the completion event
    // must refer to the set just finished.
    const LevelSetID finished = LevelSet();
    // If set 2 has 20 levels, finishing level 20 gives 21, which becomes level 1 of set 3. In the
    // last set there is nowhere to step, so 21 is passed on unchanged.
    if (nextLevel > map->GetNumLevelsInSet(finished) && finished.Num < map->NumLevelSets()) {
        if (InfraState* infra = InfraState::Instance) {
            infra->ActiveLevelSetNum = finished.Num + 1;
            infra->ActiveLevelSetLevelNum = 1;
        }
        nextLevel = 1;
        // Runs only the first time a set is finished. The new level is then loaded with
        // levelStartsReady false, since the completion screen has just been requested; finishing
        // the set again goes straight on.
        if (!GetLevelSetWon(finished)) {
            SetLevelSetWon(finished);
            UnlockLevelSet(LevelSet().Num);
            if (ScreenManager::IsInstalled()) ScreenManager::Current().ShowLevelSetCompleted();
            OnLevelSetCompleted.Invoke(finished);
            levelStartsReady = false;
        }
    }
    UnlockLevel(nextLevel, LevelSet());
    co_await LoadLevelUnqueued(nextLevel, LevelSet(), levelStartsReady);
}

// ---------------------------------------------------------------------------------------------
// Skip, restart, a chosen level, previous
// ---------------------------------------------------------------------------------------------

engine::Task<bool> Game::SkipLevelWithAd() {
    // Without a hub the skip is granted free, unlike the ad pause offer, which then gives nothing.
    // False means no reward was granted and the level stays as it is.
    GameCentral* hub = GameCentral::Get();
    bool rewarded = hub ? co_await hub->Game_Rewarded("skip_level") : true;
    if (!rewarded) co_return false;
    co_await DoSkipLevel();
    co_return true;
}

engine::Task<void> Game::DoSkipLevel() {
    if (GameCentral* hub = GameCentral::Get()) hub->Level_Skip();
    // Must be called without holding the queue, because LoadNextLevel takes its own turn. Passing
    // false keeps a skip from leading to the pause offer or allowing ads in Level_Next.
    co_await LoadNextLevel(false);
}

// Unlike LoadNextLevel, exceptions aren't caught here and reach whoever awaits the task. Without a
// loader, level 1 of the current set is loaded.
engine::Task<void> Game::RestartLevel() {
    co_await EnterQueue();
    GameQueueGuard guard(*this);
    if (GameCentral* hub = GameCentral::Get()) co_await hub->Level_Restart();
    co_await LoadLevelUnqueued(loader_ ? loader_->LevelNum() : 1, LevelSet(), true);
}

engine::Task<bool> Game::LoadSpecificLevel(int levelNum, LevelSetID levelSet) {
    co_await EnterQueue();
    GameQueueGuard guard(*this);
    LevelMapManager* map = LevelMapManager::Instance;
    // Checked after the turn is reached, so unlocks made by earlier queued work count. Valid
    // numbers run from 1 to the set's level count inclusive; a refusal returns false before the
    // hub hears of the load.
    if (!map || levelNum < 1 || levelNum > map->GetNumLevelsInSet(levelSet) || IsLevelSetLocked(levelSet) ||
        !IsLevelUnlocked(levelNum, levelSet)) {
        engine::Log::Info("level " + std::to_string(levelNum) + " of set " + std::to_string(levelSet.Num) +
                          " is locked or does not exist; not loaded");
        co_return false;
    }
    if (GameCentral* hub = GameCentral::Get()) hub->Level_Load(levelNum);
    co_await LoadLevelUnqueued(levelNum, levelSet, true);
    co_return true;
}

void Game::LoadPrevLevel() {
    if (!loader_) return;
    int levelNum = loader_->LevelNum() - 1;
    LevelSetID set = LevelSet();
    // Before the first level of a set: the last level of the set before, or the first level
    // again in the first set (never the game-over scene).
    if (levelNum < 1) {
        // From level 1 of set 3 the number falls to 0, so the last level of set 2 is used. If that
        // set reports no levels, the number is still held at 1.
        std::optional<LevelSetID> before =
            LevelMapManager::Instance ? LevelMapManager::Instance->TryGetLevelSetByNum(set.Num - 1) : std::nullopt;
        if (before) {
            set = *before;
            levelNum = std::max(1, LevelMapManager::Instance->GetNumLevelsInSet(set));
        } else {
            levelNum = 1;
        }
    }
    engine::Task<void> loading = LoadLevelAsync(levelNum, set, true);
    (void)loading;
}

// ---------------------------------------------------------------------------------------------
// Intro
// ---------------------------------------------------------------------------------------------

engine::Task<void> Game::LoadIntroQueued() {
    co_await EnterQueue();
    GameQueueGuard guard(*this);
    // Tested after the wait, since an earlier queued request may already have brought up the
    // intro.
    if (IsIntroScene()) co_return;
    std::exception_ptr failure;
    try {
        SetInteractive(false);
        DragableWithRuler::Clear();
        // Switched off before loading so pieces created for the intro get no rulers; CloseIntro
        // switches it on again.
        DragableWithRuler::CreateRulers = false;
        co_await LoadLevelInner(kIntroLevelNum, std::nullopt, false);
        co_await engine::Yield();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) ZanticAnalytics::Exception("game.LoadIntro", failure);
}

void Game::LoadIntro() {
    engine::Task<void> loading = LoadIntroQueued();
    (void)loading;
}

void Game::CloseIntro() {
    engine::Task<void> closing = CloseLevelQueued();
    (void)closing;
    // Set as soon as the close has been started, without waiting for it to finish.
    DragableWithRuler::CreateRulers = true;
}

} // namespace Solvane

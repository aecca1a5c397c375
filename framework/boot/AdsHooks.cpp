// AdsHooks.cpp: the ad layer's view of the configuration, the life-cycle hub, the screens' busy
// overlay and alerts and the rating prompt's flags; and the window layer's view of the ad system.
#include "framework/boot/StandardServices.h"

#include "framework/ads/AdsHooks.h"
#include "framework/ads/AdsSystem.h"
#include "framework/base/ContractMarkers.h"
#include "framework/boot/GameCentral.h"
#include "framework/state/RCBase.h"
#include "framework/ui/BaseUISystem.h"
#include "framework/ui/NativeAlertUtil.h"
#include "framework/ui/StoreReviewSystem.h"
#include "framework/ui/UIHooks.h"

namespace Zantic::Zanlib {

namespace {

// Subscribes to one of the hub's notifications; the end is a no-op once the hub has gone.
AdsHooks::Subscribe HubEvent(engine::Event<> GameCentral::*event) {
    return [event](std::function<void()> handler) -> AdsHooks::Unsubscribe {
        GameCentral* hub = GameCentral::Get();
        if (!hub) return [] {};
        const engine::EventId id = (hub->*event).Subscribe(std::move(handler));
        engine::Ref<GameCentral> ref(hub);
        return [ref, event, id] {
            if (GameCentral* h = ref.Get()) (void)(h->*event).Unsubscribe(id);
        };
    };
}

// A flag of the rating prompt, false while there is none.
std::function<bool()> RatingFlag(bool StoreReviewSystem::*flag) {
    return [flag] {
        StoreReviewSystem* s = StoreReviewSystem::instance.Get();
        return s && s->*flag;
    };
}

std::function<void()> ClearRatingFlag(bool StoreReviewSystem::*flag) {
    return [flag] {
        if (StoreReviewSystem* s = StoreReviewSystem::instance.Get()) s->*flag = false;
    };
}

} // namespace

void InstallAdsHooks() {
    ZAN_MAIN_THREAD_ONLY;
    AdsHooks h;
    h.config = []() -> ConfigBase* { return RCBase::Loader ? RCBase::Loader->GetConfigBase() : nullptr; };
    h.changeExperimentValue = [](const std::string& key, const ConfigValue& value) {
        if (RCBase::Loader) (void)RCBase::Loader->ChangeExperimentValue(key, value); // persists in the background
    };
    h.onConfigLoaded = [](std::function<void()> handler) -> AdsHooks::Unsubscribe {
        RemoteConfigBase* loader = RCBase::Loader;
        if (!loader) return [] {};
        const engine::EventId id = loader->OnConfigBaseLoaded.Subscribe([handler](ConfigBase*) { handler(); });
        return [loader, id] {
            if (RCBase::Loader == loader) (void)loader->OnConfigBaseLoaded.Unsubscribe(id);
        };
    };
    h.registerGameSystem = [](IGameSystem* s) {
        if (GameCentral* hub = GameCentral::Get()) hub->Register(s);
    };
    h.unregisterGameSystem = [](IGameSystem* s) {
        if (GameCentral* hub = GameCentral::Get()) hub->Unregister(s);
    };
    h.onLevelWon = HubEvent(&GameCentral::OnLevelWon);
    h.isGameReady = [] { return GameCentral::Get() && GameCentral::Get()->IsGameReady(); };
    h.onGameReady = HubEvent(&GameCentral::OnGameReady);
    // The busy overlay is the UI system's (shown while any marker lives); alerts are the
    // platform's, an in-game dialog in the window.
    h.busy = []() -> std::shared_ptr<void> { return std::make_shared<BusyMarker>(); };
    h.isBusy = [] {
        BaseUISystem* ui = BaseUISystem::Instance.Get();
        return BusyMarker::busyCounter() > 0 || (ui && ui->IsBusy());
    };
    h.alert = [](const std::string& title, const std::string& message) { return NativeAlertUtil::Alert(title, message); };
    h.rating.ratingDialogOpen = RatingFlag(&StoreReviewSystem::RatingDialogOpen);
    h.rating.userWasPromptedForRatingJustNow = RatingFlag(&StoreReviewSystem::UserWasPromptedForRatingJustNow);
    h.rating.userAskedIfTheyLikeThisGameJustNow = RatingFlag(&StoreReviewSystem::UserAskedIfTheyLikeThisGameJustNow);
    h.rating.userChoseToRefuseThisSession = RatingFlag(&StoreReviewSystem::UserChoseToRefuseThisSession);
    h.rating.userPerformedInnerRatingThisSession = RatingFlag(&StoreReviewSystem::UserPerformedInnerRatingThisSession);
    h.rating.userChoseToRateThisSession = RatingFlag(&StoreReviewSystem::UserChoseToRateThisSession);
    h.rating.userChoseToGiveFeedbackThisSession = RatingFlag(&StoreReviewSystem::UserChoseToGiveFeedbackThisSession);
    h.rating.clearUserWasPromptedForRatingJustNow = ClearRatingFlag(&StoreReviewSystem::UserWasPromptedForRatingJustNow);
    h.rating.clearUserAskedIfTheyLikeThisGameJustNow = ClearRatingFlag(&StoreReviewSystem::UserAskedIfTheyLikeThisGameJustNow);
    AdsEnvironment::SetHooks(std::move(h));

    // The rating prompt counts the ads that finished and the levels they showed in.
    UIHooks& ui = UIHooks::Current();
    ui.onAdFinished = [](std::function<void()> handler) -> Unsubscribe {
        AdsSystem* ads = AdsSystem::Get();
        if (!ads) return [] {};
        const engine::EventId id = ads->OnAdFinished.Subscribe(std::move(handler));
        engine::Ref<AdsSystem> ref(ads);
        return [ref, id] {
            if (AdsSystem* a = ref.Get()) (void)a->OnAdFinished.Unsubscribe(id);
        };
    };
    ui.adViewCount = [] { return AdsSystem::Get() ? AdsSystem::Get()->AdViewCount() : 0; };
}

} // namespace Zantic::Zanlib

// AdsSystemShow.cpp: the video show, the life-cycle opportunities, rewarded videos, banners and
// the readiness poll.
#include "framework/ads/AdsSystem.h"

#include "engine/platform/Reachability.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/state/ConfigBase.h"
#include "framework/state/InfraState.h"
#include "framework/state/LevelMapManager.h"

#include <fmt/format.h>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------------------------------------
// The video show
// ---------------------------------------------------------------------------------------------

engine::Task<ShowResult> AdsSystem::ShowVideo(AdType type, std::string sourceEvent, float maxDelay, bool bypassSafeguards,
                                              bool dryRun) {
    // Apart from listener exceptions on the caller's side, the outcome is reported through the
    // result: a refusal, a lacking source and an exception thrown in here all end as Failed.
    ZAN_MAIN_THREAD_ONLY;
    // The system can be destroyed while the ad is on screen, so this weak handle is tested after
    // the await before a member is touched.
    engine::Ref<AdsSystem> self(this);
    std::shared_ptr<void> busy;
    try {
        // The gate is asked even with bypassSafeguards set, because it is the left operand; the
        // flag only overrides a refusal.
        if (!AllowedToShowAdNow(type, sourceEvent, dryRun) && !bypassSafeguards) co_return ShowResult::Failed;
        IAds* current = ads();
        if (!current) co_return ShowResult::Failed;
        std::shared_ptr<IAds> source = currAds_; // kept while the show runs, even across a switch
        // Only real full-screen videos take the busy token; dry runs and other types go without
        // it.
        if (!dryRun && (type == AdType::VideoInterstitial || type == AdType::VideoRewarded)) busy = AdsEnvironment::Busy();
        // Named, not temporaries in the co_await expression: g++ 12 may destroy such temporaries
        // twice.
        std::function<void()> beforeShow = [self] {
            // The source calls this back at a moment of its own choosing, so the system is looked
            // up again instead of using a captured this.
            if (AdsSystem* s = self.Get()) s->BeforeShowCallback();
        };
        engine::Task<ShowResult> showing = source->ShowVideo(type, std::nullopt, sourceEvent, maxDelay, beforeShow, dryRun);
        const ShowResult result = co_await showing;
        // Given back before OnAdFinished, so its listeners do not run while this show still holds
        // the token.
        busy.reset();
        // A dry run must leave counters and events alone. When the system is gone, the result is
        // still valid but no member may be used.
        if (dryRun || !self) co_return result;
        // Every result except Failed counts as a view here, while GameRewardedAsync grants a
        // reward only for Finished.
        if (result != ShowResult::Failed) {
            if (type == AdType::VideoInterstitial) ++interstitialViewsThisSession_;
            lastPlayedVideoType = type;
            if (InfraState* infra = InfraState::Instance) {
                infra->WinCountSinceLastAd.SetValue(0);
                levelsWithAdsShown.insert(infra->ActiveLevelNumFlat.Value()); // read after the ad
            }
            // Raised after the counters are updated, so listeners see the session state with this
            // ad included.
            OnAdFinished.Invoke();
        }
        DebugX::Log(fmt::format("{} ad ended with res {}", AdTypeName(type), ShowResultName(result)));
        co_return result;
    } catch (...) {
        // The token is released before reporting; control then falls through to the final Failed,
        // so the awaiting caller gets a result instead of the exception.
        busy.reset();
        ZanticAnalytics::Exception("AdsStstem.ShowVideo", std::current_exception());
    }
    co_return ShowResult::Failed;
}

engine::Task<ShowResult> AdsSystem::ShowVideoInterstitial(std::string sourceEvent, float maxDelay) {
    return ShowVideo(AdType::VideoInterstitial, std::move(sourceEvent), maxDelay, false, false);
}

engine::Task<ShowResult> AdsSystem::ShowVideoRewarded(std::string sourceEvent, float maxDelay) {
    return ShowVideo(AdType::VideoRewarded, std::move(sourceEvent), maxDelay, false, false);
}

engine::Task<bool> AdsSystem::ShowVideoDryRun(AdType type, std::string sourceEvent) {
    // BaseAds answers a dry run with Finished when an ad is ready and Failed otherwise, without
    // showing anything. The gate still applies, so true means both allowed and ready.
    engine::Task<ShowResult> dry = ShowVideo(type, std::move(sourceEvent), 0, false, true);
    const ShowResult r = co_await dry;
    co_return r != ShowResult::Failed;
}

engine::Task<bool> AdsSystem::ShowVideo(AdType type, std::string sourceEvent, bool bypassSafeguards) {
    // The three-argument overload answers with a plain bool; FacadeShow calls the five-argument
    // one, which does the work.
    return FacadeShow(type, std::move(sourceEvent), bypassSafeguards);
}

engine::Task<bool> AdsSystem::FacadeShow(AdType type, std::string sourceEvent, bool bypassSafeguards) {
    // A max delay of 0 means that an ad which is not ready is given up at once and no late show is
    // armed.
    engine::Task<ShowResult> shown = ShowVideo(type, std::move(sourceEvent), 0, bypassSafeguards, false);
    const ShowResult r = co_await shown;
    co_return r != ShowResult::Failed;
}

void AdsSystem::BeforeShowCallback() { OnVideoAdAboutToShow.Invoke(); }

// Only the exact text "video" maps to a type; any other text, differing case included, gives None.
AdType AdsSystem::GetAdType(const std::string& type) { return type == "video" ? AdType::VideoInterstitial : AdType::None; }

// ---------------------------------------------------------------------------------------------
// Interstitial opportunities
// ---------------------------------------------------------------------------------------------

// Fire and forget: the show reports its own failures.
void AdsSystem::Interstitial(const char* sourceEvent, float maxDelay) { (void)ShowVideoInterstitial(sourceEvent, maxDelay); }

void AdsSystem::App_Open() {
    if (ConfigKey(&ConfigBase::ads_show_video_on_app_open)) Interstitial("App_Open");
}

void AdsSystem::App_Resume() {
    if (!ConfigKey(&ConfigBase::ads_show_video_on_app_resume)) return;
    IAds* source = ads();
    // A full-screen ad can itself send the app to the background and back, so a resume during a
    // show must not request another one.
    if ((source && source->IsVideoPlaying()) || AdsEnvironment::IsEditor() || AdsEnvironment::IsBusy()) return;
    Interstitial("App_Resume");
}

void AdsSystem::Game_Ready() {
    // With a positive max delay, an interstitial that is not loaded yet may still appear when it
    // becomes ready within that time; see BaseAds::HandleDelayedShow.
    if (ConfigKey(&ConfigBase::ads_show_video_on_game_ready)) Interstitial("Game_Ready", conf->ads_show_video_on_game_ready_max_delay);
    if (ConfigKey(&ConfigBase::ads_show_banner_on_game_ready)) (void)ShowBanner("Game_Ready");
}

// The source's level facts: {level_num, level_name} of the level map, both absent without one.
void AdsSystem::SetLevelFacts() {
    IAds* source = ads();
    if (!source) return;
    IAds::Json facts = IAds::Json::object();
    if (LevelMapManager* map = LevelMapManager::Instance) {
        const LevelData d = map->GetLevelData();
        facts["level_num"] = d.LevelNumFlat;
        // A level without a name keeps the key with a JSON null, which differs from having no map,
        // where both keys are absent.
        facts["level_name"] = d.LevelName ? IAds::Json(*d.LevelName) : IAds::Json(nullptr);
    }
    source->SetExternalStats(std::move(facts));
}

void AdsSystem::Level_Load(int32_t level_num) {
    (void)level_num;
    // The facts go to the source before the interstitial is requested, so events of that show can
    // carry the new level.
    SetLevelFacts();
    if (ConfigKey(&ConfigBase::ads_show_video_on_level_load)) Interstitial("Level_Load");
}

void AdsSystem::Level_Ready(bool show_ads) {
    SetLevelFacts();
    // show_ads replaces only the config key; the gate inside ShowVideo still decides.
    if (show_ads || ConfigKey(&ConfigBase::ads_show_video_on_level_ready)) Interstitial("Level_Ready");
}

void AdsSystem::Level_Start() {
    if (ConfigKey(&ConfigBase::ads_show_video_on_level_start)) Interstitial("Level_Start");
}

void AdsSystem::Level_Lost(const Stats& stats) {
    (void)stats;
    if (ConfigKey(&ConfigBase::ads_show_video_on_level_lost)) Interstitial("Level_Lost");
}

// Lets a caller wait until the ad is over while dropping its result, so a failed show does not
// hold up the level change.
engine::Task<void> AdsSystem::AwaitInterstitial(std::string sourceEvent) {
    engine::Task<ShowResult> shown = ShowVideoInterstitial(std::move(sourceEvent), 0);
    (void)co_await shown;
}

engine::Task<void> AdsSystem::Level_Restart() {
    // With the key off, an already completed task is returned and the awaiting caller goes on at
    // once.
    if (!ConfigKey(&ConfigBase::ads_show_video_on_level_restart)) return engine::CompletedTask();
    return AwaitInterstitial("Level_Restart");
}

engine::Task<void> AdsSystem::Level_Next(bool show_ads) {
    if (!show_ads && !ConfigKey(&ConfigBase::ads_show_video_on_level_next)) return engine::CompletedTask();
    return AwaitInterstitial(LEVEL_NEXT);
}

// ---------------------------------------------------------------------------------------------
// Rewarded videos
// ---------------------------------------------------------------------------------------------

engine::Task<bool> AdsSystem::Game_Rewarded(const std::string& source) { return GameRewardedAsync(source); }

engine::Task<bool> AdsSystem::GameRewardedAsync(std::string source) {
    if (engine::Reachability::IsReachable()) {
        engine::Task<ShowResult> shown = ShowVideoRewarded(std::move(source), 0);
        const ShowResult r = co_await shown;
        // In the editor the real result is ignored: the reward is granted unless left shift is
        // held, so both outcomes can be reached.
        if (AdsEnvironment::IsEditor()) co_return !AdsEnvironment::LeftShiftHeld();
        co_return r == ShowResult::Finished;
    }
    // The answer false comes only after the alert's task has completed.
    engine::Task<void> alert = AdsEnvironment::Alert("No Internet", "Please connect to the internet to view a rewarded video");
    co_await alert;
    co_return false;
}

// ---------------------------------------------------------------------------------------------
// Banners
// ---------------------------------------------------------------------------------------------

bool AdsSystem::ShowBanner(const std::string& sourceEvent) {
    ZAN_MAIN_THREAD_ONLY;
    DebugX::Log("ShowBanner()");
    if (!initCalled_) return false;
    // The gate comes before the source, and OnBannerShown is raised only when the source accepts
    // the request.
    if (!AllowedToShowAdNow(AdType::Banner, sourceEvent, false)) return false;
    IAds* source = ads();
    if (!source || !source->ShowBanner(sourceEvent)) return false;
    OnBannerShown.Invoke();
    return true;
}

void AdsSystem::HideBanner(bool destory) {
    ZAN_MAIN_THREAD_ONLY;
    IAds* source = ads();
    if (!source) return;
    DebugX::Log("AdsSystem.HideBanner()");
    // The banner is destroyed rather than just hidden when the caller asks for it or when banners
    // are ruled out for the rest of the session.
    const bool destroy = destory || !AllowedToShowAdsForTheRestOfTheSession(AdType::Banner, "hide_banner", true);
    source->HideBanner(destroy);
    OnBannerHidden.Invoke();
}

bool AdsSystem::IsBannerShowing() const {
    const IAds* source = ads();
    return source && source->IsBannerShowing();
}

bool AdsSystem::ShowBannerFromAdapter(BaseAds& adapter, const std::string& sourceEvent) {
    IAds* source = ads();
    // Only the adapter being served through may raise the facade's banner; the request then passes
    // the same gate as a direct one.
    if (!source || !source->IsCurrentAdapter(&adapter)) return false; // not serving through it
    return ShowBanner(sourceEvent);
}

void AdsSystem::HideBannerFromAdapter(BaseAds& adapter) {
    IAds* source = ads();
    if (source && source->IsCurrentAdapter(&adapter)) HideBanner(false);
    else adapter.HideBanner(false); // an adapter the facade does not serve through hides its own
}

bool AdsSystem::AllowDelayedShow(BaseAds& adapter, const std::string& sourceEvent) {
    (void)adapter;
    // Asked again when a late ad arrives, since the permission given at request time may no longer
    // hold. The type is fixed because only interstitials are shown late.
    return AllowedToShowAdNow(AdType::VideoInterstitial, sourceEvent, false);
}

// ---------------------------------------------------------------------------------------------
// Readiness poll
// ---------------------------------------------------------------------------------------------

engine::Task<void> AdsSystem::StartRewardedAdReadyPolling() {
    // Read once at the start; turning the key on later does not start the poll, and turning it off
    // does not stop it.
    if (!ConfigKey(&ConfigBase::ads_show_rewarded)) co_return;
    engine::Ref<AdsSystem> self(this);
    for (;;) {
        // Looked up anew in each round, as the pointer must not be carried across the delay below.
        AdsSystem* s = self.Get();
        if (!s) co_return; // the system went: the poll ends with it
        const bool ready = s->IsRewardedAdReadyDontUse();
        if (ready != s->lastKnownRewardedAdReadyStatus_) {
            // Listeners run while the stored status still holds the previous value.
            s->OnRewardedAdReadyChanged.Invoke();
            s->lastKnownRewardedAdReadyStatus_ = ready;
        }
        co_await AsyncUtils::DelayRealtimeSec(0.5f);
    }
}

} // namespace Zantic::Zanlib

// AdsSystem.h: the one entry point of the game and the framework to advertising.
//
// It owns the ad source chosen for this user (an IAds: one network adapter or a chain), decides
// for every request whether an interstitial, rewarded or banner ad may show now and why not,
// keeps the counters the policy and its neighbours read, and raises the ad events the game, the
// store-review prompt and the screens listen to. As a game system registered with the life-cycle
// hub it turns the configured app and level steps into interstitial opportunities, serves the
// rewarded videos the game asks for through Game_Rewarded, and shows and hides banners.
//
// The permission test (AllowedToShowAdNow) runs in a fixed order; the first refusal decides and
// is reported as "ads.no_show" with its reason ("no_internet", "bad_app_store", "temp_disabled",
// "min_delay", "cooldown", "min_level", "level_shown", "min_wins", "rating_dialog_open",
// "user_like_rating_prompt", "user_rating_prompt", "disabled_no_connectivity", "user_inner_rate",
// "user_rated", "user_feedback"), or only logged on a dry run and for the switches that hold for
// the whole session. Rewarded videos and banners skip the interstitial-only steps; rewarded videos
// are never suspended.
//
// A cooldown is "N" seconds, or "A_B": max(A - level + 1, B) at the active flat level. A value
// that is not in either form counts as 10 seconds (with one warning), so no caller of the test is
// disrupted by a bad setting.
//
// The source: drawn once at the first start ("AdMob" for one user in five, else "MD_I"), narrowed
// by the per-country allow-lists and kept as a sticky experiment value; re-chosen when the remote
// configuration loads or the country changes, the replacement taking over only once it has an
// interstitial loaded (ads()).
//
// It is the game's IAdsFacade (AdsFacade::Current()) from its creation on, unless another facade
// was installed first. Without ads_enabled it stays inert for the run: no source, no
// registration, and every test refuses. Main thread: the engine's hooks, the hub's fan-out, the
// handlers and the continuations of the shows.
#pragma once

#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "framework/ads/AdsHooks.h"
#include "framework/ads/BaseAds.h"
#include "framework/ads/IAds.h"
#include "framework/ads/IAdsFacade.h"
#include "framework/base/IGameSystem.h"
#include "framework/base/Singleton.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

class ConfigBase;

class AdsSystem : public SingletonDontDestroy<AdsSystem>, public IGameSystem, public IAdsFacade, public BaseAds::IHost {
public:
    // The source event of the next-level opportunity.
    static constexpr const char* LEVEL_NEXT = "Level_Next";
    // The prefs key marking that the first-run draw of the source was made.
    static constexpr const char* kSourceDrawnKey = "ads_source_set2";

    // The live system, or null.
    static AdsSystem* Get() { return instance.Get(); }

    // ---- Events (OnVideoAdAboutToShow, just before a video goes on screen, is the facade's) ----
    engine::Event<> OnAdFinished;             // after every real show that did not fail
    engine::Event<> OnRewardedAdReadyChanged; // the readiness poll saw rewarded readiness change
    engine::Event<> OnBannerShown;            // ShowBanner showed it
    engine::Event<> OnBannerHidden;           // HideBanner ran

    // ---- Counters ----
    // Interstitials shown since the session started.
    int InterstitialViewsThisSession() const override { return interstitialViewsThisSession_; }
    void SetInterstitialViewsThisSession(int views) { interstitialViewsThisSession_ = views; }
    // Distinct flat levels in which an ad was shown in this run.
    int32_t AdViewCount() const { return static_cast<int32_t>(levelsWithAdsShown.size()); }

    // ---- Policy ----
    // The full permission test for a request from `sourceEvent` ("Level_Next", "App_Resume", ...).
    bool AllowedToShowAdNow(AdType type, const std::string& sourceEvent, bool dryRun);
    // The part of the test that holds for the rest of the session.
    bool AllowedToShowAdsForTheRestOfTheSession(AdType type, const std::string& sourceEvent, bool dryRun);
    // Reports a refusal ("ads.no_show"; a dry run only logs it).
    void Report_NoShow(AdType type, const std::string& sourceEvent, const std::string& reason, bool dryRun);
    // Seconds between the end of a video and the next interstitial.
    float GetCooldown() const;
    // A cooldown setting in seconds at the active level (see the header).
    static float GetCooldownFrom(const std::optional<std::string>& cd);
    // Raises the lower bound of the cooldown (it only grows in a run).
    void SetCooldownOverride(float cooldown);
    // Interstitials and banners are suspended (also while the cooldown is above 1000 seconds).
    bool IsTempDisabled() const override;
    // Suspends interstitials and banners: 0 until the next session, below 0 lifts, above 0 for that
    // many minutes of unscaled time.
    void TempDisableAds(int disable_minutes) override;
    // Initialises the current source once.
    void Init();
    // A session started: the session counter and the suspension reset.
    void InstanceOnOnSessionStarted();
    // The current source's readiness; false without one (says nothing about permission).
    bool IsRewardedAdReadyDontUse();
    bool IsInterstitialAdReadyDontUse();

    // ---- Shows ----
    // The one video show: the test (unless bypassed), the busy overlay for real videos, the
    // source's show, then the counters and OnAdFinished. Failures are reported and give Failed.
    engine::Task<ShowResult> ShowVideo(AdType type, std::string sourceEvent, float maxDelay, bool bypassSafeguards, bool dryRun);
    engine::Task<ShowResult> ShowVideoInterstitial(std::string sourceEvent, float maxDelay);
    engine::Task<ShowResult> ShowVideoRewarded(std::string sourceEvent, float maxDelay);
    // Whether an ad of `type` would show now (no overlay, no counter changes).
    engine::Task<bool> ShowVideoDryRun(AdType type, std::string sourceEvent) override;
    // The facade's show: true unless the result is Failed.
    engine::Task<bool> ShowVideo(AdType type, std::string sourceEvent, bool bypassSafeguards) override;
    // Raises OnVideoAdAboutToShow; the source calls it just before the ad goes on screen.
    void BeforeShowCallback();
    bool ShowBanner(const std::string& sourceEvent) override;
    void HideBanner(bool destory);
    // The facade's hide: HideBanner(false).
    void HideBanner() override { HideBanner(false); }
    bool IsBannerShowing() const override;
    // Raises OnRewardedAdReadyChanged when rewarded readiness changes (polled every half second
    // while the system lives); nothing starts it.
    engine::Task<void> StartRewardedAdReadyPolling();
    // "video": VideoInterstitial; anything else None.
    static AdType GetAdType(const std::string& type);

    // ---- The life cycle (IGameSystem) ----
    void App_Open() override;
    void App_Resume() override;
    void Game_Ready() override;
    void Level_Load(int32_t level_num) override;
    void Level_Ready(bool show_ads) override;
    void Level_Start() override;
    void Level_Lost(const Stats& stats) override;
    engine::Task<void> Level_Restart() override;
    engine::Task<void> Level_Next(bool show_ads) override;
    engine::Task<bool> Game_Rewarded(const std::string& source) override;

    // ---- Source choice ----
    // The source name for this user; writes a changed choice into the configuration.
    std::string GetAdSource();
    // The source built from the configuration's ads_source (the argument is not read).
    std::shared_ptr<IAds> InstantiateMetaAdSystem(const std::string& sysName);
    // The adapter of one network name ("AdMob"/"A", "ISAds"/"I"), reusing the process's instance.
    // Throws std::invalid_argument "Unknown AdSystem: " + name.
    static std::shared_ptr<BaseAds> InstantiateActualAdSystem(const std::string& sysName);
    // Re-evaluates the choice; `source` says what changed ("config", "country").
    void CheckNewAdSource(const std::string& source);
    // Builds the pending replacement and initialises it behind the personal-data gate.
    void ChangeAdSystem(const std::string& newSystem);
    // The serving source (null: none); completes a pending replacement whose interstitial is ready.
    IAds* ads();
    // The serving source as it stands (a read completes no replacement).
    const IAds* ads() const { return currAds_.get(); }
    const std::string& CurrentAdSourceName() const { return currAdSource_; }
    const std::string& PendingAdSourceName() const { return newAdSource_; }
    // A uniform draw in [0, 1] for the first-run draw, and an index below n for the allow-list
    // pick (tests replace them).
    static inline std::function<float()> DrawUniform;
    static inline std::function<int(int)> DrawIndex;

    // ---- Reads ----
    bool InitCalled() const { return initCalled_; }
    const std::set<int32_t>& LevelsWithAdsShown() const { return levelsWithAdsShown; }
    std::optional<AdType> LastPlayedVideoType() const { return lastPlayedVideoType; }
    float InterstitialAdsDisabledTime() const { return interstitialAdsDisabledTime; }

    // ---- BaseAds::IHost ----
    bool ShowBannerFromAdapter(BaseAds& adapter, const std::string& sourceEvent) override;
    void HideBannerFromAdapter(BaseAds& adapter) override;
    bool AllowDelayedShow(BaseAds& adapter, const std::string& sourceEvent) override;

protected:
    void SingletonAwake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void Interstitial(const char* sourceEvent, float maxDelay = 0);
    void SetLevelFacts();
    engine::Task<void> AwaitInterstitial(std::string sourceEvent);
    engine::Task<bool> GameRewardedAsync(std::string source);
    engine::Task<bool> FacadeShow(AdType type, std::string sourceEvent, bool bypassSafeguards);
    bool ConfigKey(bool ConfigBase::*key) const;

    std::vector<AdsHooks::Unsubscribe> subscriptions_; // ended with the system
    int interstitialViewsThisSession_ = 0;             // see InterstitialViewsThisSession
    bool registered_ = false;                          // registered with the hub
    bool initCalled_ = false;                          // Init has run
    bool lastKnownRewardedAdReadyStatus_ = false;      // the readiness poll's last reading
    std::string currAdSource_, newAdSource_;           // names of the current and pending source
    std::shared_ptr<IAds> currAds_, newAds_;           // the current and pending source
    ConfigBase* conf = nullptr;                        // the configuration, taken at creation
    std::set<int32_t> levelsWithAdsShown;              // flat levels that showed an ad in this run
    float interstitialAdsDisabledTime = 0;             // suspension end, unscaled seconds; 0: none
    std::optional<AdType> lastPlayedVideoType;         // type of the last video shown
    std::optional<float> cooldownOverride;             // lower bound of the cooldown
};

} // namespace Zantic::Zanlib

// BaseAds.h: what every network adapter shares.
//
// One State record per ad type; the awaitable video show with its overlap check and its delayed
// path; the banner show and hide; readiness; the start-up watchdog; the payload of every ad event;
// and the reporting steps (Base_*) the adapters call from their SDK callbacks, on the main thread.
// An adapter (ISAds, AdMobAds) supplies only the network steps (Abs_*).
//
// The show: an overlapping request fails with "ads.overlapping"; a dry run answers Finished or
// Failed by readiness and does nothing else; a ready ad sends "ads.request_show", runs the
// before-show callback, hands the show to the network and waits for its end (or returns at once
// when the network ended it inside the call); an ad that is not ready sends "ads.not_ready" (or,
// with a max delay, arms the delayed show and sends "ads.not_ready_attempting_delay") and fails.
//
// Sound forms kept here:
//   - the state (ad_num, is_showing) is updated before a waiting show resumes, so code that runs
//     on in the same call sees the show as ended;
//   - a show the network never answers ends Failed ("ads.error") when no opening came within
//     ShowWatchdogSeconds().open or no close within ShowWatchdogSeconds().close, and the adapter
//     loads that type afresh;
//   - the delayed show is disarmed once it fired or expired, and the facade's policy is asked
//     again before it fires;
//   - a banner that loads in an adapter the facade does not serve through is hidden by the
//     adapter itself;
//   - ad-unit ids reach logs and events only masked (MaskedId): they are settings kept out of the
//     repository.
//
// Adapters are shared objects that live for the process (their classes keep one Instance).
#pragma once

#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "framework/ads/IAds.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

class BaseAds : public IAds, public std::enable_shared_from_this<BaseAds> {
public:
    // One ad type's record.
    struct State {
        int32_t ad_num = 0;                 // shows of this type that ended without Failed
        bool is_showing = false;            // a show is on screen or under way
        std::optional<float> start_time;    // ad-clock start of the current show or delayed attempt
        float end_time = kLowestTime;       // ad-clock end of the last show
        std::string sourceEvent;            // source event of the last request
        bool is_ready = false;              // the network reported an ad loaded
        float maxDelayToShowWhenReady = 0;  // max delay of the armed delayed show; 0: disarmed
        ShowResult completionState = ShowResult::Failed; // result of the last show
        std::optional<engine::TaskCompletionSource<ShowResult>> completionTask; // the waiting show
        AdPlacement placement = AdPlacement::None; // placement of the last request or load
        std::string placement_id;           // the network's ad-unit or instance id last loaded
        bool init_state_known = false;      // the network answered at least once for this type
        uint64_t showSerial = 0;            // counts shows handed to the network (the show watchdog)
        bool opened = false;                // the current show reported its opening
    };
    // A reward earned.
    struct Reward {
        std::string Type;  // the reward's name
        double Amount = 0; // and amount
    };
    // What an adapter asks of the facade serving it (AdsSystem).
    class IHost {
    public:
        virtual ~IHost() = default;
        // Shows the loaded banner through the facade; true when it shows.
        virtual bool ShowBannerFromAdapter(BaseAds& adapter, const std::string& sourceEvent) = 0;
        // Hides a freshly loaded banner that was not asked for (or not allowed).
        virtual void HideBannerFromAdapter(BaseAds& adapter) = 0;
        // The policy's answer for a delayed interstitial about to fire (refusals are reported).
        virtual bool AllowDelayedShow(BaseAds& adapter, const std::string& sourceEvent) = 0;
    };
    // The watchdog's limits, real seconds.
    struct WatchdogSeconds {
        float open = 15;   // from handing the show to the network to its opening
        float close = 300; // from handing it over to its close
    };

    static constexpr float kLowestTime = -3.40282347e38f;

    // `name` is the adapter's own name ("AdMob", "ISAds"); the test flag is kept, never used here.
    BaseAds(std::string name, bool testMode);
    ~BaseAds() override;

    // ---- IAds ----
    float LastVideoEndTime() const override;
    bool IsVideoPlaying() const override;
    bool IsBannerShowing() const override;
    bool IsRewardedAdReadyDontUse() override;
    bool IsInterstitialAdReadyDontUse() override;
    void Init() override;
    engine::Task<ShowResult> ShowVideo(AdType type, std::optional<AdPlacement> placement, std::string sourceEvent,
                                       float maxDelay, std::function<void()> callbackBeforeShow, bool dryRun) override;
    bool ShowBanner(const std::string& sourceEvent) override;
    void HideBanner(bool destroy) override;
    Json GetEventData(AdType type, AdPlacement placement, const std::optional<std::string>& sourceEvent,
                      const Json& extra) override;
    bool IsCurrentAdapter(const BaseAds* adapter) const override { return adapter == this; }

    // ---- Adapter steps ----
    // Whether the SDK itself shows a video; none when it cannot tell (no network here can).
    virtual std::optional<bool> IsActuallyShowingVideo() const { return std::nullopt; }
    // Whether the network has an ad of `type` loaded for `placement`.
    virtual bool Abs_IsReadyInAdSystem(AdType type, AdPlacement placement) = 0;

    // ---- Placements and state ----
    // Makes `placement` the default and adds it to the required ones.
    void RequireInterstitialPlacement(AdPlacement placement);
    AdPlacement lastRequiredAdPlacement = AdPlacement::None; // default placement of readiness and shows
    // Every placement required, in the order first required.
    const std::vector<AdPlacement>& RequiredInterstitialPlacements() const { return requiredInterstitialPlacements_; }
    // The type's placement when set, else the last required one.
    AdPlacement GetPlacement(AdType type) const;
    // The type's placement as stored.
    AdPlacement GetLastPlacement(AdType type) const;
    bool Base_IsReadyByState(AdType type) const;
    bool IsInterstitialInitStateKnown() const;
    bool IsRewardedInitStateKnown() const;
    // The type's record (every type has one from construction).
    State& StateOf(AdType type);
    const State& StateOf(AdType type) const;
    // Whether Init has run.
    bool IsInitialized() const { return initialized_; }

    std::string adsystem;         // reported as adsystem: own name, or the chain's source name
    std::string serving_adsystem; // own name
    bool testMode;                // constructor flag
    AdType lastType = AdType::None; // last video handed to the network or armed for a delayed show
    bool bannerShowRequested = false; // a banner show was asked for (never cleared)
    bool rewardAchieved = false;      // the current rewarded video granted its reward

    // ---- Shared ----
    // The ad clock: seconds since the app started.
    static float GetTime();
    // An id as logs and events may carry it: "", "0" and "single" as they are, else "id-" and a
    // hash of eight hex digits.
    static std::string MaskedId(const std::string& id);
    // The facade serving the adapters (null: none; banners then stay hidden, delayed shows pass).
    static void SetHost(IHost* host);
    static IHost* Host();
    static WatchdogSeconds& ShowWatchdogSeconds();

protected:
    // ---- Network steps ----
    virtual void Abs_DoInit() = 0;
    // A placement was required; networks that load placements on show do nothing.
    virtual void Abs_InterstitialPlacementRequired() {}
    virtual void Abs_DoShowBanner() = 0;
    virtual void Abs_DoHideBanner(bool destroy) = 0;
    virtual void Abs_DoShowVideo(AdType type, AdPlacement placement) = 0;
    // The network's own data of "ads.not_ready" and of every ad event; none unless it has some.
    virtual Json Abs_GetNotReadyEventData(AdType type) {
        (void)type;
        return nullptr;
    }
    virtual Json Abs_GetAdSystemCommonEventData() { return nullptr; }
    // The watchdog gave up on a show of `type`: the ad object's state is unknown, so load afresh.
    virtual void OnShowAbandoned(AdType type) { (void)type; }

    // ---- Reporting steps (SDK callbacks, main thread) ----
    void Base_AdLoading(AdType type, const std::string& placement_id);
    void MarkPlacementId(AdType type, AdPlacement placement, const std::string& placement_id);
    void Base_AdReady(AdType type);
    void Base_AdLoadFailedError(AdType type, const std::string& message);
    void Base_AdStart(AdType type);
    void Base_AdFinishedAndClosed(AdType type, ShowResult result);
    void Base_UserEarnedReward(const Reward& reward);
    void Base_AdClick(AdType type);
    void Base_AdLeavingApp(AdType type);
    void Base_AdBannerFullscreenShow(AdType type);
    void Base_AdBannerFullscreenClose(AdType type);
    void Base_AdAbort(AdType type);

    // Seconds since the show began; none without a start.
    std::optional<float> GetPlayTime(const State& state) const;
    // Ends a show: state first, then the waiting show resumes with `result`.
    void HandleAdCleanup(State& state, ShowResult result);
    // A freshly loaded interstitial may fire the armed delayed show.
    void HandleDelayedShow(AdType type, State& state);
    // Hands the show to the network and starts its watchdog.
    void StartNetworkShow(AdType type, AdPlacement placement);

private:
    static engine::Task<void> CheckNetworkResponse(std::weak_ptr<BaseAds> self, float seconds);
    static engine::Task<void> WatchShow(std::weak_ptr<BaseAds> self, AdType type, uint64_t serial);
    Json NotReadyData(AdType type, AdPlacement placement, const std::string& sourceEvent);

    std::map<AdType, State> states_;                        // one per type
    std::vector<AdPlacement> requiredInterstitialPlacements_; // first-required order
    bool initialized_ = false;                              // Init ran
};

// The one adapter of a network class in the process, made by its Create over its SDK.
template <typename Adapter> class AdapterInstance {
public:
    // The one adapter of the process (made by Create), or null.
    static inline std::shared_ptr<Adapter> Instance;
    // Forgets Instance (tests).
    static void ResetForTests() { Instance.reset(); }

protected:
    // Makes the adapter over `sdk` and makes it Instance.
    template <typename Sdk> static std::shared_ptr<Adapter> MakeInstance(bool testMode, Sdk& sdk) {
        Instance = std::make_shared<Adapter>(testMode, sdk);
        return Instance;
    }
};

} // namespace Zantic::Zanlib

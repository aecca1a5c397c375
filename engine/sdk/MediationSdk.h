// MediationSdk.h: the ad-mediation SDK, as the mediation adapter uses it, and its stand-in.
//
// The SDK serves interstitials, rewarded videos and banners, in its normal mode (one mediated
// interstitial, rewarded videos that load by themselves, placements named on show) or in its
// demand-only mode (every ad addressed by an instance id). It answers through the callbacks the
// adapter installs; any of them may be left empty.
//
// SimMediationSdk runs it on a SimAdNetwork: loads and shows follow the network's scripts (keyed
// by kind, and by instance id in demand-only mode), rewarded videos load themselves after
// initialisation and after every close, and a banner shows itself as soon as it has loaded, as the
// real SDK does. Every call is recorded in the network's call log.
#pragma once

#include "engine/sdk/SimAdNetwork.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

// Where and how large the SDK draws its banner.
enum class MediationBannerSize { Smart };
enum class BannerPosition { Bottom, Top };

// The revenue record of one shown ad, as the SDK reports it.
struct MediationImpression {
    std::string auctionId;     // the auction that served it
    std::string adUnit;        // the format: "interstitial", "rewarded_video", "banner"
    std::string country;       // the user's country as the network saw it
    std::string ab;            // the SDK's own test group
    std::string segmentName;   // the SDK's user segment
    std::string placement;     // the placement name shown
    std::string adNetwork;     // the network that served the ad
    std::string instanceName;  // the network instance
    std::string instanceId;    // and its id
    double revenue = 0;        // value in the currency unit
    std::string precision;     // how the value is known
    double lifetimeRevenue = 0; // the user's total so far
    std::string encryptedCPM;  // the network's encrypted price
};

// The SDK's callbacks, by group. The adapter installs the groups it uses.
struct MediationCallbacks {
    // Normal-mode interstitial.
    std::function<void()> interstitialReady;
    std::function<void(const std::string& error)> interstitialLoadFailed;
    std::function<void()> interstitialShowSucceeded;
    std::function<void(const std::string& error)> interstitialShowFailed;
    std::function<void()> interstitialClicked;
    std::function<void()> interstitialClosed;
    // Demand-only interstitial (each with the instance id).
    std::function<void(const std::string& id)> demandOnlyInterstitialReady;
    std::function<void(const std::string& id, const std::string& error)> demandOnlyInterstitialLoadFailed;
    std::function<void(const std::string& id, const std::string& error)> demandOnlyInterstitialShowFailed;
    std::function<void(const std::string& id)> demandOnlyInterstitialClicked;
    std::function<void(const std::string& id)> demandOnlyInterstitialOpened;
    std::function<void(const std::string& id)> demandOnlyInterstitialClosed;
    // Rewarded video.
    std::function<void()> rewardedOpened;
    std::function<void()> rewardedClosed;
    std::function<void(const std::string& rewardName, int amount)> rewardedRewarded;
    std::function<void()> rewardedClicked;
    std::function<void(bool available)> rewardedAvailabilityChanged;
    std::function<void(const std::string& error)> rewardedShowFailed;
    std::function<void(const std::string& id)> rewardedDemandOnlyLoaded;
    // Banner.
    std::function<void()> bannerLoaded;
    std::function<void(const std::string& error)> bannerLoadFailed;
    std::function<void()> bannerClicked;
    std::function<void()> bannerScreenPresented;
    std::function<void()> bannerScreenDismissed;
    std::function<void()> bannerLeftApplication;
    // Revenue of any shown ad.
    std::function<void(const MediationImpression&)> impression;
};

// The SDK's operations the adapter calls.
class IMediationSdk {
public:
    virtual ~IMediationSdk() = default;

    // ---- Set-up ----
    virtual void SetConsent(bool consent) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void Init(const std::string& appKey) = 0;
    virtual void InitDemandOnly(const std::string& appKey, const std::vector<std::string>& adFormats) = 0;
    virtual void OnApplicationPause(bool paused) = 0;
    // Replaces every callback.
    virtual void SetCallbacks(MediationCallbacks callbacks) = 0;

    // ---- Interstitials ----
    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() = 0;
    virtual void ShowInterstitial(const std::optional<std::string>& placementName) = 0;
    virtual void LoadDemandOnlyInterstitial(const std::string& instanceId) = 0;
    virtual bool IsDemandOnlyInterstitialReady(const std::string& instanceId) = 0;
    virtual void ShowDemandOnlyInterstitial(const std::string& instanceId) = 0;

    // ---- Rewarded videos ----
    virtual bool IsRewardedVideoAvailable() = 0;
    virtual void ShowRewardedVideo(const std::optional<std::string>& placementName) = 0;
    virtual bool IsDemandOnlyRewardedVideoAvailable(const std::string& instanceId) = 0;
    virtual void ShowDemandOnlyRewardedVideo(const std::string& instanceId) = 0;

    // ---- Banner ----
    virtual void LoadBanner(MediationBannerSize size, BannerPosition position) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
};

// The stand-in. Main thread for the calls; callbacks come by the network's delivery mode.
class SimMediationSdk final : public IMediationSdk {
public:
    // The process's stand-in.
    static SimMediationSdk& Shared();

    void SetConsent(bool consent) override;
    void SetUserId(const std::string& userId) override;
    void Init(const std::string& appKey) override;
    void InitDemandOnly(const std::string& appKey, const std::vector<std::string>& adFormats) override;
    void OnApplicationPause(bool paused) override;
    void SetCallbacks(MediationCallbacks callbacks) override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() override;
    void ShowInterstitial(const std::optional<std::string>& placementName) override;
    void LoadDemandOnlyInterstitial(const std::string& instanceId) override;
    bool IsDemandOnlyInterstitialReady(const std::string& instanceId) override;
    void ShowDemandOnlyInterstitial(const std::string& instanceId) override;
    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo(const std::optional<std::string>& placementName) override;
    bool IsDemandOnlyRewardedVideoAvailable(const std::string& instanceId) override;
    void ShowDemandOnlyRewardedVideo(const std::string& instanceId) override;
    void LoadBanner(MediationBannerSize size, BannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;

    // ---- Test side ----
    // The scripted network (scripts, delivery, call log).
    SimAdNetwork& Network() { return network_; }
    // Hands an impression record to the installed callback (by the delivery mode).
    void DeliverImpression(const MediationImpression& impression);
    // Whether the SDK's banner is on screen.
    bool BannerVisible() const { return bannerVisible_; }
    // Forgets callbacks, state, scripts and the log.
    void Reset();

private:
    SimMediationSdk();
    void LoadRewarded();
    void ShowAd(SimAdKind kind, const std::string& key, bool demandOnly);
    std::string ImpressionUnit(SimAdKind kind) const;

    SimAdNetwork network_;                  // scripts and the call log
    MediationCallbacks cb_;                 // installed callbacks
    bool initialized_ = false;              // Init or InitDemandOnly ran
    bool demandOnly_ = false;               // initialised in demand-only mode
    bool interstitialReady_ = false;        // a normal interstitial is loaded
    bool rewardedAvailable_ = false;        // a rewarded video is loaded
    std::set<std::string> readyInstances_;  // demand-only interstitials loaded, by id
    bool bannerLoaded_ = false;             // a banner is loaded
    bool bannerVisible_ = false;            // and on screen
    uint64_t bannerGeneration_ = 0;         // a destroyed banner's late load is dropped
};

} // namespace engine

// ISAds.h: the network adapter over the ad-mediation SDK (engine/sdk/MediationSdk.h).
//
// Normal mode: one mediated interstitial (reloaded after every close), rewarded videos that the
// SDK loads by itself, placements named on show. Demand-only mode (InfraState.ISDemandOnly): every
// ad addressed by an instance id. The app key is the base key, or key B or C when the frozen key
// experiment says so (UpdateFromConfigToState copies it into the state from its start date on).
// Its name, reported as serving_adsystem, is "ISAds".
//
// Sound forms kept here: a revoked consent is told to the SDK (not only a granted one); a failed
// interstitial load or show is retried a few times (ads_admob_fail_max_retries, each after
// ads_admob_fail_sleep_sec), where the SDK would otherwise serve no interstitial for the run; the
// SDK's callbacks are handed to the main thread whatever thread they come on. App keys are never
// logged. Main thread.
#pragma once

#include "engine/sdk/MediationSdk.h"
#include "framework/ads/BaseAds.h"

#include <memory>
#include <optional>
#include <string>

namespace Zantic::Zanlib {

class ISAds final : public BaseAds, public AdapterInstance<ISAds> {
public:
    // The adapter's name.
    static constexpr const char* kName = "ISAds";
    // The text of a rewarded availability event that says no video is loaded.
    static constexpr const char* kRewardedUnavailable = "onRewardedVideoAvailabilityChangedEvent: ready=false";

    // Makes the adapter over `sdk` and makes it Instance.
    static std::shared_ptr<ISAds> Create(bool testMode, engine::IMediationSdk& sdk = engine::SimMediationSdk::Shared()) {
        return MakeInstance(testMode, sdk);
    }

    ISAds(bool testMode, engine::IMediationSdk& sdk);

    // The id of a request by the table of ids (none: the table has none; the empty setting is none).
    std::optional<std::string> GetAdunitID(AdType type, AdPlacement placement) const;
    // The app key of this install (base, B or C).
    std::string GetAppKey();
    // From the start date on, freezes the key experiment's settings into the state.
    void UpdateFromConfigToState();
    // Loading.
    void PrepInterstitial();
    void PrepRewarded();
    void PrepBanner();

    // ---- BaseAds ----
    bool Abs_IsReadyInAdSystem(AdType type, AdPlacement placement) override;
    void OnPauseChanged(bool pauseStatus) override;

    // ---- Reads ----
    bool bannerReady = false;    // a banner is loaded
    bool bannerShowing = false;  // the SDK shows the banner
    // Interstitial reloads tried after failures in this run.
    int32_t InterstitialRetries() const { return errorCounts_; }
    // Whether the adapter runs in demand-only mode.
    static bool DemandOnly();

protected:
    void Abs_DoInit() override;
    void Abs_DoShowBanner() override;
    void Abs_DoHideBanner(bool destroy) override;
    void Abs_DoShowVideo(AdType type, AdPlacement placement) override;
    // An abandoned interstitial is loaded again (rewarded videos load by themselves).
    void OnShowAbandoned(AdType type) override {
        if (type == AdType::VideoInterstitial) PrepInterstitial();
    }

private:
    engine::MediationCallbacks MakeCallbacks();
    void OnImpression(const engine::MediationImpression& impression);
    void OnRewardedAvailability(bool ready);
    static engine::Task<void> HideBannerLoop(std::weak_ptr<ISAds> self);
    static engine::Task<void> RetryInterstitial(std::weak_ptr<ISAds> self);

    engine::IMediationSdk& sdk_; // the SDK
    int32_t errorCounts_ = 0;    // interstitial reloads after failures in this run
};

} // namespace Zantic::Zanlib

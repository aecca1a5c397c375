// AdMobAds.h: the network adapter over the mobile-ads SDK (engine/sdk/MobileAdsSdk.h).
//
// One interstitial object per placement, one rewarded object and one banner view, each made
// for its ad-unit id and reloaded after it closed. A failed load is retried after
// ads_admob_fail_sleep_sec while the run's retry budget (ads_admob_fail_max_retries, shared by
// all types and spent for good) lasts. Paid events become "ads.view_data" with the revenue and the
// serving network. Events of an object the adapter no longer holds are logged and ignored. Its
// name, reported as serving_adsystem, is "AdMob".
//
// The SDK may raise its events on a thread of its own; every event is handed to the main thread.
// Main thread.
#pragma once

#include "engine/sdk/MobileAdsSdk.h"
#include "framework/ads/BaseAds.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Zantic::Zanlib {

class AdMobAds final : public BaseAds, public AdapterInstance<AdMobAds> {
public:
    static constexpr const char* kName = "AdMob";

    // Makes the adapter over `sdk` and makes it Instance.
    static std::shared_ptr<AdMobAds> Create(bool testMode, engine::IMobileAdsSdk& sdk = engine::SimMobileAdsSdk::Shared()) {
        return MakeInstance(testMode, sdk);
    }

    AdMobAds(bool testMode, engine::IMobileAdsSdk& sdk);

    // The ad-unit id of a request; empty (with the warning "missing_adunit") when there is none.
    std::string GetAdunitID(AdType type, AdPlacement placement);
    // The build's test devices (the setting admob_test_device_ids, ids joined by "|") to the SDK.
    void ApplyTestDevice();
    // The SDK's ad audio muted exactly when the app's audio is off.
    void CheckMuteState();
    // The SDK's initialisation answer: logs the mediated adapters, then loads the Regular placement.
    void InitComplete(const std::vector<engine::MobileAdapterStatus>& status);
    void PrepInterstitial(AdPlacement placement);
    void PrepRewarded(AdPlacement placement);
    void PrepBanner(AdPlacement placement);
    // A request; "npa" = "1" when consent was revoked.
    engine::MobileAdRequest GetAdRequest() const;
    // The type of an ad object.
    static AdType GetAdType(const engine::MobileAdRef& sender);
    // The network label of a mediation adapter class name.
    static std::string ClassNameToNetwork(const std::string& className);

    // ---- BaseAds ----
    bool Abs_IsReadyInAdSystem(AdType type, AdPlacement placement) override;

    // ---- Reads ----
    int32_t errorCounts = 0;     // load retries made in this run, all types together
    const engine::MobileAdRef& rewardedAd() const { return rewardedAd_; }
    const engine::MobileAdRef& bannerView() const { return bannerView_; }
    engine::MobileAdRef InterstitialFor(AdPlacement placement) const;

protected:
    void Abs_DoInit() override;
    void Abs_DoShowBanner() override;
    void Abs_DoHideBanner(bool destroy) override;
    void Abs_DoShowVideo(AdType type, AdPlacement placement) override;
    void OnShowAbandoned(AdType type) override;

private:
    engine::MobileAdEvents MakeEvents(bool rewarded);
    // Reloads the ad that ended; ignores old objects.
    void AdMobCleanup(const engine::MobileAdRef& sender, bool fromError);
    static engine::Task<void> RetryAdLoadAfterError(std::weak_ptr<AdMobAds> self, AdType type);
    void OnPaid(const engine::MobileAdRef& sender, const engine::MobileAdValue& value);

    engine::IMobileAdsSdk& sdk_;                              // the SDK
    std::map<AdPlacement, engine::MobileAdRef> interstitialAds_; // one per placement
    engine::MobileAdRef rewardedAd_;                         // the current rewarded ad
    engine::MobileAdRef bannerView_;                         // the current banner view
};

} // namespace Zantic::Zanlib

// MetaAds.h: a chain of network adapters behind one ad source.
//
// Built from a source name with a chain prefix (AdsSystem's source choice): "RR_", "BF_", "AL_" or
// "MD_", one letter per network ("A" mobile ads, "I" mediation), optionally "_B". The mode decides
// who serves:
//   RoundRobin  the networks take turns, show by show (a network with nothing loaded is passed over)
//   BackFill    the head is asked first every time; the others fill in
//   Alt         tried in turn until one shows; that one then serves alone for the rest of the run
//   Mediation   only the head serves; the others load in their sub placements
// Each adapter serves interstitials in its own placement (BF_Head, Backfill, AL_Head, Alt,
// MediationRoot(_B), MediationSub(_B), RoundRobin), and its events name the chain as `adsystem`.
// A dry run never rotates. A network named twice is one shared adapter. Main thread.
#pragma once

#include "framework/ads/BaseAds.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

class MetaAds final : public IAds {
public:
    // Throws std::invalid_argument "Unknown AdSystem: X" for a letter outside "A" and "I". The test
    // flag is not used.
    MetaAds(bool testMode, std::string ads_source, AdsMode mode);

    // Advances to the next adapter and hands it the level facts.
    void Rotate();
    // Advances until an adapter has an ad of `type` loaded, at most once round.
    void RotateIfNotReady(AdType type);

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
    void SetExternalStats(Json stats) override;
    Json GetEventData(AdType type, AdPlacement placement, const std::optional<std::string>& sourceEvent,
                      const Json& extra) override;
    void OnPauseChanged(bool pauseStatus) override;
    bool IsCurrentAdapter(const BaseAds* adapter) const override { return currAds().get() == adapter; }

    // ---- Reads ----
    AdsMode Mode() const { return mode_; }
    const std::vector<std::shared_ptr<BaseAds>>& Adapters() const { return ads_all; }
    size_t CurrentIndex() const { return currIdx; }
    // The adapter serving now.
    const std::shared_ptr<BaseAds>& currAds() const { return ads_all[currIdx]; }
    // An adapter's placement in this chain (None when it is not in it).
    AdPlacement PlacementOf(const BaseAds* adapter) const;

private:
    std::vector<std::shared_ptr<BaseAds>> ads_all;    // in the order of the letters
    size_t currIdx = 0;                               // the adapter serving now
    AdsMode mode_;                                    // how the chain serves
    std::map<const BaseAds*, AdPlacement> placements; // each adapter's placement here
};

} // namespace Zantic::Zanlib

// IAds.h: an ad source: one network adapter (BaseAds.h) or a chain of them (MetaAds.h).
//
// The facade (AdsSystem) serves every request through the one source chosen for this user.
// Readiness ("...DontUse") says only that an ad is loaded, nothing about whether the policy
// allows it. Times are on the ad clock (BaseAds::GetTime). Main thread.
#pragma once

#include "engine/async/Task.h"
#include "framework/ads/AdEnums.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace Zantic::Zanlib {

class BaseAds;

class IAds {
public:
    // Event data and level facts: JSON objects whose keys keep their order.
    using Json = nlohmann::ordered_json;

    virtual ~IAds() = default;

    // When the last interstitial or rewarded video ended (ad clock, seconds).
    virtual float LastVideoEndTime() const = 0;
    // A video is on screen or under way.
    virtual bool IsVideoPlaying() const = 0;
    // The banner is on screen.
    virtual bool IsBannerShowing() const = 0;
    // A rewarded video is loaded.
    virtual bool IsRewardedAdReadyDontUse() = 0;
    // An interstitial is loaded.
    virtual bool IsInterstitialAdReadyDontUse() = 0;
    // Initialises the network(s) and starts loading.
    virtual void Init() = 0;
    // Shows a video (or, on a dry run, only says whether one would show). `placement` none: the
    // source's own; `maxDelay` lets an interstitial that is not loaded yet show when it loads within
    // that many seconds; `callbackBeforeShow` runs just before the ad goes on screen.
    virtual engine::Task<ShowResult> ShowVideo(AdType type, std::optional<AdPlacement> placement, std::string sourceEvent,
                                               float maxDelay, std::function<void()> callbackBeforeShow, bool dryRun) = 0;
    // Shows the banner; true when it shows or already shows, false when none is loaded.
    virtual bool ShowBanner(const std::string& sourceEvent) = 0;
    // Hides the banner (destroys it when `destroy`, where the network supports that).
    virtual void HideBanner(bool destroy) = 0;
    // Level facts merged into every ad event (kept here for every source; a chain also hands them on).
    virtual const Json& ExternalStats() const { return externalStats_; }
    virtual void SetExternalStats(Json stats) { externalStats_ = std::move(stats); }
    // The data of an ad event: level facts, `extra`, the network's own data, then the payload.
    virtual Json GetEventData(AdType type, AdPlacement placement, const std::optional<std::string>& sourceEvent,
                              const Json& extra) = 0;
    // The app paused or resumed; nothing unless the source has something to do.
    virtual void OnPauseChanged(bool pauseStatus) { (void)pauseStatus; }

    // ---- Beyond the interface's slots ----
    // Whether `adapter` is the adapter this source would serve a banner or video through now.
    virtual bool IsCurrentAdapter(const BaseAds* adapter) const = 0;

protected:
    Json externalStats_; // the level facts last set (null: none)
};

} // namespace Zantic::Zanlib

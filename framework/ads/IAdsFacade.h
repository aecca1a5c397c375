// IAdsFacade.h: what the game flow asks of the ad facade beyond the life-cycle hub.
//
// Interstitial opportunities and rewarded videos go through GameCentral (Level_Next,
// Game_Rewarded), where the ad system is a registered game system. The few direct questions
// and orders (may a video show now, pause interstitials, hide the banner, the notice before a
// video) go through this interface, so the game never names the ad system's class.
//
// Until an ad system installs itself, `AdsFacade::Current()` is `NoAdSource`: it refuses every
// show, counts no views, pauses nothing and logs each order it cannot follow. Main thread.
#pragma once

#include "framework/ads/AdType.h"

#include "engine/async/Task.h"
#include "engine/core/Event.h"

#include <string>

namespace Zantic::Zanlib {

class IAdsFacade {
public:
    virtual ~IAdsFacade() = default;

    // Whether a video of `type` could show now for `sourceEvent`; nothing is shown.
    virtual engine::Task<bool> ShowVideoDryRun(AdType type, std::string sourceEvent) = 0;
    // Shows a video; `bypassSafeguards` skips the policy (the admin console). True when shown.
    virtual engine::Task<bool> ShowVideo(AdType type, std::string sourceEvent, bool bypassSafeguards) = 0;
    // Pauses interstitials: minutes > 0 for that long, 0 for the rest of the run, < 0 not at all.
    virtual void TempDisableAds(int minutes) = 0;
    // Interstitials are paused now.
    virtual bool IsTempDisabled() const = 0;
    // Interstitials shown in this session.
    virtual int InterstitialViewsThisSession() const = 0;
    // Hides the banner if one shows.
    virtual void HideBanner() = 0;
    // Whether a banner shows now (the admin console hides it while open).
    virtual bool IsBannerShowing() const { return false; }
    // Shows the banner for `source`, as the banner policy allows; true when it shows.
    virtual bool ShowBanner(const std::string& source) {
        (void)source;
        return false;
    }

    // Raised just before a video ad shows (the game stops its sounds).
    engine::Event<> OnVideoAdAboutToShow;
};

// No ad network: refuses every show and logs the orders.
class NoAdSource : public IAdsFacade {
public:
    engine::Task<bool> ShowVideoDryRun(AdType type, std::string sourceEvent) override;
    engine::Task<bool> ShowVideo(AdType type, std::string sourceEvent, bool bypassSafeguards) override;
    void TempDisableAds(int minutes) override;
    bool IsTempDisabled() const override { return false; }
    int InterstitialViewsThisSession() const override { return 0; }
    void HideBanner() override {}
};

// The installed facade.
class AdsFacade {
public:
    // The installed facade, else the process's NoAdSource.
    static IAdsFacade& Current();
    // Installs a facade (null: back to NoAdSource). It must outlive its installation.
    static void Install(IAdsFacade* facade);
    // The installed facade, or null while NoAdSource answers.
    static IAdsFacade* Installed();
};

} // namespace Zantic::Zanlib

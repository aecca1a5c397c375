/*
 * Simulates ad mediation by passing loads and shows to a SimAdNetwork and translating its answers
 * into the adapter's callbacks. Readiness flags, and a set of ids for demand-only interstitials,
 * link the two halves: a successful load sets them, and a show uses them up before ShowAd wires
 * the network's events to callbacks. Rewarded videos run in a loop, where initialisation starts a
 * load and the end or failure of a show starts the next. Callbacks leave through Fire, which
 * applies the network's delivery mode, and a generation counter ties banner answers to the latest
 * load.
 */
#include "engine/sdk/MediationSdk.h"

#include "engine/async/Assert.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
using Json = nlohmann::ordered_json;
// A braced list of one json value is a copy of it under clang and an array under gcc: the call
// logs build their one-value arrays with Json::array.
Json OptText(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }
} // namespace

// The constructor is private, so this one instance, built on first use, holds the state for every
// caller.
SimMediationSdk& SimMediationSdk::Shared() {
    static SimMediationSdk sdk;
    return sdk;
}

SimMediationSdk::SimMediationSdk() : network_("Mediation") {}

void SimMediationSdk::Reset() {
    cb_ = {};
    initialized_ = demandOnly_ = interstitialReady_ = rewardedAvailable_ = false;
    readyInstances_.clear();
    bannerLoaded_ = bannerVisible_ = false;
    // Raised, not zeroed, so a banner load started before the reset no longer matches when it
    // answers.
    ++bannerGeneration_;
    network_.Reset();
}

// Hands one callback, as installed now, to the adapter by the delivery mode.
template <typename Fn, typename... A> void Fire(SimAdNetwork& network, const Fn& fn, A... args) {
    // The function and its arguments are captured by value, since delivery may come after the
    // caller's strings are gone. Replacing the callbacks later does not change a delivery already
    // handed over, and an empty callback is skipped without an error.
    if (fn) network.Deliver([fn, args...] { fn(args...); });
}

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

void SimMediationSdk::SetConsent(bool consent) { network_.Log().Add("SetConsent", {consent}); }
void SimMediationSdk::SetUserId(const std::string& userId) { network_.Log().Add("SetUserId", {userId}); }

void SimMediationSdk::Init(const std::string& appKey) {
    ENGINE_ASSERT_MAIN_THREAD();
    network_.Log().Add("Init", {appKey});
    initialized_ = true;
    // Set before the load starts, because the load's answer reads the mode to choose which
    // callback to call.
    demandOnly_ = false;
    LoadRewarded();
}

void SimMediationSdk::InitDemandOnly(const std::string& appKey, const std::vector<std::string>& adFormats) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Logged as two arguments, the second a nested array: key "k" with formats "x" and "y" becomes
    // ["k", ["x", "y"]]. The formats are only recorded; the rewarded load below starts whatever
    // they list.
    network_.Log().Add("InitDemandOnly", Json::array({Json(appKey), Json(adFormats)}));
    initialized_ = true;
    demandOnly_ = true;
    LoadRewarded();
}

void SimMediationSdk::OnApplicationPause(bool paused) { network_.Log().Add("OnApplicationPause", {paused}); }

void SimMediationSdk::SetCallbacks(MediationCallbacks callbacks) {
    network_.Log().Add("SetCallbacks");
    // Load and show answers look up the callbacks when they arrive, so a set installed after a
    // load began still receives its result.
    cb_ = std::move(callbacks);
}

// Rewarded videos load by themselves: after initialisation and after each show.
void SimMediationSdk::LoadRewarded() {
    // Both modes load under the empty key, as there is a single rewarded video for all instances.
    network_.Load(SimAdKind::Rewarded, "", [this](bool ok, const std::string&) {
        rewardedAvailable_ = ok;
        if (demandOnly_) {
            // Demand-only mode reports success alone, with an empty id because no instance asked
            // for the load; a failure only leaves the availability flag false. Normal mode reports
            // both outcomes.
            if (ok) Fire(network_, cb_.rewardedDemandOnlyLoaded, std::string());
        } else {
            Fire(network_, cb_.rewardedAvailabilityChanged, ok);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Interstitials
// ---------------------------------------------------------------------------------------------

void SimMediationSdk::LoadInterstitial() {
    ENGINE_ASSERT_MAIN_THREAD();
    network_.Log().Add("LoadInterstitial");
    // Before initialisation the request is answered with a failure and does not reach the network,
    // so no load script is involved.
    if (!initialized_) {
        Fire(network_, cb_.interstitialLoadFailed, std::string("init required"));
        return;
    }
    network_.Load(SimAdKind::Interstitial, "", [this](bool ok, const std::string& message) {
        // Written on failure too, so a failed reload also withdraws an interstitial that was ready
        // before.
        interstitialReady_ = ok;
        if (ok) Fire(network_, cb_.interstitialReady);
        else Fire(network_, cb_.interstitialLoadFailed, message);
    });
}

bool SimMediationSdk::IsInterstitialReady() { return interstitialReady_; }

void SimMediationSdk::ShowInterstitial(const std::optional<std::string>& placementName) {
    ENGINE_ASSERT_MAIN_THREAD();
    // The placement name goes into the log, as null when absent, and has no influence on which ad
    // is shown.
    network_.Log().Add("ShowInterstitial", Json::array({OptText(placementName)}));
    if (!interstitialReady_) {
        Fire(network_, cb_.interstitialShowFailed, std::string("No ads to show"));
        return;
    }
    // One load serves one show: a second call before another successful load ends in "No ads to
    // show".
    interstitialReady_ = false;
    ShowAd(SimAdKind::Interstitial, "", false);
}

void SimMediationSdk::LoadDemandOnlyInterstitial(const std::string& instanceId) {
    ENGINE_ASSERT_MAIN_THREAD();
    network_.Log().Add("LoadDemandOnlyInterstitial", {instanceId});
    // The id is captured by value because the answer may arrive after the caller's string is gone.
    network_.Load(SimAdKind::Interstitial, instanceId, [this, instanceId](bool ok, const std::string& message) {
        if (ok) {
            readyInstances_.insert(instanceId);
            Fire(network_, cb_.demandOnlyInterstitialReady, instanceId);
        } else {
            // A failed reload withdraws this instance only; other ids keep their readiness.
            readyInstances_.erase(instanceId);
            Fire(network_, cb_.demandOnlyInterstitialLoadFailed, instanceId, message);
        }
    });
}

bool SimMediationSdk::IsDemandOnlyInterstitialReady(const std::string& instanceId) {
    return readyInstances_.count(instanceId) > 0;
}

void SimMediationSdk::ShowDemandOnlyInterstitial(const std::string& instanceId) {
    ENGINE_ASSERT_MAIN_THREAD();
    network_.Log().Add("ShowDemandOnlyInterstitial", {instanceId});
    // erase returns the number of ids removed, so this tests and uses up the loaded ad in one
    // step: 1 goes on to the show, 0 reports the failure.
    if (!readyInstances_.erase(instanceId)) {
        Fire(network_, cb_.demandOnlyInterstitialShowFailed, instanceId, std::string("No ads to show"));
        return;
    }
    ShowAd(SimAdKind::Interstitial, instanceId, true);
}

// ---------------------------------------------------------------------------------------------
// Rewarded videos
// ---------------------------------------------------------------------------------------------

bool SimMediationSdk::IsRewardedVideoAvailable() { return !demandOnly_ && rewardedAvailable_; }

void SimMediationSdk::ShowRewardedVideo(const std::optional<std::string>& placementName) {
    ENGINE_ASSERT_MAIN_THREAD();
    network_.Log().Add("ShowRewardedVideo", Json::array({OptText(placementName)}));
    if (!rewardedAvailable_) {
        Fire(network_, cb_.rewardedShowFailed, std::string("No ads to show"));
        return;
    }
    rewardedAvailable_ = false;
    // Announced before the show begins, so the adapter learns that the video is taken; the reload
    // after the show announces the new state.
    Fire(network_, cb_.rewardedAvailabilityChanged, false);
    ShowAd(SimAdKind::Rewarded, "", false);
}

bool SimMediationSdk::IsDemandOnlyRewardedVideoAvailable(const std::string& instanceId) {
    (void)instanceId; // every rewarded instance shares the one self-loading video
    // Answers false in normal mode even with a video loaded, just as IsRewardedVideoAvailable does
    // in demand-only mode.
    return demandOnly_ && rewardedAvailable_;
}

void SimMediationSdk::ShowDemandOnlyRewardedVideo(const std::string& instanceId) {
    ENGINE_ASSERT_MAIN_THREAD();
    network_.Log().Add("ShowDemandOnlyRewardedVideo", {instanceId});
    if (!rewardedAvailable_) {
        Fire(network_, cb_.rewardedShowFailed, std::string("No ads to show"));
        return;
    }
    rewardedAvailable_ = false;
    // The show runs under the instance id although the video was loaded under the empty key, so
    // show scripts and the impression's instanceId still follow the instance.
    ShowAd(SimAdKind::Rewarded, instanceId, true);
}

// ---------------------------------------------------------------------------------------------
// Shows
// ---------------------------------------------------------------------------------------------

std::string SimMediationSdk::ImpressionUnit(SimAdKind kind) const {
    // These names end up in the adUnit field of impressions, so code that compares that field
    // depends on their exact spelling.
    switch (kind) {
    case SimAdKind::Interstitial: return "interstitial";
    case SimAdKind::Rewarded: return "rewarded_video";
    case SimAdKind::Banner: return "banner";
    }
    return "";
}

// Shared by the four show methods, which must check and clear readiness first, since nothing here
// does. The key is empty in normal mode and the instance id in demand-only mode. The listeners
// copy what they need because they run after this call's arguments may be gone.
void SimMediationSdk::ShowAd(SimAdKind kind, const std::string& key, bool demandOnly) {
    SimShowListener l;
    // Callers pass only interstitial or rewarded, so anything that is not an interstitial takes
    // the rewarded branch below. Rewarded callbacks are the same in both modes and carry no id.
    const bool interstitial = kind == SimAdKind::Interstitial;
    l.opened = [this, interstitial, demandOnly, key] {
        if (!interstitial) Fire(network_, cb_.rewardedOpened);
        else if (demandOnly) Fire(network_, cb_.demandOnlyInterstitialOpened, key);
        else Fire(network_, cb_.interstitialShowSucceeded);
    };
    l.paid = [this, kind, key](const SimPaid& paid) {
        MediationImpression imp;
        imp.adUnit = ImpressionUnit(kind);
        // The ad's own adapter name is used when the network gives one, otherwise the simulated
        // network's label.
        imp.adNetwork = paid.adapterClassName.value_or(network_.Label());
        imp.instanceId = key;
        // Micros are millionths of a currency unit: 2500 becomes 0.0025.
        imp.revenue = static_cast<double>(paid.valueMicros) / 1'000'000.0;
        imp.precision = paid.precision;
        DeliverImpression(imp);
    };
    l.clicked = [this, interstitial, demandOnly, key] {
        if (!interstitial) Fire(network_, cb_.rewardedClicked);
        else if (demandOnly) Fire(network_, cb_.demandOnlyInterstitialClicked, key);
        else Fire(network_, cb_.interstitialClicked);
    };
    l.rewarded = [this](const std::string& name, double amount) {
        // The callback takes whole amounts, so the fraction is cut off: 2.9 is reported as 2.
        Fire(network_, cb_.rewardedRewarded, name, static_cast<int>(amount));
    };
    l.closed = [this, interstitial, demandOnly, key] {
        if (!interstitial) {
            Fire(network_, cb_.rewardedClosed);
            // Starts after the closed callback is handed over, so the adapter is told of the close
            // before the availability of the next video.
            LoadRewarded();
        } else if (demandOnly) {
            Fire(network_, cb_.demandOnlyInterstitialClosed, key);
        } else {
            Fire(network_, cb_.interstitialClosed);
        }
    };
    l.failed = [this, interstitial, demandOnly, key](const std::string& message) {
        if (!interstitial) {
            Fire(network_, cb_.rewardedShowFailed, message);
            // The show had already used up the video, so a failure needs a reload too; without it
            // no rewarded video would be available until the next initialisation.
            LoadRewarded();
        } else if (demandOnly) {
            Fire(network_, cb_.demandOnlyInterstitialShowFailed, key, message);
        } else {
            Fire(network_, cb_.interstitialShowFailed, message);
        }
    };
    network_.Show(kind, key, std::move(l));
}

// Used both by paid events from a show and by direct calls, so a hand-made record takes the same
// route as a simulated one.
void SimMediationSdk::DeliverImpression(const MediationImpression& impression) { Fire(network_, cb_.impression, impression); }

// ---------------------------------------------------------------------------------------------
// Banner
// ---------------------------------------------------------------------------------------------

void SimMediationSdk::LoadBanner(MediationBannerSize size, BannerPosition position) {
    ENGINE_ASSERT_MAIN_THREAD();
    network_.Log().Add("LoadBanner", {size == MediationBannerSize::Smart ? "Smart" : "?",
                                      position == BannerPosition::Bottom ? "Bottom" : "Top"});
    // Each load takes a new number. If a first load holds 1 and a second takes 2, the first one's
    // answer finds 1 against 2 and is ignored; DestroyBanner raises the number for the same
    // purpose.
    const uint64_t generation = ++bannerGeneration_;
    network_.Load(SimAdKind::Banner, "", [this, generation](bool ok, const std::string& message) {
        if (generation != bannerGeneration_) return; // destroyed or replaced meanwhile
        // A failure leaves the loaded and visible flags alone, so a banner already on screen stays
        // there.
        if (!ok) {
            Fire(network_, cb_.bannerLoadFailed, message);
            return;
        }
        bannerLoaded_ = true;
        bannerVisible_ = true; // the SDK shows a banner as soon as it has loaded
        network_.ShowBannerStrip(true);
        Fire(network_, cb_.bannerLoaded);
    });
}

void SimMediationSdk::DisplayBanner() {
    network_.Log().Add("DisplayBanner");
    // Without a loaded banner the call is only logged; it is not remembered for a later load.
    if (!bannerLoaded_) return;
    bannerVisible_ = true;
    network_.ShowBannerStrip(true);
}

void SimMediationSdk::HideBanner() {
    network_.Log().Add("HideBanner");
    // The strip is touched only when showing, so repeated calls send the network one hide. The
    // banner stays loaded, and DisplayBanner can bring it back without a new load.
    if (bannerVisible_) network_.ShowBannerStrip(false);
    bannerVisible_ = false;
}

void SimMediationSdk::DestroyBanner() {
    network_.Log().Add("DestroyBanner");
    if (bannerVisible_) network_.ShowBannerStrip(false);
    // Unlike hiding, this also drops the loaded state, so DisplayBanner does nothing until another
    // LoadBanner succeeds.
    bannerLoaded_ = bannerVisible_ = false;
    ++bannerGeneration_;
}

} // namespace engine

/*
 * Drives the SDK's interstitials, rewarded videos and banner through load, show and reload, and
 * turns its events into calls on the base class. InitComplete starts the first loads; a Prep
 * method then replaces the held object, hooks up its events and requests the ad. From there the
 * events keep the cycle going: through AdMobCleanup a close leads to a fresh load and a failure to
 * a delayed retry. Cleanup acts only for an object still held, so the new object must be stored
 * before Load is called.
 */
#include "framework/ads/AdMobAds.h"

#include "engine/async/Scheduler.h"
#include "framework/ads/AdCallbackGuard.h"
#include "framework/ads/AdsHooks.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/DebugX.h"
#include "framework/base/IdentitySettings.h"
#include "framework/device/AppInfo.h"
#include "engine/platform/DeviceInfo.h"
#include "framework/device/OSUtils.h"
#include "framework/device/PrivacySystem.h"
#include "framework/state/ConfigBase.h"
#include "framework/state/InfraState.h"

#include <fmt/format.h>

#include <cmath>
#include <sstream>

namespace Zantic::Zanlib {

namespace {

// Platforms other than "android", whatever their name, take the iOS ad-unit ids in GetAdunitID.
bool IsAndroid() { return OSUtils::GetPlatform() == "android"; }

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Takes a pointer to a ConfigBase member so that one helper reads any bool key. Without a config
// every key counts as off.
bool ConfOn(bool ConfigBase::*key) {
    ConfigBase* conf = AdsEnvironment::Config();
    return conf && conf->*key;
}

} // namespace

// The SDK is held by reference, so it must outlive the adapter.
AdMobAds::AdMobAds(bool testMode, engine::IMobileAdsSdk& sdk) : BaseAds(kName, testMode), sdk_(sdk) {}

engine::MobileAdRef AdMobAds::InterstitialFor(AdPlacement placement) const {
    // Uses find rather than operator[], which would add an empty entry for each placement merely
    // asked about.
    auto it = interstitialAds_.find(placement);
    return it == interstitialAds_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// Ids, devices, audio, requests
// ---------------------------------------------------------------------------------------------

std::string AdMobAds::GetAdunitID(AdType type, AdPlacement placement) {
    const bool a = IsAndroid();
    std::string id;
    if (type == AdType::Banner) {
        if (placement == AdPlacement::Regular) id = a ? AppInfo::admob_adunit_android_banner : AppInfo::admob_adunit_ios_banner;
    } else if (type == AdType::VideoRewarded) {
        // Rewarded videos have a single id per platform, so the placement is not looked at here.
        id = a ? AppInfo::admob_adunit_android_rewarded : AppInfo::admob_adunit_ios_rewarded;
    } else if (type == AdType::VideoInterstitial) {
        switch (placement) {
        case AdPlacement::Regular: id = a ? AppInfo::admob_adunit_android_interstitial : AppInfo::admob_adunit_ios_interstitial; break;
        case AdPlacement::Single:
            id = a ? AppInfo::admob_adunit_android_interstitial_single : AppInfo::admob_adunit_ios_interstitial_single;
            break;
        case AdPlacement::RoundRobin:
            id = a ? AppInfo::admob_adunit_android_interstitial_roundrobin : AppInfo::admob_adunit_ios_interstitial_roundrobin;
            break;
        case AdPlacement::Backfill:
            id = a ? AppInfo::admob_adunit_android_interstitial_backfill : AppInfo::admob_adunit_ios_interstitial_backfill;
            break;
        case AdPlacement::Alt: id = a ? AppInfo::admob_adunit_android_interstitial_alt : AppInfo::admob_adunit_ios_interstitial_alt; break;
        case AdPlacement::MediationRoot:
            id = a ? AppInfo::admob_adunit_android_interstitial_mediation_root : AppInfo::admob_adunit_ios_interstitial_mediation_root;
            break;
        case AdPlacement::MediationRoot_B:
            id = a ? AppInfo::admob_adunit_android_interstitial_mediation_root_B : AppInfo::admob_adunit_ios_interstitial_mediation_root_B;
            break;
        default: break;
        }
    }
    // Catches a blank setting as well as a request no branch above serves, such as a banner for
    // Alt or an interstitial for BF_Head. The Prep methods take the empty result as the sign to
    // load nothing.
    if (Trim(id).empty()) {
        ZanticAnalytics::Warn("missing_adunit", {{"err", fmt::format("no adunit ID found for adsystem {} serving {} for adtype {} placement {} in test-mode {}",
                                                                     adsystem, serving_adsystem, AdTypeName(type),
                                                                     AdPlacementName(placement), testMode ? "True" : "False")}});
        return "";
    }
    return id;
}

void AdMobAds::ApplyTestDevice() {
    std::vector<std::string> ids;
    std::stringstream list(IdentitySettings::Secret("admob_test_device_ids"));
    // Blank pieces are dropped and the rest trimmed: "a| b ||c" gives the ids a, b and c. An empty
    // setting passes an empty list.
    for (std::string id; std::getline(list, id, '|');)
        if (std::string t = Trim(id); !t.empty()) ids.push_back(t);
    sdk_.SetTestDeviceIds(ids);
}

void AdMobAds::CheckMuteState() {
    // Before the infra state exists the audio counts as on, so ads are not muted.
    const bool audio = InfraState::Instance ? InfraState::Instance->AudioEnabled.Value() : true;
    sdk_.SetAppMuted(!audio);
}

engine::MobileAdRequest AdMobAds::GetAdRequest() const {
    engine::MobileAdRequest r;
    // Consent is read anew for each request, so a revocation takes effect from the next load on;
    // an ad already requested is not changed by it.
    if (PrivacySystem::ConsentStatus().Value() == ConsentState::Revoked) r.extras["npa"] = "1";
    return r;
}

AdType AdMobAds::GetAdType(const engine::MobileAdRef& sender) {
    // An event without an object gives None, which AdMobCleanup ignores.
    if (!sender) return AdType::None;
    switch (sender->Kind()) {
    case engine::MobileAdKind::Interstitial: return AdType::VideoInterstitial;
    case engine::MobileAdKind::Rewarded: return AdType::VideoRewarded;
    case engine::MobileAdKind::Banner: return AdType::Banner;
    }
    return AdType::None;
}

// Matches lower-cased fragments in a fixed order, so a name holding both "facebook" and "admob"
// gives "facebook". A name with none of the fragments comes back unchanged, in its original case.
std::string AdMobAds::ClassNameToNetwork(const std::string& className) {
    std::string lower = className;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("facebook") != std::string::npos) return "facebook";
    if (lower.find("unity") != std::string::npos) return "unity_ads"; // the engine maker's own ad network
    if (lower.find("admob") != std::string::npos) return "admob";
    return className;
}

// ---------------------------------------------------------------------------------------------
// Init and loading
// ---------------------------------------------------------------------------------------------

void AdMobAds::Abs_DoInit() {
    // The test devices are set before the SDK starts, so they are in place when InitComplete makes
    // the first requests.
    ApplyTestDevice();
    // shared_from_this needs the adapter to be owned by a shared_ptr already, so this cannot run
    // from the constructor. The weak pointer keeps a late SDK answer from holding the adapter
    // alive.
    std::weak_ptr<AdMobAds> w = std::static_pointer_cast<AdMobAds>(shared_from_this());
    sdk_.Initialize(Guard<AdMobAds, const std::vector<engine::MobileAdapterStatus>&>(
        w, "admob", [](AdMobAds& a, const std::vector<engine::MobileAdapterStatus>& s) { a.InitComplete(s); }));
    CheckMuteState();
}

void AdMobAds::InitComplete(const std::vector<engine::MobileAdapterStatus>& status) {
    for (const auto& s : status)
        DebugX::Log(fmt::format("AdMob Adapter State: [{}] {}: {} (latency: {})", s.className, s.state, s.description, s.latencyMs));
    // Each format loads only when its own switch is on; with no config, nothing is loaded here.
    if (ConfOn(&ConfigBase::ads_show_interstitial)) PrepInterstitial(AdPlacement::Regular);
    if (ConfOn(&ConfigBase::ads_show_rewarded)) PrepRewarded(AdPlacement::Regular);
    if (ConfOn(&ConfigBase::ads_show_banner_ads)) PrepBanner(AdPlacement::Regular);
}

void AdMobAds::PrepInterstitial(AdPlacement placement) {
    DebugX::Log("AdMob: Prepare Interstitial");
    // The old object goes before the id is looked up, so a placement without an id ends up with no
    // ad at all and reads as not ready.
    if (auto old = InterstitialFor(placement)) {
        old->Destroy();
        interstitialAds_.erase(placement);
    }
    CheckMuteState();
    const std::string id = GetAdunitID(AdType::VideoInterstitial, placement);
    if (id.empty()) return;
    engine::MobileAdRef ad = sdk_.CreateInterstitial(id);
    // The events are set and the ad stored before Load. Guard runs a main-thread callback at once,
    // so a failure raised inside Load would otherwise find no entry in AdMobCleanup and get no
    // retry.
    ad->SetEvents(MakeEvents(false));
    interstitialAds_[placement] = ad;
    MarkPlacementId(AdType::VideoInterstitial, placement, id);
    Base_AdLoading(AdType::VideoInterstitial, id);
    ad->Load(GetAdRequest());
}

void AdMobAds::PrepRewarded(AdPlacement placement) {
    DebugX::Log("AdMob: Prepare Rewarded");
    const std::string id = GetAdunitID(AdType::VideoRewarded, placement);
    if (id.empty()) return;
    // Replacing the reference is what retires the previous ad: its later events no longer match
    // rewardedAd_ in AdMobCleanup. When there is no id, the return above leaves the previous ad in
    // place.
    rewardedAd_ = sdk_.CreateRewarded(id);
    rewardedAd_->SetEvents(MakeEvents(true));
    MarkPlacementId(AdType::VideoRewarded, placement, id);
    Base_AdLoading(AdType::VideoRewarded, id);
    rewardedAd_->Load(GetAdRequest());
    // The flag belongs to one ad, so a reward earned on the last one must not make the next close
    // count as Finished.
    rewardAchieved = false;
}

void AdMobAds::PrepBanner(AdPlacement placement) {
    DebugX::Log("AdMob: Prepare Banner");
    ConfigBase* conf = AdsEnvironment::Config();
    // A missing config counts as ads_banners_meta_ads off. The return comes before the old view is
    // destroyed, so an existing banner stays as it was.
    if (!(conf && conf->ads_banners_meta_ads) && lastRequiredAdPlacement == AdPlacement::Backfill) {
        DebugX::Log("AdMob: Not Preparing Banner as ads_banners_meta_ads=false");
        return;
    }
    if (bannerView_) {
        bannerView_->Destroy();
        bannerView_.reset();
    }
    const std::string id = GetAdunitID(AdType::Banner, placement);
    if (id.empty()) return;
    engine::MobileAdSize size;
    // Only the adaptive banner is given a width, the screen's; otherwise the size keeps its
    // default values.
    if (conf && conf->ads_banners_adaptive) {
        size.kind = engine::MobileAdSize::Kind::AnchoredAdaptive;
        size.width = engine::DeviceInfo::Get().screenWidth;
    }
    bannerView_ = sdk_.CreateBanner(id, size, engine::BannerPosition::Bottom);
    bannerView_->SetEvents(MakeEvents(false));
    MarkPlacementId(AdType::Banner, placement, id);
    Base_AdLoading(AdType::Banner, id);
    bannerView_->Load(GetAdRequest());
    bannerView_->Hide(); // it shows only when asked to
}

// ---------------------------------------------------------------------------------------------
// Readiness and shows
// ---------------------------------------------------------------------------------------------

bool AdMobAds::Abs_IsReadyInAdSystem(AdType type, AdPlacement placement) {
    switch (type) {
    case AdType::VideoRewarded: return rewardedAd_ && rewardedAd_->IsLoaded();
    case AdType::VideoInterstitial: {
        engine::MobileAdRef ad = InterstitialFor(placement);
        return ad && ad->IsLoaded();
    }
    // Banner readiness comes from the state kept by the base class, not from the view as with the
    // two video types.
    case AdType::Banner: return StateOf(AdType::Banner).is_ready;
    default: return false;
    }
}

void AdMobAds::Abs_DoShowVideo(AdType type, AdPlacement placement) {
    // The audio setting may have changed since the ad was loaded, so the mute state is brought up
    // to date just before the show.
    CheckMuteState();
    if (type == AdType::VideoRewarded) {
        if (rewardedAd_) rewardedAd_->Show();
    } else if (type == AdType::VideoInterstitial) {
        if (engine::MobileAdRef ad = InterstitialFor(placement)) ad->Show();
    }
    // In the editor the show is reported as finished right here, without waiting for a close
    // event.
    if (AdsEnvironment::IsEditor()) Base_AdFinishedAndClosed(type, ShowResult::Finished);
}

void AdMobAds::Abs_DoShowBanner() {
    if (!bannerView_) return;
    bannerView_->Show();
    // The start is reported by the adapter itself as soon as the view is shown, with the type
    // taken from the view.
    Base_AdStart(GetAdType(bannerView_));
}

void AdMobAds::Abs_DoHideBanner(bool destroy) {
    (void)destroy; // the loaded view stays for the next show
    if (!bannerView_) return;
    bannerView_->Hide();
    // The end is reported only for a banner that was showing, so hiding one twice does not report
    // two ends.
    if (StateOf(AdType::Banner).is_showing) Base_AdFinishedAndClosed(AdType::Banner, ShowResult::Finished);
}

// Requests a new ad for the placement last used by that type. Banners are left alone, as their
// view is kept between shows.
void AdMobAds::OnShowAbandoned(AdType type) {
    if (type == AdType::VideoInterstitial) PrepInterstitial(GetLastPlacement(type));
    else if (type == AdType::VideoRewarded) PrepRewarded(GetLastPlacement(type));
}

// ---------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------

engine::MobileAdEvents AdMobAds::MakeEvents(bool rewarded) {
    using Ref = const engine::MobileAdRef&;
    std::weak_ptr<AdMobAds> w = std::static_pointer_cast<AdMobAds>(shared_from_this());
    const char* s = "admob";
    engine::MobileAdEvents e;
    e.loaded = Guard<AdMobAds, Ref>(w, s, [](AdMobAds& a, Ref sender) {
        DebugX::Log("AdMob: HandleAdLoaded event received");
        a.Base_AdReady(GetAdType(sender));
    });
    e.failedToLoad = Guard<AdMobAds, Ref, const std::string&>(w, s, [rewarded](AdMobAds& a, Ref sender, const std::string& message) {
        DebugX::Log(std::string(rewarded ? "AdMob: RewardedAdOnOnAdFailedToLoad event received with message: "
                                         : "AdMob: HandleFailedToReceiveAd event received with message: ") + message);
        const AdType type = GetAdType(sender);
        a.AdMobCleanup(sender, true);
        a.Base_AdLoadFailedError(type, "Failed to load: " + message);
    });
    e.opening = Guard<AdMobAds, Ref>(w, s, [](AdMobAds& a, Ref sender) {
        DebugX::Log("AdMob: HandleAdOpened event received");
        a.Base_AdStart(GetAdType(sender));
    });
    e.closed = Guard<AdMobAds, Ref>(w, s, [](AdMobAds& a, Ref sender) {
        DebugX::Log("AdMob: HandleAdClosed event received");
        const AdType type = GetAdType(sender);
        ShowResult result = ShowResult::Finished;
        // The reward event must have arrived before the close for this to be Finished; a rewarded
        // video closed without it is Skipped. Other types always end as Finished.
        if (type == AdType::VideoRewarded) result = a.rewardAchieved ? ShowResult::Finished : ShowResult::Skipped;
        // The end is reported before the cleanup, because the cleanup starts the next load; the
        // other way round, the close would be reported after that load had begun.
        a.Base_AdFinishedAndClosed(type, result);
        a.AdMobCleanup(sender, false);
    });
    e.paid = Guard<AdMobAds, Ref, const engine::MobileAdValue&>(w, s, [](AdMobAds& a, Ref sender, const engine::MobileAdValue& v) {
        a.OnPaid(sender, v);
    });
    if (rewarded) {
        e.userEarnedReward = Guard<AdMobAds, Ref, const engine::MobileAdReward&>(w, s, [](AdMobAds& a, Ref, const engine::MobileAdReward& r) {
            DebugX::Log("AdMob: RewardedAdOnOnUserEarnedReward event received");
            a.rewardAchieved = true;
            a.Base_UserEarnedReward(Reward{r.type, r.amount});
        });
        e.failedToShow = Guard<AdMobAds, Ref, const std::string&>(w, s, [](AdMobAds& a, Ref sender, const std::string& message) {
            DebugX::Log("AdMob: RewardedAdOnOnAdFailedToShow event received with message: " + message);
            const AdType type = GetAdType(sender);
            // A failed show takes the same path as a failed load, so it also spends one retry of
            // the shared budget.
            a.AdMobCleanup(sender, true);
            a.Base_AdLoadFailedError(type, "Failed to show: " + message);
        });
    } else {
        e.leavingApplication = Guard<AdMobAds, Ref>(w, s, [](AdMobAds& a, Ref sender) {
            DebugX::Log("AdMob: HandleAdLeavingApplication event received");
            a.Base_AdClick(GetAdType(sender)); // leaving the app counts as the click
        });
    }
    return e;
}

void AdMobAds::OnPaid(const engine::MobileAdRef& sender, const engine::MobileAdValue& value) {
    DebugX::Log("AdMob: HandleOnOnPaidEvent event received");
    const AdType type = GetAdType(sender);
    // A missing sender and an ad without an adapter class both give "unknown", which
    // ClassNameToNetwork passes through unchanged.
    const std::string className = sender ? sender->MediationAdapterClassName().value_or("unknown") : std::string("unknown");
    Json paid = Json::object();
    paid["micro_value"] = value.valueMicros;
    // The SDK counts in millionths of the currency unit: 2500000 micros become a revenue of 2.5.
    // The whole number is sent as well, free of rounding.
    paid["revenue"] = static_cast<double>(value.valueMicros) / 1'000'000.0;
    paid["currency"] = value.currencyCode;
    paid["adNetwork"] = ClassNameToNetwork(className);
    paid["precision"] = value.precision;
    paid["adNetwork_source"] = className;
    ZanticAnalytics::Ads_ViewData(GetEventData(type, GetPlacement(type), std::nullopt, paid));
}

void AdMobAds::AdMobCleanup(const engine::MobileAdRef& sender, bool fromError) {
    std::weak_ptr<AdMobAds> w = std::static_pointer_cast<AdMobAds>(shared_from_this());
    switch (GetAdType(sender)) {
    case AdType::VideoInterstitial: {
        std::optional<AdPlacement> placement;
        // The event brings only the object, so its placement is found by comparing references. An
        // interstitial that has been replaced matches none, and its late event cannot destroy the
        // ad that took its place.
        for (const auto& [p, ad] : interstitialAds_)
            if (ad == sender) placement = p;
        if (!placement) {
            DebugX::Log("AdMob: interstitial sender wasn't found in placements dict");
            return;
        }
        if (fromError) (void)RetryAdLoadAfterError(w, AdType::VideoInterstitial);
        else PrepInterstitial(*placement);
        return;
    }
    case AdType::VideoRewarded:
        // Only the current object may trigger a reload; a late event from a replaced one would
        // otherwise throw away the ad now held.
        if (sender != rewardedAd_) {
            DebugX::Log("AdMob: OLD EVENT was called");
            return;
        }
        if (fromError) (void)RetryAdLoadAfterError(w, AdType::VideoRewarded);
        else PrepRewarded(GetLastPlacement(AdType::VideoRewarded));
        return;
    case AdType::Banner:
        if (sender != bannerView_) {
            DebugX::Log("AdMob: OLD EVENT was called");
            return;
        }
        if (fromError) (void)RetryAdLoadAfterError(w, AdType::Banner);
        else PrepBanner(GetLastPlacement(AdType::Banner));
        return;
    default: return;
    }
}

// Static and given a weak pointer, because the adapter may be destroyed during the wait and a
// member coroutine would then resume on a dead object.
engine::Task<void> AdMobAds::RetryAdLoadAfterError(std::weak_ptr<AdMobAds> weak, AdType type) {
    try {
        std::shared_ptr<AdMobAds> self = weak.lock();
        ConfigBase* conf = AdsEnvironment::Config();
        if (!self) co_return;
        // With a maximum of 3, counts 0, 1 and 2 each allow a retry and the fourth failure stops
        // here. Nothing in this code sets the count back, so a successful load does not restore
        // the budget.
        if (!conf || self->errorCounts >= conf->ads_admob_fail_max_retries) {
            DebugX::Log("AdMob RetryAdLoadAfterError: Won't try any more ad loads as error count is too high");
            co_return;
        }
        // Counted before the wait, so failures of other types arriving meanwhile already see this
        // retry as spent.
        ++self->errorCounts;
        DebugX::Log("AdMob RetryAdLoadAfterError: sleep");
        const float sleep = conf->ads_admob_fail_sleep_sec;
        // Drops the strong reference for the length of the wait; kept in the coroutine, it would
        // hold the adapter alive until the delay ended.
        self.reset();
        // Seconds become whole milliseconds, rounded down: 2.5 gives 2500. Zero or a negative
        // setting gives no delay.
        co_await engine::DelayScaled(sleep > 0 ? static_cast<int64_t>(std::floor(static_cast<double>(sleep) * 1000.0)) : 0);
        // The Prep methods change state that belongs to the main thread, so the coroutine returns
        // there before it locks the adapter again.
        co_await engine::SwitchToMainThread();
        self = weak.lock();
        if (!self) co_return;
        DebugX::Log("AdMob RetryAdLoadAfterError: asking for ad again");
        const AdPlacement p = self->GetLastPlacement(type);
        if (type == AdType::VideoRewarded) self->PrepRewarded(p);
        else if (type == AdType::VideoInterstitial) self->PrepInterstitial(p);
        else if (type == AdType::Banner) self->PrepBanner(p);
    } catch (const std::exception& e) {
        // The callers discard the task, so an exception is logged here, where it can still be
        // seen.
        DebugX::Log(std::string("AdMob RetryAdLoadAfterError: ") + e.what());
    }
}

} // namespace Zantic::Zanlib

// AdsSystem.cpp: creation, the permission tests, cooldowns and suspensions.
// The shows are in AdsSystemShow.cpp, the source choice in AdsSource.cpp.
#include "framework/ads/AdsSystem.h"

#include "engine/core/Time.h"
#include "engine/platform/Reachability.h"
#include "framework/analytics/SessionService.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/device/AppInfo.h"
#include "framework/device/PrivacySystem.h"
#include "framework/state/ConfigBase.h"
#include "framework/state/InfraState.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

namespace Zantic::Zanlib {

namespace {

// Text of blanks alone must return early, since substr with npos as its start would throw.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// One warning per bad cooldown text in a run.
void WarnBadCooldown(const std::string& cd) {
    // The cooldown is worked out anew for each permission test, so without this set one bad
    // setting would fill the log.
    static std::mutex lock;
    static std::set<std::string> warned;
    std::lock_guard guard(lock);
    if (warned.insert(cd).second)
        DebugX::LogWarning("Ads cooldown '" + cd + "' is not a number of seconds nor A_B; using 10 seconds");
}

// Level 0 stands in when there is no InfraState, which makes an "A_B" cooldown start from A + 1.
int32_t ActiveLevel() { return InfraState::Instance ? InfraState::Instance->ActiveLevelNumFlat.Value() : 0; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------

bool AdsSystem::ConfigKey(bool ConfigBase::*key) const { return conf && conf->*key; }

// Sets up in a fixed order: facade, configuration, source, then host, hub and subscriptions. An
// early return leaves the facade installed but without a source, so AllowedToShowAdNow refuses
// unless an editor key overrides it.
void AdsSystem::SingletonAwake() {
    ZAN_MAIN_THREAD_ONLY;
    // The game's questions come here, ads or not (unless a facade was installed before, as a test's).
    if (!AdsFacade::Installed()) AdsFacade::Install(this);
    ConfigBase* c = AdsEnvironment::Config();
    if (!c || !c->ads_enabled) {
        DebugX::Log("AdsSystem: ads_enabled=false, no ad source for this run");
        return;
    }
    // Set before the source is chosen, because ConfigBase is read through this field from here on.
    conf = c;
    try {
        currAdSource_ = GetAdSource();
        currAds_ = InstantiateMetaAdSystem(currAdSource_);
    } catch (const std::exception& e) {
        // The facade then has no source and refuses every ad.
        DebugX::LogError(std::string("AdsSystem: no ad source: ") + e.what());
        currAds_.reset();
        return;
    }
    BaseAds::SetHost(this);
    AdsEnvironment::RegisterGameSystem(this);
    registered_ = true;

    // The handlers can outlive this object, so they reach it through the Ref and do nothing once
    // it yields null.
    engine::Ref<AdsSystem> self(this);
    subscriptions_.push_back(AdsEnvironment::OnConfigLoaded([self] {
        if (AdsSystem* s = self.Get()) s->CheckNewAdSource("config");
    }));
    if (InfraState* infra = InfraState::Instance) {
        engine::EventId country = infra->CountryCode.OnChange.Subscribe([self](auto, auto) {
            if (AdsSystem* s = self.Get()) s->CheckNewAdSource("country");
        });
        // Only switching record mode on matters here: it takes down a banner already on screen,
        // while new ads are refused by the session test.
        engine::EventId record = infra->RecordMode.OnChange.Subscribe([self](bool, bool now) {
            if (AdsSystem* s = self.Get(); s && now) s->HideBanner(true);
        });
        subscriptions_.push_back([country, record] {
            // InfraState is looked up again because it may be gone by the time the subscription
            // ends.
            if (InfraState* i = InfraState::Instance) {
                i->CountryCode.OnChange.Unsubscribe(country);
                i->RecordMode.OnChange.Unsubscribe(record);
            }
        });
    }
    subscriptions_.push_back(AdsEnvironment::OnLevelWon([] {
        // Feeds the "min_wins" test, which compares this count with ads_video_min_level_wins.
        if (InfraState* i = InfraState::Instance) i->WinCountSinceLastAd.SetValue(i->WinCountSinceLastAd.Value() + 1);
    }));
    const uint64_t session = SessionService::Instance().OnSessionStarted.Subscribe([self] {
        if (AdsSystem* s = self.Get()) s->InstanceOnOnSessionStarted();
    });
    subscriptions_.push_back([session] { SessionService::Instance().OnSessionStarted.Unsubscribe(session); });

    levelsWithAdsShown.clear();
    if (conf->ads_auto_init) {
        PrivacySystem::DoOnceWhenAllowedToCollectPII([self] {
            if (AdsSystem* s = self.Get()) s->Init();
        });
    }
}

// Undoes SingletonAwake. A duplicate that is not the live instance returns at once, so it cannot
// remove the live system's facade or host; each of those is also cleared only if it still points
// here.
void AdsSystem::OnDestroy() {
    if (!IsInstance()) return;
    if (AdsFacade::Installed() == this) AdsFacade::Install(nullptr);
    for (auto& end : subscriptions_)
        if (end) end();
    subscriptions_.clear();
    if (registered_) AdsEnvironment::UnregisterGameSystem(this);
    registered_ = false;
    if (BaseAds::Host() == this) BaseAds::SetHost(nullptr);
}

void AdsSystem::OnApplicationPause(bool paused) {
    if (IAds* a = ads()) a->OnPauseChanged(paused);
}

// The flag makes repeated calls harmless, whether they come from the automatic start or from
// elsewhere. A replacement source is initialised by ChangeAdSystem instead.
void AdsSystem::Init() {
    ZAN_MAIN_THREAD_ONLY;
    if (initCalled_) return;
    if (IAds* a = ads()) a->Init();
    initCalled_ = true;
}

void AdsSystem::InstanceOnOnSessionStarted() {
    interstitialViewsThisSession_ = 0;
    interstitialAdsDisabledTime = 0; // a new session lifts any suspension
}

bool AdsSystem::IsRewardedAdReadyDontUse() {
    IAds* a = ads();
    return a && a->IsRewardedAdReadyDontUse();
}

bool AdsSystem::IsInterstitialAdReadyDontUse() {
    IAds* a = ads();
    return a && a->IsInterstitialAdReadyDontUse();
}

// ---------------------------------------------------------------------------------------------
// The permission tests
// ---------------------------------------------------------------------------------------------

bool AdsSystem::AllowedToShowAdNow(AdType type, const std::string& sourceEvent, bool dryRun) {
    ZAN_MAIN_THREAD_ONLY;
    // The editor keys decide before any other test: left control allows even without a source,
    // left shift refuses without a report.
    if (AdsEnvironment::IsEditor()) {
        if (AdsEnvironment::LeftControlHeld()) return true;
        if (AdsEnvironment::LeftShiftHeld()) return false;
    }
    IAds* source = ads();
    if (!source) {
        DebugX::Log("Can't show ads as this.ads == null");
        return false;
    }
    // The session test reports or logs its own refusals, so nothing is added here.
    if (!AllowedToShowAdsForTheRestOfTheSession(type, sourceEvent, dryRun)) return false;

    auto refuse = [&](const char* reason) {
        Report_NoShow(type, sourceEvent, reason, dryRun);
        return false;
    };
    if (!engine::Reachability::IsReachable()) return refuse("no_internet");
    if (!AppInfo::IsFromAllowedAppStore()) return refuse("bad_app_store");
    if ((type == AdType::Banner || type == AdType::VideoInterstitial) && IsTempDisabled()) return refuse("temp_disabled");
    // Rewarded videos and banners are finished here; the remaining steps apply to interstitials
    // alone.
    if (type != AdType::VideoInterstitial) return true;

    if (engine::Time::RealtimeSinceStartup() < conf->ads_video_min_delay_sec) return refuse("min_delay");
    // The cooldown runs from the end of the last video, not its start. With 30 seconds set, a
    // request 29 seconds after the end is refused and one at exactly 30 passes.
    if (BaseAds::GetTime() - source->LastVideoEndTime() < GetCooldown()) return refuse("cooldown");
    const int32_t level = ActiveLevel();
    const int32_t minLevel = conf->ads_video_min_level_num;
    // Events other than Level_Next need one level more. With a minimum of 5, Level_Next passes at
    // level 5, while App_Resume is refused there and passes at level 6.
    if (sourceEvent == LEVEL_NEXT ? level < minLevel : level < minLevel + 1) return refuse("min_level");
    // The set covers this run only, so a level that showed an ad in an earlier run does not count.
    if (!conf->ads_video_show_for_replayed_level && levelsWithAdsShown.count(level)) return refuse("level_shown");
    InfraState* infra = InfraState::Instance;
    if (infra && infra->WinCountSinceLastAd.Value() < conf->ads_video_min_level_wins) return refuse("min_wins");

    const AdsRatingFlags& r = AdsEnvironment::Hooks().rating;
    if (AdsEnvironment::Flag(r.ratingDialogOpen)) return refuse("rating_dialog_open");
    // Without a recent rating prompt nothing is left to object. Otherwise the flag is cleared as
    // it is read, so that one prompt holds back one request and not all later ones.
    if (!AdsEnvironment::Flag(r.userWasPromptedForRatingJustNow)) return true;
    if (r.clearUserWasPromptedForRatingJustNow) r.clearUserWasPromptedForRatingJustNow();
    if (AdsEnvironment::Flag(r.userAskedIfTheyLikeThisGameJustNow)) {
        if (r.clearUserAskedIfTheyLikeThisGameJustNow) r.clearUserAskedIfTheyLikeThisGameJustNow();
        return refuse("user_like_rating_prompt");
    }
    // A player who refused the prompt gets the ad; any other outcome of the prompt withholds it
    // this time.
    if (AdsEnvironment::Flag(r.userChoseToRefuseThisSession)) return true;
    return refuse("user_rating_prompt");
}

// Works from the broadest switch to the narrowest. Configuration and purchase-like switches are
// only logged, while lost connectivity and the player's rating actions go through Report_NoShow.
bool AdsSystem::AllowedToShowAdsForTheRestOfTheSession(AdType type, const std::string& sourceEvent, bool dryRun) {
    InfraState* infra = InfraState::Instance;
    if (infra && infra->RecordMode.Value()) {
        DebugX::Log("Not showing any ads in RecordMode");
        return false;
    }
    if (!conf || !conf->ads_enabled) {
        DebugX::Log("Not showing any ads as ads_enabled=false");
        return false;
    }
    const bool video = type == AdType::VideoInterstitial || type == AdType::VideoRewarded;
    if (video && !conf->ads_show_video_ads) {
        DebugX::Log("Not showing video ad as ads_show_video_ads=false");
        return false;
    }
    if (type == AdType::VideoRewarded && !conf->ads_show_rewarded) {
        DebugX::Log("Not showing rewarded video ad as they are disabled");
        return false;
    }
    if (type == AdType::VideoInterstitial && !conf->ads_show_interstitial) {
        DebugX::Log("Not showing interstitial video ad as they are disabled");
        return false;
    }
    if (type == AdType::Banner && !conf->ads_show_banner_ads) {
        DebugX::Log("Not showing video ad as ads_show_banner_ads=false");
        return false;
    }
    // Rewarded videos leave here, so DisableAds, the connectivity mark and the rating actions do
    // not stop them.
    if (type != AdType::VideoInterstitial && type != AdType::Banner) return true;
    if (infra && infra->DisableAds.Value()) {
        DebugX::Log("Not showing any ads as DisableAds=true");
        return false;
    }
    // An unset value never equals "disabled", so it does not refuse.
    if (infra && infra->AdsDisabledForNoConnectivity.Value() == std::optional<std::string>("disabled")) {
        Report_NoShow(type, sourceEvent, "disabled_no_connectivity", dryRun);
        return false;
    }
    if (type == AdType::Banner) return true;
    const AdsRatingFlags& r = AdsEnvironment::Hooks().rating;
    const char* reason = nullptr;
    // The first flag that is set gives the reason, so a player who both rated and gave feedback is
    // reported once, as "user_rated".
    if (AdsEnvironment::Flag(r.userPerformedInnerRatingThisSession)) reason = "user_inner_rate";
    else if (AdsEnvironment::Flag(r.userChoseToRateThisSession)) reason = "user_rated";
    else if (AdsEnvironment::Flag(r.userChoseToGiveFeedbackThisSession)) reason = "user_feedback";
    if (!reason) return true;
    Report_NoShow(type, sourceEvent, reason, dryRun);
    return false;
}

// A dry run is only a question, so it must not send an event that would count as a missed show.
void AdsSystem::Report_NoShow(AdType type, const std::string& sourceEvent, const std::string& reason, bool dryRun) {
    if (dryRun) {
        DebugX::Log(fmt::format("{} no-show due to {}", AdTypeName(type), reason));
        return;
    }
    IAds* source = ads();
    // The source adds its own details to the event when there is one; without it the reason and
    // source event are still sent.
    IAds::Json data = source ? source->GetEventData(type, AdPlacement::Regular, sourceEvent, IAds::Json{{"reason", reason}})
                             : IAds::Json{{"reason", reason}, {"sourceEvent", sourceEvent}};
    ZanticAnalytics::Ads_NoShow(data);
}

// ---------------------------------------------------------------------------------------------
// Cooldowns and suspensions
// ---------------------------------------------------------------------------------------------

float AdsSystem::GetCooldownFrom(const std::optional<std::string>& cdIn) {
    const std::string cd = Trim(cdIn.value_or(""));
    if (cd.find('_') == std::string::npos) {
        if (std::optional<float> v = AppInfo::ParseDecimal(cd)) return *v;
        WarnBadCooldown(cd);
        return 10;
    }
    const auto split = cd.find('_');
    // More than one underscore fits neither form and counts as 10 seconds.
    if (cd.find('_', split + 1) != std::string::npos) return 10;
    std::optional<float> a = AppInfo::ParseDecimal(Trim(cd.substr(0, split)));
    std::optional<float> b = AppInfo::ParseDecimal(Trim(cd.substr(split + 1)));
    if (!a || !b) {
        WarnBadCooldown(cd);
        return 10;
    }
    const float level = static_cast<float>(ActiveLevel());
    return std::max(*a - level + 1, *b);
}

// Each setting can only lengthen the wait. With 30 as the base, 60 after a rewarded video and an
// override of 45, the result is 60 after a rewarded video and 45 otherwise.
float AdsSystem::GetCooldown() const {
    float c = GetCooldownFrom(conf ? conf->ads_video_min_cooldown_sec : std::nullopt);
    if (lastPlayedVideoType == AdType::VideoRewarded)
        c = std::max(c, GetCooldownFrom(conf ? conf->ads_video_min_cooldown_sec_after_rewarded : std::nullopt));
    if (cooldownOverride) c = std::max(c, *cooldownOverride);
    return c;
}

// Keeps the larger of the old and new values, starting from 0: after 40, a call with 20 changes
// nothing, and a negative first value becomes 0.
void AdsSystem::SetCooldownOverride(float cooldown) { cooldownOverride = std::max(cooldown, cooldownOverride.value_or(0)); }

bool AdsSystem::IsTempDisabled() const {
    // A cooldown setting above 1000 seconds works as a switch: it suspends banners too, which the
    // cooldown step itself never reaches. Exactly 1000 does not suspend.
    return engine::Time::UnscaledTime() < static_cast<double>(interstitialAdsDisabledTime) || GetCooldown() > 1000;
}

void AdsSystem::TempDisableAds(int disable_minutes) {
    // The largest float is a time the clock will not reach, so only a new session or another call
    // ends the suspension.
    if (disable_minutes == 0) interstitialAdsDisabledTime = std::numeric_limits<float>::max();
    else if (disable_minutes < 0) interstitialAdsDisabledTime = 0;
    else interstitialAdsDisabledTime = static_cast<float>(engine::Time::UnscaledTime() + static_cast<double>(disable_minutes) * 60.0);
}

} // namespace Zantic::Zanlib

/*
 * Connects the shared ad logic of BaseAds to a mediation SDK that runs either in its ordinary or
 * in its demand-only mode. Initialisation picks the app key, passes on consent and user id,
 * installs the callbacks and then starts the loads the config allows. Requests go down through the
 * Abs_ steps into the SDK; results come back through the callbacks, which turn them into Base_
 * reports and start the next interstitial load. DemandOnly decides which SDK calls, ids and
 * interstitial callbacks are used, while bannerReady and bannerShowing tie the banner steps to the
 * banner callbacks.
 */
#include "framework/ads/ISAds.h"

#include "engine/async/Scheduler.h"
#include "framework/ads/AdCallbackGuard.h"
#include "framework/ads/AdsHooks.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/TimeUtils.h"
#include "framework/device/AppInfo.h"
#include "framework/device/OSUtils.h"
#include "framework/device/PrivacySystem.h"
#include "framework/state/ConfigBase.h"
#include "framework/state/InfraState.h"
#include "framework/state/RCBase.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Zantic::Zanlib {

namespace {

bool IsAndroid() { return OSUtils::GetPlatform() == "android"; }
// An empty setting becomes none, so callers of GetAdunitID see an unset id and an unsupported
// placement alike.
std::optional<std::string> Id(const std::string& value) { return value.empty() ? std::nullopt : std::optional(value); }
std::string Text(const std::optional<std::string>& s) { return s.value_or(""); }

// A calendar date read from "yyyy-MM-dd"; none when the text is not a real date in that form.
std::optional<CalendarDate> ParseIsoDate(const std::string& s) {
    // The length is tested first, which keeps the fixed indexes here and below inside the string.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
    // Each field is known to be two or four digits by now, so stoi can neither throw nor overflow.
    CalendarDate d{std::stoi(s.substr(0, 4)), std::stoi(s.substr(5, 2)), std::stoi(s.substr(8, 2))};
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.month < 1 || d.month > 12 || d.day < 1) return std::nullopt;
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    // February gains a day in leap years: 2024-02-29 passes with a maxDay of 29, while 2023-02-29
    // is refused because maxDay stays 28.
    const int maxDay = kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
    if (d.day > maxDay) return std::nullopt;
    return d;
}

// Today's date in UTC (days from the epoch to a civil date).
CalendarDate TodayUtc() {
    // Floor rounds towards the earlier day even for times before 1970. The added constant moves
    // day 0 from 1970-01-01 to 0000-03-01, so that a leap day falls at the end of a counted year.
    int64_t z = static_cast<int64_t>(std::floor(static_cast<double>(TimeUtils::UnixTimeMs()) / 86'400'000.0)) + 719468;
    // Integer division truncates towards zero, so a negative z is shifted first to land in the era
    // below.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // Traced for 1970-01-01: z is 719468, era 4, doe 135080, yoe 369 and doy 306; then mp is 10,
    // which gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Counted years begin in March, so January and February belong to the next civil year and need
    // the extra 1.
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    return {y, m, d};
}

// The tuples compare year first, then month, then day, so 2024-12-31 comes before 2025-01-01.
// Equal dates give false.
bool Before(const CalendarDate& a, const CalendarDate& b) {
    return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

std::string DateText(const CalendarDate& d) { return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day); }

// Takes a pointer to a config switch so one null check serves every switch; without a config the
// answer is false, and Abs_DoInit then loads nothing.
bool ConfOn(bool ConfigBase::*key) {
    ConfigBase* conf = AdsEnvironment::Config();
    return conf && conf->*key;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

ISAds::ISAds(bool testMode, engine::IMediationSdk& sdk) : BaseAds(kName, testMode), sdk_(sdk) {}

// Read afresh on each call rather than cached. Without an InfraState the ordinary mode applies.
bool ISAds::DemandOnly() { return InfraState::Instance && InfraState::Instance->ISDemandOnly.Value(); }

// ---------------------------------------------------------------------------------------------
// Ids and keys
// ---------------------------------------------------------------------------------------------

std::optional<std::string> ISAds::GetAdunitID(AdType type, AdPlacement placement) const {
    const bool android = IsAndroid();
    const bool demandOnly = DemandOnly();
    if (type == AdType::VideoRewarded) {
        // Rewarded videos have an id for the Regular placement alone, and it does not depend on
        // the mode.
        if (placement != AdPlacement::Regular) return std::nullopt;
        return Id(android ? AppInfo::ironsource_adunit_android_rewarded : AppInfo::ironsource_adunit_ios_rewarded);
    }
    if (type != AdType::VideoInterstitial) return std::nullopt;
    // In demand-only mode Regular and Single share the instance "0", MediationRoot has its own
    // setting and the other placements have none. In the ordinary mode it is MediationRoot that
    // has none, and the rest each read their own platform setting.
    switch (placement) {
    case AdPlacement::Regular:
        if (demandOnly) return "0";
        return Id(android ? AppInfo::ironsource_adunit_android_interstitial : AppInfo::ironsource_adunit_ios_interstitial);
    case AdPlacement::Single:
        if (demandOnly) return "0";
        return Id(android ? AppInfo::ironsource_adunit_android_interstitial_single : AppInfo::ironsource_adunit_ios_interstitial_single);
    case AdPlacement::RoundRobin:
        if (demandOnly) return std::nullopt;
        return Id(android ? AppInfo::ironsource_adunit_android_interstitial_roundrobin
                          : AppInfo::ironsource_adunit_ios_interstitial_roundrobin);
    case AdPlacement::Backfill:
        if (demandOnly) return std::nullopt;
        return Id(android ? AppInfo::ironsource_adunit_android_interstitial_backfill
                          : AppInfo::ironsource_adunit_ios_interstitial_backfill);
    case AdPlacement::Alt:
        if (demandOnly) return std::nullopt;
        return Id(android ? AppInfo::ironsource_adunit_android_interstitial_alt : AppInfo::ironsource_adunit_ios_interstitial_alt);
    case AdPlacement::MediationSub:
        if (demandOnly) return std::nullopt;
        return Id(android ? AppInfo::ironsource_adunit_android_interstitial_mediation_sub
                          : AppInfo::ironsource_adunit_ios_interstitial_mediation_sub);
    case AdPlacement::MediationRoot:
        if (!demandOnly) return std::nullopt;
        return Id(android ? AppInfo::ironsource_instance_id_android_med_root : AppInfo::ironsource_instance_id_ios_med_root);
    default: return std::nullopt;
    }
}

// Copies the app key settings from the config into InfraState once their start date has come. On
// an early return InfraState keeps what it held, and GetAppKey goes on working with those values.
void ISAds::UpdateFromConfigToState() {
    ConfigBase* conf = AdsEnvironment::Config();
    InfraState* infra = InfraState::Instance;
    if (!conf || !infra) return;
    const std::string start = Text(conf->ads_appkey_start_date_utc);
    if (start.empty()) return;
    std::optional<CalendarDate> startDate = ParseIsoDate(start);
    if (!startDate) {
        DebugX::LogWarning("ISAds cannot UpdateFromConfigToState as ads_appkey_start_date_utc is not a valid date '" + start + "'");
        return;
    }
    const CalendarDate today = TodayUtc();
    // The comparison is strict, so the start day itself counts: with a start of 2025-03-10 nothing
    // is copied on 2025-03-09 UTC, and the copy happens from 2025-03-10 on.
    if (Before(today, *startDate)) {
        DebugX::Log(fmt::format("ISAds will not UpdateFromConfigToState as UTC date now '{} < start date UTC {}", DateText(today),
                                DateText(*startDate)));
        return;
    }
    // The key name, the two values it is compared with and the minimum version belong together, so
    // all four are taken from the same config in one go.
    infra->AppkeyExpConfKey.SetValue(conf->ads_appkey_conf_key);
    infra->AppkeyExpBVal.SetValue(conf->ads_appkey_b_conf_val);
    infra->AppkeyExpCVal.SetValue(conf->ads_appkey_c_conf_val);
    infra->AppkeyMinInstallVer.SetValue(conf->ads_appkey_min_install_ver);
}

// Chooses the app key for this install. Off Android there is one key; on Android the setting named
// by AppkeyExpConfKey is looked up and its text compared with the B and C values, with the base
// key as the fallback. InfraState is refreshed first so that a start date reached today already
// counts.
std::string ISAds::GetAppKey() {
    if (!IsAndroid()) return AppInfo::ironsource_appKey_ios;
    UpdateFromConfigToState();
    InfraState* infra = InfraState::Instance;
    const std::string expKey = infra ? Text(infra->AppkeyExpConfKey.Value()) : std::string();
    const std::string bVal = infra ? Text(infra->AppkeyExpBVal.Value()) : std::string();
    const std::string cVal = infra ? Text(infra->AppkeyExpCVal.Value()) : std::string();
    const std::string minVer = infra ? Text(infra->AppkeyMinInstallVer.Value()) : std::string();
    // An empty minimum version admits every install.
    const bool installOk = minVer.empty() || AppInfo::InstallVersionIsAtLeast(minVer);
    if (installOk && !expKey.empty()) {
        std::string value;
        // A remote value wins. The config field of the same name is asked when there is no loader
        // or the loader has no value for the key.
        if (std::optional<ConfigValue> v = RCBase::Loader ? RCBase::GetValue(expKey) : std::nullopt) value = ConfigValueText(*v);
        else if (ConfigBase* conf = AdsEnvironment::Config()) value = ConfigValueText(conf->GetFieldValue(expKey).value_or(ConfigValue{}));
        // B is tested before C, so equal B and C values select B. With B "1" and C "2", a value of
        // "2" fails here and selects C below, and a value of "3" ends at the base key with a
        // warning.
        if (value == bVal) {
            DebugX::Log("ISAds init to appkey B as " + expKey + " is '" + value + "'");
            return AppInfo::ironsource_appKey_android_B;
        }
        if (value == cVal) {
            DebugX::Log("ISAds init to appkey C as " + expKey + " is '" + value + "'");
            return AppInfo::ironsource_appKey_android_C;
        }
        DebugX::LogWarning("ISAds init to base appkey as AppkeyExpConfKey value '" + value + "' doesn't match B '" + bVal + "' or C '" +
                           cVal + "'");
    } else if (!installOk) {
        DebugX::Log("ISAds init to base appkey as install ver '" + Text(infra ? infra->EarliestVersion.Value() : std::nullopt) +
                    "' < '" + minVer + "' AppkeyMinVer");
    }
    return AppInfo::ironsource_appKey_android;
}

// ---------------------------------------------------------------------------------------------
// Init and loading
// ---------------------------------------------------------------------------------------------

void ISAds::Abs_DoInit() {
    // The key comes first because finding it may update InfraState.
    const std::string key = GetAppKey();
    // Any state besides Granted and Revoked sends nothing, so the SDK is not told of a choice the
    // user has not made.
    const ConsentState consent = PrivacySystem::ConsentStatus().Value();
    if (consent == ConsentState::Granted) sdk_.SetConsent(true);
    else if (consent == ConsentState::Revoked) sdk_.SetConsent(false); // a withdrawal must reach the SDK too
    sdk_.SetUserId(AppInfo::hostname());
    // Callbacks first: an SDK that answers inside its initialisation is heard.
    sdk_.SetCallbacks(MakeCallbacks());
    if (DemandOnly()) sdk_.InitDemandOnly(key, {});
    else sdk_.Init(key);
    // Loads start after the SDK's init call, each behind its own config switch.
    if (ConfOn(&ConfigBase::ads_show_interstitial)) PrepInterstitial();
    if (ConfOn(&ConfigBase::ads_show_rewarded)) PrepRewarded();
    if (ConfOn(&ConfigBase::ads_show_banner_ads)) {
        if (AdsEnvironment::IsGameReady()) {
            PrepBanner();
        } else {
            // The handler may run much later, so it holds the adapter weakly and does nothing if
            // the adapter is gone.
            std::weak_ptr<ISAds> weak = std::static_pointer_cast<ISAds>(shared_from_this());
            // The handler has to exist before OnGameReady can return the handle that ends it. Both
            // therefore share this heap slot, which is filled in after the handler is made.
            auto once = std::make_shared<AdsHooks::Unsubscribe>();
            *once = AdsEnvironment::OnGameReady([weak, once] {
                if (auto end = std::move(*once)) end(); // once
                // A banner that became ready in the meantime is not loaded a second time.
                if (auto self = weak.lock(); self && !self->bannerReady) self->PrepBanner();
            });
        }
    }
}

void ISAds::PrepInterstitial() {
    std::string id = "0";
    if (DemandOnly()) {
        // The list keeps the order in which placements were first required, so its front stays the
        // same when more are added; lastRequiredAdPlacement serves while the list is empty.
        const AdPlacement first = RequiredInterstitialPlacements().empty() ? lastRequiredAdPlacement : RequiredInterstitialPlacements().front();
        id = GetAdunitID(AdType::VideoInterstitial, first).value_or("");
        sdk_.LoadDemandOnlyInterstitial(id);
    } else {
        sdk_.LoadInterstitial();
    }
    Base_AdLoading(AdType::VideoInterstitial, id);
}

// Asks nothing of the SDK and just records that loading began; readiness arrives later through
// OnRewardedAvailability.
void ISAds::PrepRewarded() { Base_AdLoading(AdType::VideoRewarded, "0"); }

// The answer comes through the bannerLoaded callback, which sets bannerReady and bannerShowing.
void ISAds::PrepBanner() { sdk_.LoadBanner(engine::MediationBannerSize::Smart, engine::BannerPosition::Bottom); }

engine::Task<void> ISAds::RetryInterstitial(std::weak_ptr<ISAds> weak) {
    ConfigBase* conf = AdsEnvironment::Config();
    std::shared_ptr<ISAds> self = weak.lock();
    if (!self || !conf) co_return;
    // Load failures and show failures draw on the same count. Starting from 0 with a limit of 3,
    // the first three failures each schedule a load and the fourth is just logged.
    if (self->errorCounts_ >= conf->ads_admob_fail_max_retries) {
        DebugX::Log("ISAds: won't load interstitials again as the error count is too high");
        co_return;
    }
    // Raised before the wait, so another failure that arrives during the sleep already sees it.
    ++self->errorCounts_;
    const float sleep = conf->ads_admob_fail_sleep_sec;
    // Gives up the strong reference so the sleeping coroutine does not keep the adapter alive.
    // From here on the adapter may be reached only by locking weak again.
    self.reset();
    // The config's seconds become whole milliseconds, so 1.5 gives 1500; zero or a negative value
    // gives no delay. The setting was read before the wait, so conf is not touched after it.
    co_await engine::DelayScaled(sleep > 0 ? static_cast<int64_t>(std::floor(static_cast<double>(sleep) * 1000.0)) : 0);
    if (std::shared_ptr<ISAds> again = weak.lock()) again->PrepInterstitial();
}

// ---------------------------------------------------------------------------------------------
// Readiness and shows
// ---------------------------------------------------------------------------------------------

bool ISAds::Abs_IsReadyInAdSystem(AdType type, AdPlacement placement) {
    if (DemandOnly()) {
        // A placement without an id counts as not ready, and the SDK is not asked about it.
        const std::string id = GetAdunitID(type, placement).value_or("");
        if (type == AdType::VideoRewarded) return !id.empty() && sdk_.IsDemandOnlyRewardedVideoAvailable(id);
        if (type == AdType::VideoInterstitial) return !id.empty() && sdk_.IsDemandOnlyInterstitialReady(id);
        return false;
    }
    // The ordinary mode ignores the placement: the SDK gives one answer per ad type, whichever
    // placement is asked for.
    switch (type) {
    case AdType::Banner: return bannerReady;
    case AdType::VideoInterstitial: return sdk_.IsInterstitialReady();
    case AdType::VideoRewarded: return sdk_.IsRewardedVideoAvailable();
    default: return false;
    }
}

// Starts the show and returns without a result; the opening, the close or a failure comes back
// through the callbacks. The ordinary calls receive the optional id as it is, so a placement
// without one reaches the SDK as none.
void ISAds::Abs_DoShowVideo(AdType type, AdPlacement placement) {
    const std::optional<std::string> id = GetAdunitID(type, placement);
    if (DemandOnly()) {
        if (type == AdType::VideoInterstitial) sdk_.ShowDemandOnlyInterstitial(id.value_or(""));
        else if (type == AdType::VideoRewarded) sdk_.ShowDemandOnlyRewardedVideo(id.value_or(""));
        return;
    }
    if (type == AdType::VideoInterstitial) sdk_.ShowInterstitial(id);
    else if (type == AdType::VideoRewarded) sdk_.ShowRewardedVideo(id);
}

void ISAds::OnPauseChanged(bool pauseStatus) { sdk_.OnApplicationPause(pauseStatus); }

// ---------------------------------------------------------------------------------------------
// Banner
// ---------------------------------------------------------------------------------------------

void ISAds::Abs_DoShowBanner() {
    // A repeated request for a banner already up ends here, so it does not report a second start.
    if (!bannerReady || bannerShowing) return;
    sdk_.DisplayBanner();
    // Set before the report, so code run by Base_AdStart sees the banner as showing. It also stops
    // a HideBannerLoop still running, which would otherwise hide this banner on the next frame.
    bannerShowing = true;
    Base_AdStart(AdType::Banner);
}

void ISAds::Abs_DoHideBanner(bool destroy) {
    // Must be cleared before HideBannerLoop starts, because the loop ends as soon as it finds the
    // flag set.
    bannerShowing = false;
    if (destroy) {
        sdk_.DestroyBanner();
        // A destroyed banner has to be loaded again before Abs_DoShowBanner will act. The early
        // return also skips the loop, as no banner is left to hide.
        bannerReady = false;
        return;
    }
    sdk_.HideBanner();
    (void)HideBannerLoop(std::static_pointer_cast<ISAds>(shared_from_this()));
}

// The SDK may put a freshly loaded banner back up: hide it again each frame for a second.
engine::Task<void> ISAds::HideBannerLoop(std::weak_ptr<ISAds> weak) {
    const float start = GetTime();
    for (;;) {
        co_await engine::Yield();
        // Locked anew each frame and released at the end of the loop body, so no strong reference
        // is held across the Yield.
        std::shared_ptr<ISAds> self = weak.lock();
        // The limit runs on the ad clock: a loop started at 20.0 ends on the first frame at 21.0
        // or later, or sooner if the banner is shown again.
        if (!self || self->bannerShowing || GetTime() - start >= 1.0f) co_return;
        self->sdk_.HideBanner();
    }
}

// ---------------------------------------------------------------------------------------------
// Callbacks
// ---------------------------------------------------------------------------------------------

void ISAds::OnRewardedAvailability(bool ready) {
    // Turns the SDK's on/off signal into reports. Once the network has answered for rewarded
    // videos, a loss of availability is just logged; before that it is reported as a failed load.
    if (ready) {
        Base_AdReady(AdType::VideoRewarded);
    } else if (StateOf(AdType::VideoRewarded).init_state_known) {
        DebugX::Log(kRewardedUnavailable);
    } else {
        Base_AdLoadFailedError(AdType::VideoRewarded, kRewardedUnavailable);
    }
}

void ISAds::OnImpression(const engine::MediationImpression& imp) {
    // The lower-case copy serves the search alone, and the event carries imp.adUnit unchanged.
    // Going through unsigned char keeps tolower defined for bytes above 127.
    std::string unit = imp.adUnit;
    std::transform(unit.begin(), unit.end(), unit.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // An ad unit such as "Banner" is matched by its text. Anything else is put down to lastType,
    // the last video handed to the network or armed for a delayed show.
    const AdType type = unit.find("banner") != std::string::npos ? AdType::Banner : lastType;
    Json data = {{"auctionId", imp.auctionId},       {"adUnit", imp.adUnit},
                 {"country", imp.country},           {"ab", imp.ab},
                 {"segmentName", imp.segmentName},   {"placement", imp.placement},
                 {"adNetwork", imp.adNetwork},       {"instanceName", imp.instanceName},
                 {"instanceId", imp.instanceId},     {"revenue", imp.revenue},
                 {"precision", imp.precision},       {"lifetimeRevenue", imp.lifetimeRevenue},
                 {"encryptedCPM", imp.encryptedCPM}};
    ZanticAnalytics::Ads_ViewData(ZanticAnalytics::Merge(GetEventData(type, GetPlacement(type), std::nullopt, nullptr), data));
}

// Builds the table that carries SDK events into the Base_ steps. The callbacks hold the adapter
// weakly, so the SDK's copy of the table does not own it. Rewarded, banner and impression entries
// are set in both modes, the interstitial entries for one mode.
engine::MediationCallbacks ISAds::MakeCallbacks() {
    std::weak_ptr<ISAds> w = std::static_pointer_cast<ISAds>(shared_from_this());
    const char* s = "isads";
    using T = AdType;
    engine::MediationCallbacks c;
    // Read once for the whole table, so one set of interstitial entries is filled and the other
    // stays as constructed.
    const bool demandOnly = DemandOnly();
    if (demandOnly) {
        c.demandOnlyInterstitialReady = Guard<ISAds, const std::string&>(w, s, [](ISAds& a, const std::string&) { a.Base_AdReady(T::VideoInterstitial); });
        c.demandOnlyInterstitialLoadFailed = Guard<ISAds, const std::string&, const std::string&>(w, s, [](ISAds& a, const std::string&, const std::string& e) {
            a.Base_AdLoadFailedError(T::VideoInterstitial, e);
            (void)RetryInterstitial(std::static_pointer_cast<ISAds>(a.shared_from_this()));
        });
        // A failed show takes the same path as a failed load: it is reported through the same
        // step, then uses up one of the limited retries.
        c.demandOnlyInterstitialShowFailed = Guard<ISAds, const std::string&, const std::string&>(w, s, [](ISAds& a, const std::string&, const std::string& e) {
            a.Base_AdLoadFailedError(T::VideoInterstitial, e);
            (void)RetryInterstitial(std::static_pointer_cast<ISAds>(a.shared_from_this()));
        });
        c.demandOnlyInterstitialClicked = Guard<ISAds, const std::string&>(w, s, [](ISAds& a, const std::string&) { a.Base_AdClick(T::VideoInterstitial); });
        c.demandOnlyInterstitialOpened = Guard<ISAds, const std::string&>(w, s, [](ISAds& a, const std::string&) { a.Base_AdStart(T::VideoInterstitial); });
        c.demandOnlyInterstitialClosed = Guard<ISAds, const std::string&>(w, s, [](ISAds& a, const std::string&) {
            // The close is reported before the next load begins, so the finished show is dealt
            // with before Base_AdLoading runs for the new ad. An interstitial has no reward to
            // miss and therefore closes as Finished.
            a.Base_AdFinishedAndClosed(T::VideoInterstitial, ShowResult::Finished);
            a.PrepInterstitial();
        });
    } else {
        c.interstitialReady = Guard<ISAds>(w, s, [](ISAds& a) { a.Base_AdReady(T::VideoInterstitial); });
        c.interstitialLoadFailed = Guard<ISAds, const std::string&>(w, s, [](ISAds& a, const std::string& e) {
            a.Base_AdLoadFailedError(T::VideoInterstitial, e);
            (void)RetryInterstitial(std::static_pointer_cast<ISAds>(a.shared_from_this()));
        });
        // In this mode the SDK's show-succeeded event serves as the opening that Base_AdStart
        // reports.
        c.interstitialShowSucceeded = Guard<ISAds>(w, s, [](ISAds& a) { a.Base_AdStart(T::VideoInterstitial); });
        c.interstitialShowFailed = Guard<ISAds, const std::string&>(w, s, [](ISAds& a, const std::string& e) {
            a.Base_AdLoadFailedError(T::VideoInterstitial, e);
            (void)RetryInterstitial(std::static_pointer_cast<ISAds>(a.shared_from_this()));
        });
        c.interstitialClicked = Guard<ISAds>(w, s, [](ISAds& a) { a.Base_AdClick(T::VideoInterstitial); });
        c.interstitialClosed = Guard<ISAds>(w, s, [](ISAds& a) {
            a.Base_AdFinishedAndClosed(T::VideoInterstitial, ShowResult::Finished);
            a.PrepInterstitial();
        });
    }
    c.rewardedClicked = Guard<ISAds>(w, s, [](ISAds& a) { a.Base_AdClick(T::VideoRewarded); });
    c.rewardedClosed = Guard<ISAds>(w, s, [](ISAds& a) {
        // Finished requires that rewardedRewarded has run since this video opened; otherwise the
        // close counts as Skipped.
        a.Base_AdFinishedAndClosed(T::VideoRewarded, a.rewardAchieved ? ShowResult::Finished : ShowResult::Skipped);
    });
    c.rewardedOpened = Guard<ISAds>(w, s, [](ISAds& a) {
        // Clears the flag left by the previous video; without this, a second video closed early
        // would still end as Finished.
        a.rewardAchieved = false;
        a.Base_AdStart(T::VideoRewarded);
    });
    c.rewardedRewarded = Guard<ISAds, const std::string&, int>(w, s, [](ISAds& a, const std::string& name, int amount) {
        // Set before the report, so code run by Base_UserEarnedReward already sees the reward as
        // granted.
        a.rewardAchieved = true;
        a.Base_UserEarnedReward(Reward{name, static_cast<double>(amount)});
    });
    c.rewardedAvailabilityChanged = Guard<ISAds, bool>(w, s, [](ISAds& a, bool ready) { a.OnRewardedAvailability(ready); });
    // Unlike an interstitial failure this schedules no retry, in keeping with PrepRewarded, which
    // makes no load call.
    c.rewardedShowFailed = Guard<ISAds, const std::string&>(w, s, [](ISAds& a, const std::string& e) { a.Base_AdLoadFailedError(T::VideoRewarded, e); });
    c.rewardedDemandOnlyLoaded = Guard<ISAds, const std::string&>(w, s, [](ISAds& a, const std::string&) { a.OnRewardedAvailability(true); });
    c.bannerLoaded = Guard<ISAds>(w, s, [](ISAds& a) {
        DebugX::Log("ISAds: banner loaded");
        // Both flags are set before Base_AdReady, because that report may lead to the banner being
        // hidden again. Setting bannerShowing afterwards would undo the hide and stop
        // HideBannerLoop. While the flag is set, Abs_DoShowBanner returns without a second
        // DisplayBanner.
        a.bannerReady = true;
        a.bannerShowing = true; // the SDK shows a banner as soon as it has loaded
        a.Base_AdReady(T::Banner);
    });
    c.bannerLoadFailed = Guard<ISAds, const std::string&>(w, s, [](ISAds& a, const std::string& e) { a.Base_AdLoadFailedError(T::Banner, e); });
    c.bannerClicked = Guard<ISAds>(w, s, [](ISAds& a) { a.Base_AdClick(T::Banner); });
    c.bannerScreenPresented = Guard<ISAds>(w, s, [](ISAds& a) { a.Base_AdBannerFullscreenShow(T::Banner); });
    c.bannerScreenDismissed = Guard<ISAds>(w, s, [](ISAds& a) { a.Base_AdBannerFullscreenClose(T::Banner); });
    c.bannerLeftApplication = Guard<ISAds>(w, s, [](ISAds& a) { a.Base_AdLeavingApp(T::Banner); });
    c.impression = Guard<ISAds, const engine::MediationImpression&>(w, s, [](ISAds& a, const engine::MediationImpression& i) { a.OnImpression(i); });
    return c;
}

} // namespace Zantic::Zanlib

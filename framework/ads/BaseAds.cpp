/*
 * Holds the network-independent half of an ad adapter: one State per ad type is taken through
 * loading, ready, showing and ended, while the Abs_ calls do the network's own work. ShowVideo
 * marks the type as showing, opens a completion source and starts the network; the Base_ steps
 * report back, and HandleAdCleanup ends the show and resumes the waiter. A request that finds no
 * ad can arm a late interstitial, which Base_AdReady fires. Watchdogs cover a silent start-up and
 * a hanging show. One host, shared by all adapters, decides on late shows and on banners that
 * become ready.
 */
#include "framework/ads/BaseAds.h"

#include "engine/async/Scheduler.h"
#include "framework/ads/AdsHooks.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/TimeUtils.h"
#include "framework/analytics/BeaconRecords.h"
#include "framework/state/ConfigBase.h"

#include <fmt/format.h>

#include <cmath>

namespace Zantic::Zanlib {

namespace {

// Not owned, and null when no facade is attached, so each use checks it; whoever sets it must
// clear it before the host is destroyed.
BaseAds::IHost* gHost = nullptr;

// A type must be listed here to have a State; StateOf uses at(), which throws for a missing one.
constexpr AdType kAllTypes[] = {AdType::None, AdType::Banner, AdType::VideoInterstitial, AdType::VideoRewarded, AdType::Native};

// Whole milliseconds of a seconds setting; negatives and non-numbers count as 0.
int64_t WholeMs(float seconds) {
    if (!(seconds > 0)) return 0;
    const double ms = std::floor(static_cast<double>(seconds) * 1000.0);
    // The cap keeps the cast defined for huge or infinite settings. Flooring works on the stored
    // float: 0.5 gives 500, while 0.7f is held slightly below 0.7 and gives 699.
    return ms > 9.0e15 ? static_cast<int64_t>(9.0e15) : static_cast<int64_t>(ms);
}

} // namespace

BaseAds::BaseAds(std::string name, bool testMode_) : adsystem(name), serving_adsystem(std::move(name)), testMode(testMode_) {
    // Filled before Init as well, so status queries on a fresh adapter find an entry.
    for (AdType t : kAllTypes) states_[t] = State{};
}

BaseAds::~BaseAds() = default;

void BaseAds::SetHost(IHost* host) { gHost = host; }
BaseAds::IHost* BaseAds::Host() { return gHost; }

// Returns a reference to one process-wide setting. WatchShow copies it when it starts, so a change
// affects only later shows.
BaseAds::WatchdogSeconds& BaseAds::ShowWatchdogSeconds() {
    static WatchdogSeconds s;
    return s;
}

float BaseAds::GetTime() { return TimeUtils::RealtimeSinceStartup(); }

std::string BaseAds::MaskedId(const std::string& id) {
    // Empty ids and these two literal values pass unchanged; others become a fixed-length tag, for
    // example "a" gives id-e40c292c.
    if (id.empty() || id == "0" || id == "single") return id;
    uint32_t h = 2166136261u; // FNV-1a: stable across runs and builds
    for (unsigned char c : id) h = (h ^ c) * 16777619u;
    return fmt::format("id-{:08x}", h);
}

BaseAds::State& BaseAds::StateOf(AdType type) { return states_.at(type); }
const BaseAds::State& BaseAds::StateOf(AdType type) const { return states_.at(type); }

// ---------------------------------------------------------------------------------------------
// Init and the start-up watchdog
// ---------------------------------------------------------------------------------------------

void BaseAds::Init() {
    ZAN_MAIN_THREAD_ONLY;
    // Network setup runs once, while the placement request and the response check below run on
    // each call.
    if (!initialized_) {
        // Set before Abs_DoInit, so a nested Init from there cannot start the network twice.
        initialized_ = true;
        for (AdType t : kAllTypes) states_[t] = State{};
        Abs_DoInit();
    }
    Abs_InterstitialPlacementRequired();
    if (!AdsEnvironment::IsEditor()) {
        // Without a config the wait is 0 seconds.
        ConfigBase* conf = AdsEnvironment::Config();
        (void)CheckNetworkResponse(weak_from_this(), conf ? conf->ads_expected_response_sec : 0.0f);
    }
}

// Holds just a weak pointer during the wait, so the check does not keep a dropped adapter alive.
engine::Task<void> BaseAds::CheckNetworkResponse(std::weak_ptr<BaseAds> weak, float seconds) {
    try {
        co_await engine::DelayScaled(WholeMs(seconds));
        std::shared_ptr<BaseAds> self = weak.lock();
        if (!self) co_return;
        // An answer for either video type is enough, and a failed load counts as an answer too.
        if (self->StateOf(AdType::VideoInterstitial).init_state_known || self->StateOf(AdType::VideoRewarded).init_state_known)
            co_return;
        const std::string err = fmt::format("No response from {}:{} after {} seconds", self->adsystem, self->serving_adsystem, seconds);
        ZanticAnalytics::Error("ads.no_response",
                               self->GetEventData(AdType::VideoInterstitial, self->GetPlacement(AdType::VideoInterstitial),
                                                  std::nullopt, Json{{"err", err}}),
                               true);
    } catch (const std::exception& e) {
        ZanticAnalytics::Exception("ads_CheckNetworkResponse", e);
    }
}

// ---------------------------------------------------------------------------------------------
// Placements
// ---------------------------------------------------------------------------------------------

void BaseAds::RequireInterstitialPlacement(AdPlacement placement) {
    // Set before the duplicate test, so requiring a known placement again still makes it the
    // default for later shows.
    lastRequiredAdPlacement = placement;
    for (AdPlacement p : requiredInterstitialPlacements_)
        if (p == placement) return;
    requiredInterstitialPlacements_.push_back(placement);
}

AdPlacement BaseAds::GetPlacement(AdType type) const {
    // Prefers the placement last used for this type and falls back to the last required one;
    // GetLastPlacement returns the raw value, which may be None.
    const AdPlacement p = StateOf(type).placement;
    return p != AdPlacement::None ? p : lastRequiredAdPlacement;
}

AdPlacement BaseAds::GetLastPlacement(AdType type) const { return StateOf(type).placement; }
bool BaseAds::Base_IsReadyByState(AdType type) const { return StateOf(type).is_ready; }
bool BaseAds::IsInterstitialInitStateKnown() const { return initialized_ && StateOf(AdType::VideoInterstitial).init_state_known; }
bool BaseAds::IsRewardedInitStateKnown() const { return initialized_ && StateOf(AdType::VideoRewarded).init_state_known; }

// ---------------------------------------------------------------------------------------------
// Status
// ---------------------------------------------------------------------------------------------

float BaseAds::LastVideoEndTime() const {
    if (!initialized_) return 0;
    return std::max(StateOf(AdType::VideoInterstitial).end_time, StateOf(AdType::VideoRewarded).end_time);
}

bool BaseAds::IsVideoPlaying() const {
    if (!initialized_) return false;
    if (StateOf(AdType::VideoInterstitial).is_showing || StateOf(AdType::VideoRewarded).is_showing) return true;
    // An empty optional means the network cannot tell, which counts as not playing.
    return IsActuallyShowingVideo().value_or(false);
}

bool BaseAds::IsBannerShowing() const { return initialized_ && StateOf(AdType::Banner).is_showing; }
// Asks the network directly, whereas Base_IsReadyByState relies on the flag kept by the reporting
// steps.
bool BaseAds::IsRewardedAdReadyDontUse() { return Abs_IsReadyInAdSystem(AdType::VideoRewarded, lastRequiredAdPlacement); }
bool BaseAds::IsInterstitialAdReadyDontUse() { return Abs_IsReadyInAdSystem(AdType::VideoInterstitial, lastRequiredAdPlacement); }

// ---------------------------------------------------------------------------------------------
// Event data
// ---------------------------------------------------------------------------------------------

IAds::Json BaseAds::GetEventData(AdType type, AdPlacement placement, const std::optional<std::string>& sourceEvent,
                                 const Json& extra) {
    const State& st = StateOf(type);
    // The caller's source wins, then the one stored by the last request, then "N/A".
    std::string source = sourceEvent ? *sourceEvent : (!st.sourceEvent.empty() ? st.sourceEvent : std::string("N/A"));
    std::optional<float> playTime = GetPlayTime(st);
    Json payload = Json::object();
    payload["adsystem"] = adsystem;
    payload["serving_adsystem"] = serving_adsystem;
    payload["type"] = AdTypeName(type);
    payload["placement"] = AdPlacementName(placement);
    payload["placement_id"] = MaskedId(st.placement_id);
    payload["sourceEvent"] = source;
    // HandleAdCleanup raises the number only after the finish event is built, so all events of one
    // show carry the same value.
    payload["ad_num"] = st.ad_num;
    payload["playTime"] = playTime ? FloatJson(*playTime) : Json(nullptr);
    return ZanticAnalytics::MergeAll({externalStats_, extra, Abs_GetAdSystemCommonEventData(), payload});
}

IAds::Json BaseAds::NotReadyData(AdType type, AdPlacement placement, const std::string& sourceEvent) {
    return GetEventData(type, placement, sourceEvent, Abs_GetNotReadyEventData(type));
}

std::optional<float> BaseAds::GetPlayTime(const State& state) const {
    if (!state.start_time) return std::nullopt;
    return GetTime() - *state.start_time;
}

// ---------------------------------------------------------------------------------------------
// Video show
// ---------------------------------------------------------------------------------------------

engine::Task<ShowResult> BaseAds::ShowVideo(AdType type, std::optional<AdPlacement> placementIn, std::string sourceEvent,
                                            float maxDelay, std::function<void()> callbackBeforeShow, bool dryRun) {
    ZAN_MAIN_THREAD_ONLY;
    // The strong reference also keeps the State reference below valid across the await.
    std::shared_ptr<BaseAds> keep = weak_from_this().lock(); // alive until the show ends
    const AdPlacement placement = placementIn.value_or(lastRequiredAdPlacement);
    State& st = StateOf(type);

    // Overlap: the running show is left alone.
    if (IsActuallyShowingVideo().value_or(false) || st.is_showing) {
        const char* who = IsActuallyShowingVideo().value_or(false) ? "adsystem" : "state";
        ZanticAnalytics::Ads_Overlapping(GetEventData(type, placement, sourceEvent,
                                                      Json{{"overlap_source", who}, {"overlap_sourceEvent", sourceEvent}}));
        co_return ShowResult::Failed;
    }

    // Stored before the dry-run exit, so a dry run also changes the source and placement that
    // later events fall back to.
    st.sourceEvent = sourceEvent;
    st.placement = placement;
    const bool ready = Abs_IsReadyInAdSystem(type, placement);
    if (dryRun) co_return ready ? ShowResult::Finished : ShowResult::Failed;

    if (ready) {
        // Marked before the event and the callback, so a nested request of this type is turned
        // away as an overlap.
        st.is_showing = true;
        st.start_time = GetTime();
        lastType = type;
        ZanticAnalytics::Ads_RequestShow(static_cast<int32_t>(type), GetEventData(type, placement, sourceEvent, nullptr));
        // Must exist before the network starts, since a network may finish inside its own call.
        // The task is taken now because HandleAdCleanup drops the source.
        st.completionTask.emplace();
        engine::Task<ShowResult> done = st.completionTask->GetTask();
        try {
            if (callbackBeforeShow) callbackBeforeShow();
        } catch (...) {
            // Without this the type would stay marked as showing and block later requests; the
            // exception then travels on to the caller.
            HandleAdCleanup(st, ShowResult::Failed); // nothing went on screen
            throw;
        }
        StartNetworkShow(type, placement);
        if (!st.completionTask) co_return st.completionState; // ended inside the network's call
        co_return co_await done;
    }

    // Stored even when it is 0, so a new request that is not ready disarms an earlier late show.
    st.maxDelayToShowWhenReady = maxDelay;
    if (maxDelay > 0) {
        // Here the start time marks the request rather than a show; HandleDelayedShow measures the
        // wait from it.
        st.start_time = GetTime();
        lastType = type;
        ZanticAnalytics::Ads_NotReadyWithDelay(NotReadyData(type, placement, sourceEvent));
    } else {
        st.start_time.reset();
        ZanticAnalytics::Ads_NotReady(NotReadyData(type, placement, sourceEvent));
    }
    // The caller gets Failed even when a late show is armed; that show later runs with nobody
    // waiting for it.
    co_return ShowResult::Failed;
}

void BaseAds::StartNetworkShow(AdType type, AdPlacement placement) {
    State& st = StateOf(type);
    // The number tells this show from later ones of the same type, so an old watchdog cannot end a
    // newer show.
    const uint64_t serial = ++st.showSerial;
    st.opened = false;
    Abs_DoShowVideo(type, placement);
    // No watchdog is needed when the show already ended inside the network's call.
    if (st.is_showing && st.showSerial == serial) (void)WatchShow(weak_from_this(), type, serial);
}

// Ends a show the network leaves hanging, so the game and the next request are not blocked.
engine::Task<void> BaseAds::WatchShow(std::weak_ptr<BaseAds> weak, AdType type, uint64_t serial) {
    const WatchdogSeconds limits = ShowWatchdogSeconds();
    // With open 10 and close 60, the first check comes after 10 seconds. A show not opened by then
    // is ended; an opened one gets 50 more, 60 in total. With open 90 and close 60, the first wait
    // is 60 and the second 0.
    co_await engine::DelayRealtime(WholeMs(std::min(limits.open, limits.close)));
    for (int phase = 0; phase < 2; ++phase) {
        std::shared_ptr<BaseAds> self = weak.lock();
        if (!self) co_return;
        State& st = self->StateOf(type);
        if (!st.is_showing || st.showSerial != serial) co_return;
        if (phase == 0 && st.opened) {
            // Released before the second wait, so the watchdog does not keep the adapter alive.
            self.reset();
            co_await engine::DelayRealtime(WholeMs(limits.close - std::min(limits.open, limits.close)));
            continue;
        }
        const float waited = phase == 0 ? std::min(limits.open, limits.close) : limits.close;
        // Completes the waiting show as Failed and frees the type; only then is the adapter told
        // that the show was abandoned.
        self->Base_AdLoadFailedError(type, fmt::format("No answer from {} to the show after {} seconds", self->serving_adsystem, waited));
        self->OnShowAbandoned(type);
        co_return;
    }
}

void BaseAds::HandleAdCleanup(State& state, ShowResult result) {
    state.completionState = result;
    if (result != ShowResult::Failed) ++state.ad_num;
    state.is_showing = false;
    if (state.completionTask) {
        // The source is copied out and cleared before it is completed, because the resumed code
        // may start a new show on this State and install its own source, which a later reset would
        // wipe out.
        engine::TaskCompletionSource<ShowResult> waiter = *state.completionTask;
        state.completionTask.reset();
        (void)waiter.TrySetResult(result); // the waiting show resumes here
    }
}

void BaseAds::HandleDelayedShow(AdType type, State& state) {
    // A delay of 0 means nothing is armed; other ad types are not shown late.
    if (type != AdType::VideoInterstitial || !(state.maxDelayToShowWhenReady > 0)) return;
    const AdPlacement placement = GetPlacement(AdType::VideoInterstitial);
    // With a request at 100 s and a delay of 5, an ad ready at 103 s goes on to the checks below,
    // and so does one at exactly 105; at 106 it has expired.
    if (state.start_time && GetTime() - *state.start_time > state.maxDelayToShowWhenReady) {
        state.maxDelayToShowWhenReady = 0; // expired: disarmed
        ZanticAnalytics::Ads_NotReadyDelayTooShort(NotReadyData(type, placement, state.sourceEvent));
        return;
    }
    // The request stays armed on this path, so the next ready report tries again while time
    // remains.
    if (!Abs_IsReadyInAdSystem(AdType::VideoInterstitial, placement)) {
        ZanticAnalytics::Warn("ads_not_ready_after_load", GetEventData(type, placement, std::nullopt, nullptr));
        return;
    }
    // Disarmed before the two tests below, so a running show or a refusal by the host uses up the
    // late show.
    state.maxDelayToShowWhenReady = 0; // fires once
    if (state.is_showing) return;      // another show is on screen
    if (IHost* host = Host(); host && !host->AllowDelayedShow(*this, state.sourceEvent)) return;
    // No completion source is made here, since the original request has already returned;
    // HandleAdCleanup copes with its absence.
    state.is_showing = true;
    ZanticAnalytics::Ads_ShowDelayed(GetEventData(type, placement, std::nullopt, nullptr));
    StartNetworkShow(AdType::VideoInterstitial, placement);
}

// ---------------------------------------------------------------------------------------------
// Banner
// ---------------------------------------------------------------------------------------------

bool BaseAds::ShowBanner(const std::string& sourceEvent) {
    ZAN_MAIN_THREAD_ONLY;
    // Remembered even when no banner is loaded, so Base_AdReady can show it once it arrives.
    bannerShowRequested = true;
    State& st = StateOf(AdType::Banner);
    // A repeated request succeeds without another event or network call.
    if (st.is_showing) return true;
    st.sourceEvent = sourceEvent;
    if (!Abs_IsReadyInAdSystem(AdType::Banner, AdPlacement::Regular)) {
        st.start_time.reset();
        ZanticAnalytics::Ads_NotReady(NotReadyData(AdType::Banner, AdPlacement::Regular, sourceEvent));
        return false;
    }
    st.is_showing = true;
    st.start_time = GetTime();
    ZanticAnalytics::Ads_RequestShow(static_cast<int32_t>(AdType::Banner),
                                     GetEventData(AdType::Banner, AdPlacement::Regular, sourceEvent, nullptr));
    Abs_DoShowBanner();
    return true;
}

void BaseAds::HideBanner(bool destroy) {
    ZAN_MAIN_THREAD_ONLY;
    // Runs even when the flag says nothing is showing, as Base_AdReady uses it on a banner that
    // has just loaded.
    Abs_DoHideBanner(destroy);
    StateOf(AdType::Banner).is_showing = false;
}

// ---------------------------------------------------------------------------------------------
// Reporting steps
// ---------------------------------------------------------------------------------------------

void BaseAds::Base_AdLoading(AdType type, const std::string& placement_id) {
    DebugX::Log(fmt::format("Loading {} ad with placement {}", AdTypeName(type), MaskedId(placement_id)));
    State& st = StateOf(type);
    // Readiness is withdrawn for the duration of the load, until Base_AdReady sets it again.
    st.is_ready = false;
    st.placement_id = placement_id;
}

// Records which placement is in use without touching readiness, unlike Base_AdLoading.
void BaseAds::MarkPlacementId(AdType type, AdPlacement placement, const std::string& placement_id) {
    State& st = StateOf(type);
    st.placement = placement;
    st.placement_id = placement_id;
}

void BaseAds::Base_AdReady(AdType type) {
    State& st = StateOf(type);
    st.is_ready = true;
    st.init_state_known = true;
    ZanticAnalytics::Ads_Ready(GetEventData(type, GetPlacement(type), std::nullopt, nullptr));
    // Comes after the ready event, so a late show is logged after the load that made it possible.
    HandleDelayedShow(type, st);
    if (type != AdType::Banner) return;
    if (IHost* host = Host()) {
        // A banner is shown only if one was requested and the host agrees; in every other case the
        // host is told to hide it.
        if (bannerShowRequested && host->ShowBannerFromAdapter(*this, "ready")) return;
        host->HideBannerFromAdapter(*this);
    } else {
        HideBanner(false); // no facade serves through this adapter: keep the banner off screen
    }
}

void BaseAds::Base_AdLoadFailedError(AdType type, const std::string& message) {
    State& st = StateOf(type);
    // A failure also settles the init state, which stops CheckNetworkResponse from reporting a
    // silent network.
    st.init_state_known = true;
    ZanticAnalytics::Ads_Error(GetEventData(type, GetPlacement(type), std::nullopt, Json{{"message", message}}));
    HandleAdCleanup(st, ShowResult::Failed);
}

void BaseAds::Base_AdStart(AdType type) {
    // Moves the watchdog from the open limit to the longer wait for closing, if the ad opens
    // before the first check.
    StateOf(type).opened = true;
    ZanticAnalytics::Ads_Start(static_cast<int32_t>(type), GetEventData(type, GetPlacement(type), std::nullopt, nullptr));
}

void BaseAds::Base_AdFinishedAndClosed(AdType type, ShowResult result) {
    State& st = StateOf(type);
    st.end_time = GetTime();
    // Sent before the cleanup, which raises ad_num and resumes the waiter; the event must describe
    // the show that has just ended.
    ZanticAnalytics::Ads_Finish(static_cast<int32_t>(type),
                                GetEventData(type, GetPlacement(type), std::nullopt, Json{{"result", ShowResultName(result)}}));
    HandleAdCleanup(st, result);
}

// Only reports the reward; the show's result comes with Base_AdFinishedAndClosed.
void BaseAds::Base_UserEarnedReward(const Reward& reward) {
    ZanticAnalytics::Ads_UserEarnedReward(GetEventData(AdType::VideoRewarded, GetPlacement(AdType::VideoRewarded), std::nullopt,
                                                       Json{{"reward_amount", reward.Amount}, {"reward_type", reward.Type}}));
}

void BaseAds::Base_AdClick(AdType type) {
    ZanticAnalytics::Ads_Click(static_cast<int32_t>(type), GetEventData(type, GetPlacement(type), std::nullopt, nullptr));
}

void BaseAds::Base_AdLeavingApp(AdType type) {
    ZanticAnalytics::Ads_LeavingApp(GetEventData(type, GetPlacement(type), std::nullopt, nullptr));
}

void BaseAds::Base_AdBannerFullscreenShow(AdType type) {
    ZanticAnalytics::Ads_BannerFullscreenShow(GetEventData(type, GetPlacement(type), std::nullopt, nullptr));
}

void BaseAds::Base_AdBannerFullscreenClose(AdType type) {
    ZanticAnalytics::Ads_BannerFullscreenClose(GetEventData(type, GetPlacement(type), std::nullopt, nullptr));
}

// Sends the event only: the show stays marked as running until a finish, a failure or the watchdog
// ends it.
void BaseAds::Base_AdAbort(AdType type) {
    ZanticAnalytics::Ads_Abort(GetEventData(type, GetPlacement(type), std::nullopt, nullptr));
}

} // namespace Zantic::Zanlib

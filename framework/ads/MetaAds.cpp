/*
 * Puts several network adapters behind one ad source and decides which of them takes the next
 * call. The constructor turns the letters of the source name into the adapter list and gives each
 * adapter its placement; currIdx then marks the one serving. Except in Mediation mode or on a dry
 * run, ShowVideo first moves that index towards an adapter with a loaded ad; it then starts the
 * show and, unless dry, sets the index for the next one. Banners and event data go to the current
 * adapter, while start-up and pause changes go to the whole list.
 */
#include "framework/ads/MetaAds.h"

#include "framework/ads/AdsSystem.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"

#include <algorithm>

namespace Zantic::Zanlib {

MetaAds::MetaAds(bool testMode, std::string ads_source, AdsMode mode) : mode_(mode) {
    (void)testMode;
    std::string letters = ads_source.size() > 3 ? ads_source.substr(3) : std::string();
    bool b = false;
    if (letters.size() >= 2 && letters.compare(letters.size() - 2, 2, "_B") == 0) {
        letters.resize(letters.size() - 2);
        b = true;
    }
    for (char c : letters) ads_all.push_back(AdsSystem::InstantiateActualAdSystem(std::string(1, c)));
    if (ads_all.empty()) throw std::invalid_argument("Unknown AdSystem: " + ads_source);
    for (size_t i = 0; i < ads_all.size(); ++i) {
        const bool head = i == 0;
        AdPlacement p = AdPlacement::RoundRobin;
        switch (mode_) {
        case AdsMode::RoundRobin: p = AdPlacement::RoundRobin; break;
        case AdsMode::BackFill: p = head ? AdPlacement::BF_Head : AdPlacement::Backfill; break;
        case AdsMode::Alt: p = head ? AdPlacement::AL_Head : AdPlacement::Alt; break;
        case AdsMode::Mediation:
            p = head ? (b ? AdPlacement::MediationRoot_B : AdPlacement::MediationRoot)
                     : (b ? AdPlacement::MediationSub_B : AdPlacement::MediationSub);
            break;
        }
        BaseAds& a = *ads_all[i];
        placements[&a] = p;
        a.adsystem = ads_source;
        a.RequireInterstitialPlacement(p);
    }
    currIdx = 0;
}

AdPlacement MetaAds::PlacementOf(const BaseAds* adapter) const {
    auto it = placements.find(adapter);
    return it == placements.end() ? AdPlacement::None : it->second;
}

// ---------------------------------------------------------------------------------------------
// Rotation
// ---------------------------------------------------------------------------------------------

void MetaAds::Rotate() {
    currIdx = (currIdx + 1) % ads_all.size();
    // SetExternalStats reaches only the adapter current at that time, so the next one needs the
    // stored stats here.
    currAds()->SetExternalStats(externalStats_);
}

// Makes at most one step per adapter, so with none loaded the index comes back to where it began:
// two adapters go 0, 1, 0.
void MetaAds::RotateIfNotReady(AdType type) {
    for (size_t i = 0; i < ads_all.size(); ++i) {
        BaseAds& cur = *currAds();
        if (cur.Abs_IsReadyInAdSystem(type, PlacementOf(&cur))) return;
        const std::string was = cur.serving_adsystem;
        Rotate();
        DebugX::Log(was + " not ready, rotating to next adsystem " + currAds()->serving_adsystem);
    }
}

engine::Task<ShowResult> MetaAds::ShowVideo(AdType type, std::optional<AdPlacement> placement, std::string sourceEvent,
                                            float maxDelay, std::function<void()> callbackBeforeShow, bool dryRun) {
    ZAN_MAIN_THREAD_ONLY;
    (void)placement; // each adapter serves in its own placement
    if (mode_ != AdsMode::Mediation && !dryRun) RotateIfNotReady(type);
    // A copy of the pointer, because currAds() refers into ads_all, which the Alt case below
    // replaces.
    std::shared_ptr<BaseAds> cur = currAds();
    engine::Task<ShowResult> result =
        cur->ShowVideo(type, PlacementOf(cur.get()), std::move(sourceEvent), maxDelay, std::move(callbackBeforeShow), dryRun);
    if (dryRun) return result;
    // The next turn is set without awaiting the result. After a BackFill show by adapter 1, the
    // index returns to 0 so that the head is asked first again.
    switch (mode_) {
    case AdsMode::RoundRobin: Rotate(); break;
    case AdsMode::BackFill: currIdx = 0; break;
    case AdsMode::Alt:
        if (ads_all.size() > 1) {
            ads_all = {cur};
            currIdx = 0;
        }
        break;
    case AdsMode::Mediation: currIdx = 0; break;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The other members
// ---------------------------------------------------------------------------------------------

float MetaAds::LastVideoEndTime() const {
    float t = ads_all.front()->LastVideoEndTime();
    for (const auto& a : ads_all) t = std::max(t, a->LastVideoEndTime());
    return t;
}

bool MetaAds::IsVideoPlaying() const {
    return std::any_of(ads_all.begin(), ads_all.end(), [](const auto& a) { return a->IsVideoPlaying(); });
}

bool MetaAds::IsBannerShowing() const {
    return std::any_of(ads_all.begin(), ads_all.end(), [](const auto& a) { return a->IsBannerShowing(); });
}

// In Alt mode the answer is no until the first adapter's rewarded init state is known, even if
// another has a video. In Mediation only the current adapter counts, since ShowVideo does not
// rotate there; otherwise one ready adapter is enough.
bool MetaAds::IsRewardedAdReadyDontUse() {
    if (mode_ == AdsMode::Alt && !ads_all.front()->IsRewardedInitStateKnown()) return false;
    if (mode_ == AdsMode::Mediation) return currAds()->IsRewardedAdReadyDontUse();
    return std::any_of(ads_all.begin(), ads_all.end(), [](const auto& a) { return a->IsRewardedAdReadyDontUse(); });
}

bool MetaAds::IsInterstitialAdReadyDontUse() {
    if (mode_ == AdsMode::Alt && !ads_all.front()->IsInterstitialInitStateKnown()) return false;
    if (mode_ == AdsMode::Mediation) return currAds()->IsInterstitialAdReadyDontUse();
    return std::any_of(ads_all.begin(), ads_all.end(), [](const auto& a) { return a->IsInterstitialAdReadyDontUse(); });
}

void MetaAds::Init() {
    for (const auto& a : ads_all) a->Init();
}

bool MetaAds::ShowBanner(const std::string& sourceEvent) { return currAds()->ShowBanner(sourceEvent); }
void MetaAds::HideBanner(bool destroy) { currAds()->HideBanner(destroy); }

void MetaAds::SetExternalStats(Json stats) {
    IAds::SetExternalStats(std::move(stats));
    currAds()->SetExternalStats(externalStats_);
}

IAds::Json MetaAds::GetEventData(AdType type, AdPlacement placement, const std::optional<std::string>& sourceEvent,
                                 const Json& extra) {
    // RoundRobin and Alt replace the caller's placement with the chain's own; BackFill and
    // Mediation pass it on unchanged.
    if (mode_ == AdsMode::RoundRobin) placement = AdPlacement::RoundRobin;
    else if (mode_ == AdsMode::Alt) placement = PlacementOf(currAds().get());
    return currAds()->GetEventData(type, placement, sourceEvent, extra);
}

void MetaAds::OnPauseChanged(bool pauseStatus) {
    for (const auto& a : ads_all) a->OnPauseChanged(pauseStatus);
}

} // namespace Zantic::Zanlib

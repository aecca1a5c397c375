// AdsSource.cpp: the choice of the ad source, its building and its replacement during a run.
#include "framework/ads/AdsSystem.h"

#include "framework/ads/AdMobAds.h"
#include "framework/ads/ISAds.h"
#include "framework/ads/MetaAds.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/RandomUtils.h"
#include "framework/device/PrivacySystem.h"
#include "framework/state/ConfigBase.h"
#include "framework/state/InfraState.h"
#include "framework/state/ZanticPrefs.h"

#include <sstream>
#include <stdexcept>

namespace Zantic::Zanlib {

namespace {

float Uniform() { return AdsSystem::DrawUniform ? AdsSystem::DrawUniform() : SharedRandom::Value(); }
int Index(int n) { return AdsSystem::DrawIndex ? AdsSystem::DrawIndex(n) : SharedRandom::Range(0, n); }

// std::getline yields no last entry after a closing bar, so it is added by hand: "A|B|" gives "A",
// "B" and "". An empty list gives no entries, but any other text gives at least one, which the
// random pick in GetAdSource relies on.
std::vector<std::string> SplitBar(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    for (std::string s; std::getline(in, s, '|');) out.push_back(s);
    if (!list.empty() && list.back() == '|') out.emplace_back();
    return out;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

} // namespace

// Makes the first-run draw if it is still due, then checks the configured name against the
// country's list. Without a configuration the answer is an empty name, which
// InstantiateActualAdSystem rejects with an exception.
std::string AdsSystem::GetAdSource() {
    ZAN_MAIN_THREAD_ONLY;
    ConfigBase* c = conf ? conf : AdsEnvironment::Config();
    if (!c) return "";
    // The draw comes before ads_source is read, so that a drawn value can be seen in this same
    // call. A draw of 0.2 still gives "AdMob" and 0.21 gives "MD_I"; the stored flag keeps later
    // runs from drawing again.
    if (!ZanticPrefs::GetBool(kSourceDrawnKey, false)) {
        const float r = Uniform();
        AdsEnvironment::ChangeExperimentValue("ads_source", std::string(r <= 0.2f ? "AdMob" : "MD_I"));
        ZanticPrefs::SetBool(kSourceDrawnKey, true);
    }
    const std::string src = c->ads_source.value_or("");
    const std::string country = InfraState::Instance ? InfraState::Instance->CountryCode.Value().value_or("") : std::string();
    // An unknown country or an empty list restricts nothing.
    if (country.empty()) return src;
    const std::string allowed = (country == "US" ? c->ads_source_allowed_us : c->ads_source_allowed_exus).value_or("");
    if (allowed.empty()) return src;
    const std::vector<std::string> entries = SplitBar(allowed);
    for (const std::string& e : entries)
        if (e == src) return src;
    // With "AdMob|MD_I" allowed and "ISAds" configured, index 1 picks "MD_I". The pick is written
    // back because InstantiateMetaAdSystem reads the name from the configuration, and because the
    // next call then finds it in the list and does not pick anew.
    const std::string pick = entries[static_cast<size_t>(Index(static_cast<int>(entries.size())))];
    AdsEnvironment::ChangeExperimentValue("ads_source", pick);
    return pick;
}

std::shared_ptr<BaseAds> AdsSystem::InstantiateActualAdSystem(const std::string& sysName) {
    if (sysName == "AdMob" || sysName == "A") return AdMobAds::Instance ? AdMobAds::Instance : AdMobAds::Create(false);
    if (sysName == "ISAds" || sysName == "I") return ISAds::Instance ? ISAds::Instance : ISAds::Create(false);
    throw std::invalid_argument("Unknown AdSystem: " + sysName);
}

// The prefix selects how a MetaAds chain works, so "MD_I" gives the Mediation mode. A name without
// a known prefix must be a single network, and an unknown one throws to the caller.
std::shared_ptr<IAds> AdsSystem::InstantiateMetaAdSystem(const std::string& sysName) {
    (void)sysName; // the callers have just made ads_source hold the name they want
    ConfigBase* c = conf ? conf : AdsEnvironment::Config();
    const std::string name = c ? c->ads_source.value_or("") : std::string();
    if (StartsWith(name, "RR_")) return std::make_shared<MetaAds>(false, name, AdsMode::RoundRobin);
    if (StartsWith(name, "BF_")) return std::make_shared<MetaAds>(false, name, AdsMode::BackFill);
    if (StartsWith(name, "AL_")) return std::make_shared<MetaAds>(false, name, AdsMode::Alt);
    if (StartsWith(name, "MD_")) return std::make_shared<MetaAds>(false, name, AdsMode::Mediation);
    std::shared_ptr<BaseAds> adapter = InstantiateActualAdSystem(name);
    adapter->RequireInterstitialPlacement(AdPlacement::Regular);
    return adapter;
}

// Choosing and building can both throw. The catch keeps a bad setting from reaching the event that
// led here, and the current source goes on serving.
void AdsSystem::CheckNewAdSource(const std::string& source) {
    ZAN_MAIN_THREAD_ONLY;
    try {
        const std::string newSystem = GetAdSource();
        // A name that is already serving or already pending needs no second build.
        if (newSystem == currAdSource_ || newSystem == newAdSource_) return;
        DebugX::Log("Changing adsystem from " + currAdSource_ + " to " + newSystem + " due to a change in " + source);
        ChangeAdSystem(newSystem);
    } catch (const std::exception& e) {
        DebugX::LogError(std::string("AdsSystem: the ad source stays ") + currAdSource_ + ": " + e.what());
    }
}

void AdsSystem::ChangeAdSystem(const std::string& newSystem) {
    // Built before the pending fields change, so an exception leaves an earlier pending source in
    // place.
    std::shared_ptr<IAds> built = InstantiateMetaAdSystem(newSystem);
    newAdSource_ = newSystem;
    newAds_ = built;
    // The wait for permission may be long, and a later change may replace this pending source
    // meanwhile. The weak pointer keeps the waiting callback from holding it alive.
    std::weak_ptr<IAds> weak = built;
    PrivacySystem::DoOnceWhenAllowedToCollectPII([weak] {
        if (std::shared_ptr<IAds> s = weak.lock()) s->Init();
    });
}

// Every non-const call may perform the swap, so a pointer from an earlier call may no longer be
// the serving source. Until the new source has an interstitial ready, the old one keeps serving.
IAds* AdsSystem::ads() {
    if (newAds_ && newAds_->IsInterstitialAdReadyDontUse()) {
        DebugX::Log("Changing adsystem COMPLETE! from " + currAdSource_ + " to " + newAdSource_);
        std::shared_ptr<IAds> old = std::move(currAds_);
        currAds_ = std::move(newAds_);
        currAdSource_ = std::move(newAdSource_);
        newAds_.reset();
        // A moved-from string has no guaranteed content, and CheckNewAdSource compares against
        // this name, so it is cleared explicitly.
        newAdSource_.clear();
        // The old source is not shut down, but its banner must not stay up unserved.
        if (old && old->IsBannerShowing()) old->HideBanner(false);
    }
    return currAds_.get();
}

} // namespace Zantic::Zanlib

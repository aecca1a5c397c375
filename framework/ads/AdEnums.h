// AdEnums.h: the ad types, placements, show results and chain modes of the advertising layer.
//
// The numbers are stored and sent as they are; events carry the enumerators' names (AdTypeName
// and the others), spelled as below.
#pragma once

#include "framework/ads/AdType.h"

#include <cstdint>

namespace Zantic::Zanlib {

// The slot in which an adapter serves interstitials; each maps to its own ad unit.
enum class AdPlacement : int32_t {
    None = 0,
    Regular = 1,
    Single = 2,
    RoundRobin = 3,
    Backfill = 4,
    Alt = 5,
    BF_Head = 6,
    AL_Head = 7,
    MediationRoot = 8,
    MediationRoot_B = 9,
    MediationSub = 10,
    MediationSub_B = 11,
};

// How a show ended: Finished ran to its end (a rewarded video: the reward was earned), Skipped
// closed a rewarded video without its reward, Failed did not show.
enum class ShowResult : int32_t { Skipped = 0, Finished = 1, Failed = 2 };

// How a chain of networks serves (MetaAds.h).
enum class AdsMode : int32_t { RoundRobin = 0, BackFill = 1, Alt = 2, Mediation = 3 };

// The enumerators' names, as events write them.
const char* AdTypeName(AdType type);
const char* AdPlacementName(AdPlacement placement);
const char* ShowResultName(ShowResult result);
const char* AdsModeName(AdsMode mode);

} // namespace Zantic::Zanlib

/*
 * Turns the advertising enumerators into the fixed names that events carry. Each function is a
 * plain switch over one enum, keeps no state and returns a string literal, so the pointer stays
 * valid for the whole run and is not the caller's to free. Without a default case, a compiler that
 * checks enum switches can point out an enumerator left without a name.
 */
#include "framework/ads/AdEnums.h"

namespace Zantic::Zanlib {

const char* AdTypeName(AdType type) {
    switch (type) {
    case AdType::None: return "None";
    case AdType::Banner: return "Banner";
    case AdType::VideoInterstitial: return "VideoInterstitial";
    case AdType::VideoRewarded: return "VideoRewarded";
    case AdType::Native: return "Native";
    }
    // Reached only for a number that matches no case, such as one cast from an integer.
    return "None";
}

const char* AdPlacementName(AdPlacement placement) {
    switch (placement) {
    case AdPlacement::None: return "None";
    case AdPlacement::Regular: return "Regular";
    case AdPlacement::Single: return "Single";
    case AdPlacement::RoundRobin: return "RoundRobin";
    case AdPlacement::Backfill: return "Backfill";
    case AdPlacement::Alt: return "Alt";
    case AdPlacement::BF_Head: return "BF_Head";
    case AdPlacement::AL_Head: return "AL_Head";
    case AdPlacement::MediationRoot: return "MediationRoot";
    case AdPlacement::MediationRoot_B: return "MediationRoot_B";
    case AdPlacement::MediationSub: return "MediationSub";
    case AdPlacement::MediationSub_B: return "MediationSub_B";
    }
    return "None";
}

const char* ShowResultName(ShowResult result) {
    switch (result) {
    case ShowResult::Skipped: return "Skipped";
    case ShowResult::Finished: return "Finished";
    case ShowResult::Failed: return "Failed";
    }
    return "Failed";
}

const char* AdsModeName(AdsMode mode) {
    switch (mode) {
    case AdsMode::RoundRobin: return "RoundRobin";
    case AdsMode::BackFill: return "BackFill";
    case AdsMode::Alt: return "Alt";
    case AdsMode::Mediation: return "Mediation";
    }
    // A number outside 0 to 3, say 7, reads as the mode numbered 0.
    return "RoundRobin";
}

} // namespace Zantic::Zanlib

/*
 * Keeps one process-wide pointer to the facade that answers ad requests, and falls back to a
 * static object that refuses them. Install writes the pointer while Current and Installed read it,
 * all three through the one static inside Slot. The refusing shows return a task built straight
 * from false, so a caller awaits them like a real show.
 */
#include "framework/ads/IAdsFacade.h"

#include "engine/core/Log.h"

namespace Zantic::Zanlib {

namespace {

IAdsFacade*& Slot() {
    static IAdsFacade* installed = nullptr;
    return installed;
}

const char* TypeName(AdType type) {
    switch (type) {
    case AdType::Banner: return "Banner";
    case AdType::VideoInterstitial: return "VideoInterstitial";
    case AdType::VideoRewarded: return "VideoRewarded";
    case AdType::Native: return "Native";
    case AdType::None: break;
    }
    return "None";
}

} // namespace

engine::Task<bool> NoAdSource::ShowVideoDryRun(AdType type, std::string sourceEvent) {
    (void)type;
    (void)sourceEvent;
    return engine::Task<bool>::FromResult(false);
}

engine::Task<bool> NoAdSource::ShowVideo(AdType type, std::string sourceEvent, bool bypassSafeguards) {
    (void)bypassSafeguards;
    engine::Log::Info(std::string("ads: no ad source, ") + TypeName(type) + " for '" + sourceEvent + "' not shown");
    return engine::Task<bool>::FromResult(false);
}

void NoAdSource::TempDisableAds(int minutes) {
    engine::Log::Info("ads: no ad source, nothing to pause (" + std::to_string(minutes) + " minutes asked)");
}

IAdsFacade& AdsFacade::Current() {
    static NoAdSource none;
    IAdsFacade* f = Slot();
    return f ? *f : none;
}

// Stores the bare pointer without taking ownership; a null makes Current fall back again.
void AdsFacade::Install(IAdsFacade* facade) { Slot() = facade; }

IAdsFacade* AdsFacade::Installed() { return Slot(); }

} // namespace Zantic::Zanlib

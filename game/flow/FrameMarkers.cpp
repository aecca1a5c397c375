/*
 * Times each frame from one stored start value. The start marker writes it in its update, and the
 * end marker passes it with the current time to the statistics at each later phase, so the spans
 * all count from the same instant. The start marker has to update first, or the phases would be
 * measured from the previous frame's start.
 */
#include "game/flow/FrameMarkers.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "framework/analytics/FPSService.h"
#include "framework/ui/FPSDisplay.h"
#include "game/look/Orb.h"

namespace Solvane {

namespace {

// A function-local static shared by both markers; it reads 0 until the first FrameStart update.
float& StartSlot() {
    static float start = 0;
    return start;
}

float Now() { return static_cast<float>(engine::Time::RealtimeSinceStartup()); }

Zantic::Zanlib::FPSService& Stats() { return Zantic::Zanlib::FPSService::Instance(); }

} // namespace

float FrameStart::FrameStartTime() { return StartSlot(); }

void FrameStart::Update() {
    StartSlot() = Now();
    Zantic::Zanlib::FPSDisplay::StartFrame();  // the overlay's script span starts here
    // Before the first orb counts itself: the win test reads this frame's counts only.
    Orb::ResetCounters();
}

void FrameEnd::Update() { Stats().UpdateEnd(StartSlot(), Now()); }
void FrameEnd::LateUpdate() { Stats().LateUpdateEnd(StartSlot(), Now()); }
void FrameEnd::OnPreRender() { Stats().PreRenderEnd(StartSlot(), Now()); }
void FrameEnd::OnPostRender() { Stats().PostRenderEnd(StartSlot(), Now()); }
void FrameEnd::OnEndOfFrame() { Stats().FrameEnd(StartSlot(), Now()); }

void RegisterFrameMarkers() {
    auto& registry = engine::ComponentRegistry::Instance();
    // The lookup makes a repeated call do nothing for a type already registered.
    if (!registry.Find<FrameStart>()) registry.Register<FrameStart>("FrameStart");
    if (!registry.Find<FrameEnd>()) registry.Register<FrameEnd>("FrameEnd");
}

} // namespace Solvane

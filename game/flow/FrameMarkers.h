// FrameMarkers.h: the game scene's frame-start and frame-end markers.
//
// FrameStart runs before every other per-frame step, stores the frame's start (the engine's
// real-time clock since start-up) and zeroes the orb counters the win test reads. FrameEnd runs after every other step and feeds the frame
// statistics (FPSService) with the phase ends: after the script update, in the late step, before
// and after rendering, and at the very end of the frame. Each phase is fed exactly once per frame.
#pragma once

#include "engine/core/Component.h"

namespace Solvane {

class FrameStart : public engine::Component {
public:
    // Before every other per-frame step.
    static constexpr int kScriptOrder = engine::ScriptOrder::First;

    // The start of the current frame, seconds of real time since start-up.
    static float FrameStartTime();

protected:
    void Update() override;
};

class FrameEnd : public engine::Component {
public:
    // After every other per-frame step.
    static constexpr int kScriptOrder = engine::ScriptOrder::Last;

protected:
    void Update() override;
    void LateUpdate() override;
    void OnPreRender() override;
    void OnPostRender() override;
    void OnEndOfFrame() override;
};

// Registers both (their script orders come with the types). Safe to call more than once.
void RegisterFrameMarkers();

} // namespace Solvane

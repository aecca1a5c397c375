// RenderPipeline.cpp: the settings, held for the process (main thread only, like every render call).
#include "engine/render/RenderPipeline.h"

namespace engine {

namespace {
RenderQuality gQuality = RenderQuality::High;
bool gPost = true;
} // namespace

RenderPipelineSettings RenderPipeline::Preset(RenderQuality quality) {
    // Starts from the struct's defaults, so each case sets only what differs: Medium keeps
    // threshold 1 and strength 0.8, and High is the defaults as they stand. Changing a default
    // therefore changes several levels.
    RenderPipelineSettings s;
    switch (quality) {
    case RenderQuality::Low:
        s.msaaSamples = 1;
        s.bloomLevels = 2;
        break;
    case RenderQuality::Medium:
        s.msaaSamples = 2;
        s.bloomLevels = 3;
        break;
    case RenderQuality::High: break;
    case RenderQuality::VeryHigh:
        s.bloomLevels = 5;
        s.bloomStrength = 1.0f;
        break;
    }
    return s;
}

RenderQuality RenderPipeline::Quality() { return gQuality; }

bool RenderPipeline::SetQuality(int level) {
    // Checked before the cast, so gQuality holds a named level and Preset finds its case.
    if (level < 1 || level > 4) return false;
    gQuality = static_cast<RenderQuality>(level);
    return true;
}

bool RenderPipeline::PostProcessing() { return gPost; }
void RenderPipeline::SetPostProcessing(bool enabled) { gPost = enabled; }
// The post-processing switch is not part of the result; a caller has to ask PostProcessing()
// separately.
RenderPipelineSettings RenderPipeline::Current() { return Preset(gQuality); }

void RenderPipeline::Reset() {
    gQuality = RenderQuality::High;
    gPost = true;
}

} // namespace engine

// RenderPipeline.h: the process-wide render settings: the quality level (multisampling, bloom
// detail) and the post-processing switch (bloom). The game's quality switcher and its bloom
// setting change them; every renderer reads them at the start of its next frame, so a switch
// takes effect at once in every window and offscreen target.
//
// Levels 1 to 4 (`Low` .. `VeryHigh`): Low draws without multisampling and with a short bloom,
// Medium with 2 samples, High and VeryHigh with 4 (VeryHigh also with a wider, stronger bloom).
// Post-processing off draws no bloom at all; colours above 1 are still tone-mapped.
#pragma once

namespace engine {

enum class RenderQuality { Low = 1, Medium = 2, High = 3, VeryHigh = 4 };

// What one quality level draws with.
struct RenderPipelineSettings {
    int msaaSamples = 4;        // samples per pixel of the output (1: none)
    int bloomLevels = 4;        // halvings of the bloom chain (it reaches about 2^(levels+2) pixels)
    float bloomThreshold = 1;   // colour above this (per channel) blooms
    float bloomStrength = 0.8f; // how much of the blurred overflow is added back
};

class RenderPipeline {
public:
    // The settings of a level.
    static RenderPipelineSettings Preset(RenderQuality quality);
    // The level in use (High at start).
    static RenderQuality Quality();
    // Chooses a level; a number outside 1..4 changes nothing and returns false.
    [[nodiscard]] static bool SetQuality(int level);
    // Bloom on or off (on at start).
    static bool PostProcessing();
    static void SetPostProcessing(bool enabled);
    // The settings in force: the level's preset.
    static RenderPipelineSettings Current();
    // Back to High with post-processing on (tests, a new run).
    static void Reset();
};

} // namespace engine

// FPSDisplay.h: developer aids for the frame rate; nothing of either reaches telemetry.
//
//   FPSCounter  a kept singleton with the average frame rate of the last 5-second period
//               (-1 until the first period ends); the next period is measured from the planned
//               end, not from now.
//   FPSDisplay  an overlay that, while enabled, builds every frame a block of smoothed frame
//               timings and shows it top-left at a font size of the screen height / 35. The
//               engine's frame-phase timers come from PhaseTimer (a timer this platform lacks
//               shows its line as "<label>: NA"). StartFrame and EndFrame are called by the
//               game scene's frame markers and time the script span.
// Main thread.
#pragma once

#include "engine/core/Component.h"
#include "framework/base/Singleton.h"

#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine::ui {
class Text;
}

namespace Zantic::Zanlib {

class FPSCounter : public SingletonDontDestroy<FPSCounter> {
public:
    float FpsMeasurePeriodSeconds = 5;
    int CurrentFps = -1;

    // {"fps_avg": CurrentFps, "fps_duration": 5}, or none while CurrentFps is -1.
    std::optional<nlohmann::ordered_json> GetData() const;

protected:
    void Start() override;
    void Update() override;

private:
    int fpsAccumulator_ = 0;   // frames in the current period
    double fpsNextPeriod_ = 0; // unscaled time at which the period ends
};

// The engine timers the overlay can show.
enum class FrameTimer { PlayerLoop, WaitForTargetFps, FrameRender, ScriptUpdate, ScriptLateUpdate, ScriptFixedUpdate,
                        ImGuiEvents, Physics, GfxPresent, GfxWaitForCommands };

class FPSDisplay : public engine::Component {
public:
    bool SetTargetFramerate = false;   // set the target frame rate at start
    int TargetFrameRate = -1;          // the rate to set
    bool UseFrameTiming = false;       // show GPU and CPU frame times
    static constexpr int N = 100;      // smoothing window

    // Milliseconds of a timer in the last frame, or none when the platform has no such timer.
    static std::function<std::optional<float>(FrameTimer)>& PhaseTimer();
    // The frame rate asked for (-1: none); the window's loop reads it.
    static int TargetFrameRateInForce();

    static void StartFrame();
    static void EndFrame();
    // Milliseconds of the last measured script span, -1 until measured.
    static float updateTimeMS();

    void UpdateTargetFrameRate();
    void Show(const std::string& name, float value, bool smooth = true, bool show_fps = true, const std::string& extra = "");
    float Smooth(const std::string& name, float value);
    // The block shown.
    const std::string& GuiText() const { return guiText_; }
    int FramesSeen() const { return n_; }

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override { EndFrame(); }
    void OnDestroy() override;

private:
    void BuildBlock();
    void ShowTimer(const std::string& label, FrameTimer timer, float* rest);

    float deltaTime_ = 0, fixedDeltaTime_ = 0;  // seconds, unscaled
    int n_ = 0;                                  // frames seen, up to N
    std::map<std::string, float> values_;        // smoothed per line name
    std::string sb_;                             // the block being built
    std::string guiText_;                        // the block shown
    engine::Ref<engine::ui::Text> label_;        // the overlay's text
    engine::Ref<engine::SceneObject> canvas_;    // the overlay's canvas
};

} // namespace Zantic::Zanlib

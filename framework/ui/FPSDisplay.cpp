/*
 * Measures frame rate in two independent ways: a counter that averages whole periods, and an
 * overlay that rebuilds a text block of timings on each update. The overlay reads phase timers
 * through a replaceable function and the script span from static state shared by all overlays.
 * Each value passes through a running average kept by line name, and what the known phases leave
 * of the player loop is shown as a remainder.
 */
#include "framework/ui/FPSDisplay.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIScreen.h"

#include <fmt/format.h>

#include <cmath>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------- FPSCounter

std::optional<nlohmann::ordered_json> FPSCounter::GetData() const {
    if (CurrentFps == -1) return std::nullopt;
    return nlohmann::ordered_json{{"fps_avg", CurrentFps}, {"fps_duration", 5}};
}

void FPSCounter::Start() { fpsNextPeriod_ = engine::Time::UnscaledTime() + FpsMeasurePeriodSeconds; }

void FPSCounter::Update() {
    ++fpsAccumulator_;
    // The frame that crosses the end is still counted in the closing period. The cast drops the
    // fraction: 298 frames in 5 s give 59.
    if (engine::Time::UnscaledTime() > fpsNextPeriod_) {
        // A period of zero or less falls back to 5, which avoids a division by zero and keeps the
        // end time moving forward.
        const float period = FpsMeasurePeriodSeconds > 0 ? FpsMeasurePeriodSeconds : 5;
        CurrentFps = static_cast<int>(float(fpsAccumulator_) / period);
        fpsAccumulator_ = 0;
        fpsNextPeriod_ += period;
    }
}

// ---------------------------------------------------------------- the script span

namespace {

struct Span {
    bool created = false;                                  // an overlay started once
    bool running = false;                                  // between StartFrame and EndFrame
    std::chrono::steady_clock::time_point start;
    float updateTimeMS = -1;
    int targetFrameRate = -1;
};

Span& S() {
    static Span s;
    return s;
}

} // namespace

std::function<std::optional<float>(FrameTimer)>& FPSDisplay::PhaseTimer() {
    // Empty until something is assigned through the returned reference; while empty, every phase
    // line reads NA.
    static std::function<std::optional<float>(FrameTimer)> timer;
    return timer;
}

int FPSDisplay::TargetFrameRateInForce() { return S().targetFrameRate; }
float FPSDisplay::updateTimeMS() { return S().updateTimeMS; }

void FPSDisplay::StartFrame() {
    // Until an overlay has started nothing is timed, so the frame markers cost almost nothing
    // without one.
    if (!S().created) return;
    S().start = std::chrono::steady_clock::now();
    S().running = true;
}

void FPSDisplay::EndFrame() {
    if (!S().running) return;
    // The cast to whole milliseconds truncates: a span of 3.9 ms is stored as 3, and one under 1
    // ms as 0, which still counts as measured because only -1 means none.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - S().start);
    S().updateTimeMS = float(ms.count());
}

// ---------------------------------------------------------------- the overlay

void FPSDisplay::UpdateTargetFrameRate() { S().targetFrameRate = TargetFrameRate; }

void FPSDisplay::Start() {
    S().created = true;
    if (SetTargetFramerate) UpdateTargetFrameRate();
    // The overlay's own canvas, above everything, drawn in screen pixels.
    engine::SceneObject& canvas = engine::SceneObject::Create("FPSDisplayCanvas", &Owner());
    engine::ui::EnsureRect(canvas);
    canvas.AddComponent<engine::ui::Canvas>().sortingOrder = 32000;
    engine::SceneObject& label = engine::SceneObject::Create("Text", &canvas);
    auto& rect = engine::ui::EnsureRect(label);
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    // The anchors stretch the label over the whole canvas, and the negative delta takes 16 off its
    // width and height as a margin.
    rect.sizeDelta = {-16, -16};
    auto& text = label.AddComponent<engine::ui::Text>();
    // The label covers the screen, so it must not catch pointer events meant for the game below.
    text.raycastTarget = false;
    text.horizontalOverflow = engine::ui::HorizontalWrapMode::Overflow;
    text.verticalOverflow = engine::ui::VerticalWrapMode::Overflow;
    text.color = engine::Color{1, 1, 0.2f, 1};
    label_ = engine::Ref<engine::ui::Text>(&text);
    canvas_ = engine::Ref<engine::SceneObject>(&canvas);
}

void FPSDisplay::OnDestroy() {
    // Removing just this component leaves its owner alive, and the child canvas with it, so the
    // canvas is destroyed explicitly.
    if (canvas_) engine::Destroy(canvas_.Get());
}

float FPSDisplay::Smooth(const std::string& name, float value) {
    auto it = values_.find(name);
    const float prev = it == values_.end() ? value : it->second;
    // With k equal to the frames seen, this is the plain mean: 10, 20 and 30 give 10, 15 and 20.
    // Once n_ stops at 100, each new value weighs 1/100 and older ones fade. A name should be
    // smoothed once per frame, since a second call would weigh that frame twice.
    const float k = float(std::max(1, n_));
    const float avg = prev - prev / k + value / k;
    values_[name] = avg;
    // The average is stored from the start, but the raw value is returned until 10 frames have
    // been seen.
    return n_ >= 10 ? avg : value;
}

void FPSDisplay::Show(const std::string& name, float value, bool smooth, bool show_fps, const std::string& extra) {
    if (smooth) value = Smooth(name, value);
    // Values under 1, including zero and negative remainders, skip the fps form and so the
    // division. 16.67 prints as "16.7 ms (60 fps)".
    if (value < 1 || !show_fps) sb_ += fmt::format("{}: {:.1f} {}\n", name, value, extra);
    else sb_ += fmt::format("{}: {:.1f} ms ({:.0f} fps) {}\n", name, value, 1000.0f / value, extra);
}

void FPSDisplay::ShowTimer(const std::string& label, FrameTimer timer, float* rest) {
    const auto& t = PhaseTimer();
    const std::optional<float> ms = t ? t(timer) : std::nullopt;
    if (!ms) {
        sb_ += label + ": NA\n";
        return;
    }
    Show(label, *ms);
    // The raw time is subtracted, not the smoothed one, so all parts of rest belong to the same
    // frame. A missing timer subtracts nothing and its time stays in the remainder.
    if (rest) *rest -= *ms;
}

void FPSDisplay::BuildBlock() {
    // Raised before any line is built, because Smooth uses n_ as its divisor.
    n_ = std::min(n_ + 1, N);
    sb_.clear();
    Show("DeltaTime", deltaTime_ * 1000, true, true, fmt::format("target: {}, vsync:{}|{}|{}", S().targetFrameRate, 1, 1, 60));
    Show("FixedDeltaT", fixedDeltaTime_ * 1000);
    const auto& timers = PhaseTimer();
    float rest = 0;
    if (auto loop = timers ? timers(FrameTimer::PlayerLoop) : std::nullopt) {
        rest = *loop;
        Show("PlayerLoop", *loop);
    } else {
        sb_ += "PlayerLoop: NA\n";
    }
    ShowTimer("   *Wait", FrameTimer::WaitForTargetFps, &rest);
    ShowTimer("   *FrameRender", FrameTimer::FrameRender, &rest);
    auto smoothed = [&](const char* label, FrameTimer t) -> std::optional<float> {
        auto ms = timers ? timers(t) : std::nullopt;
        if (!ms) return std::nullopt;
        const float v = Smooth(label, *ms);
        // Subtracted even if another script timer is missing and the Scripts line reads NA.
        rest -= *ms;
        return v;
    };
    const auto U = smoothed("U", FrameTimer::ScriptUpdate);
    const auto LU = smoothed("LU", FrameTimer::ScriptLateUpdate);
    const auto FU = smoothed("FU", FrameTimer::ScriptFixedUpdate);
    std::optional<float> MU;
    // The manual span overlaps the script timers, so it is displayed but not taken from rest.
    if (S().updateTimeMS >= 0) MU = Smooth("Update_manual", S().updateTimeMS);
    auto txt = [](const std::optional<float>& v) { return v ? fmt::format("{:.1f}", *v) : std::string(); };
    if (U && LU && FU)
        Show("   *Scripts", *U + *LU + *FU, false, false,
             fmt::format("(U: {}, FU: {}, LU: {}, MU: {})", txt(U), txt(FU), txt(LU), txt(MU)));
    else
        sb_ += "   *Scripts: NA\n";
    ShowTimer("   *IMGUI", FrameTimer::ImGuiEvents, &rest);
    ShowTimer("   *Physics", FrameTimer::Physics, &rest);
    // Must follow every subtraction. A loop of 16 ms with 6 waiting, 4 rendering, 3 in scripts and
    // 1 in physics leaves 2.
    Show("   *UNEXPLAINED", rest, true, false);
    // These two get no rest pointer, so they do not change the remainder.
    ShowTimer("*Gfx", FrameTimer::GfxPresent, nullptr);
    ShowTimer("*Gfx2", FrameTimer::GfxWaitForCommands, nullptr);
    if (UseFrameTiming) {
        sb_ += "GPU Frame: NA\n";
        sb_ += "CPU Frame: NA\n";
    }
    guiText_ = sb_;
}

void FPSDisplay::Update() {
    deltaTime_ = engine::Time::UnscaledDeltaTime();
    fixedDeltaTime_ = deltaTime_;  // the engine steps no separate fixed update
    BuildBlock();
    if (auto* t = label_.Get()) {
        t->text = guiText_;
        // A height of 1080 gives size 30; the lower bound of 1 covers heights under 35, where the
        // integer division gives 0.
        t->fontSize = std::max(1, engine::ui::UIScreen::Height() / 35);
    }
}

} // namespace Zantic::Zanlib

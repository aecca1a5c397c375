// SceneEffects.h: small components that shape how a level looks: looping decorative motions
// (`SimpleEffects`, used by balloons and disco balls), bumps of a piece or a button
// (`Bumpable`, `Bumpable2`), gradients on quads (`GradientQuad`), children laid out on a circle
// (`ChildrenInCircle`), colour cycles on interface elements (`GradientAnimEffect`), wire tinting (`Wire`) and the render-quality switches (`SwitchQuality`,
// `AutoQuality`). The tween library does the animating; every tween targets the component, so
// destroying it stops its motions.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Quat.h"
#include "engine/math/Vector.h"
#include "engine/render/RenderPipeline.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/async/Task.h"
#include "game/board/Colors.h"

#include <optional>
#include <vector>

namespace engine::ui {
class Image;
class Text;
}

namespace Solvane {

class MeshRenderer;

// ---------------------------------------------------------------------------------------------
// SimpleEffects: spin, breathe, swing and drift
// ---------------------------------------------------------------------------------------------

class SimpleEffects : public engine::Component {
public:
    bool RunInEditor = false;                          // also outside play (the editor)
    float Delay = 0;                                   // before the entrance slide, seconds
    float RotateSpeed = 0;                             // degrees per second about RotateDir
    engine::Vec3 RotateDir{0, 0, 1};                   // in its own space
    float ScaleDuration = 0;                           // one breath, seconds (disco balls write it)
    float ScaleRange = 0;                              // scale factor of a breath
    bool ScaleOnUpdate = false;                        // breathe from the clock instead of a tween
    engine::Ease ScaleEase = engine::Ease::InOutSine;
    float SemiRotateAngle = 0;                         // swing between +angle and -angle, degrees
    float SemiRotateDuration = 0;                      // one swing, seconds
    engine::Vec3 PostShift{0, 0, 0};                   // drift or entrance offset
    float PostShiftDuration = 0;                       // seconds; 0: none
    bool PosShiftDoubleSided = false;                  // drift between -PostShift and +PostShift
    bool PosShiftLoop = true;                          // drift for ever (else an entrance slide)
    float FadeInDuration = 0;                          // > 0: fade the first mesh in (over 2 s)
    engine::Tween semiRotateTween;                     // the running swing, or none

    // Starts swinging by `angle` degrees about z; nothing while a swing runs.
    void StartSemiRotation(float angle, float duration);
    // Stops the swing where it is.
    void StopSemiRotation();
    // The drift or entrance slide (only with PostShiftDuration > 0).
    void StartAutoPosShift();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    float startTime_ = 0;  // unscaled time at start (breathing from the clock)
};

// ---------------------------------------------------------------------------------------------
// Bumps
// ---------------------------------------------------------------------------------------------

// A shake of rotation and position that ends where the object was at start.
class Bumpable : public engine::Component {
public:
    float BumpStrength = 10;  // degrees and units of the shake
    float BumpDuration = 1;   // seconds

    // Stops the running tweens of the object (completing them), then shakes; resolves when done.
    engine::Task<void> Bump();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Vec3 originalPos_;
    engine::Quat originalRotation_ = engine::Quat::Identity();
};

// The HUD's bump: a rotation and a position shake with their own settings.
class Bumpable2 : public engine::Component {
public:
    float rot_duration = 1;
    engine::Vec3 rot_strength{0, 0, 3};
    int rot_vibrato = 10;
    float rot_randomness = 90;  // kept for the layout files; the shake's pattern is its own
    bool rot_fadeOut = true;
    float pos_duration = 1;
    engine::Vec3 pos_strength{0, 0, 0};
    int pos_vibrato = 10;
    float pos_randomness = 90;
    bool pos_fadeOut = true;
    float scale_duration = 1;   // not used
    float scale_strength = 1;   // not used

    void Bump();

protected:
    void OnDestroy() override;
};

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------

// A quad's vertical gradient: its four vertex colours are bottom, bottom, top, top.
class GradientQuad : public engine::Component {
public:
    engine::Color colorTop = engine::Color::White();
    engine::Color colorBottom{0, 0, 0, 1};
    std::optional<float> Transition;  // with one: lerp from FromTop/FromBottom
    engine::Color FromTop = engine::Color::White();
    engine::Color FromBottom{0, 0, 0, 1};
    MeshRenderer* mf = nullptr;       // the quad (found at start on the object)

    // New colours; the mesh is recoloured only when they differ.
    void UpdateColor(engine::Color top, engine::Color bottom);
    // Stores the transition and recolours.
    void SetTransition(float value);

protected:
    void Start() override;

private:
    void Apply();
};

// Cycles an interface image's and label's colour through a gradient.
class GradientAnimEffect : public engine::Component {
public:
    std::vector<engine::ColorKey> Grad{{0, engine::Color::White()}, {1, engine::Color::White()}};  // keys by t in 0..1
    float Speed = 1;                    // cycles per second (unscaled time)
    engine::ui::Image* image = nullptr; // on the same object, found at start
    engine::ui::Text* text = nullptr;

    // The gradient at t (keys sorted by t; before the first and after the last they hold).
    static engine::Color Evaluate(const std::vector<engine::ColorKey>& grad, float t);

protected:
    void Start() override;
    void Update() override;
};

// A wire tinted in its colour.
class Wire : public engine::Component {
public:
    Solvane::ColorID ColorId = Solvane::ColorID::Red;
    MeshRenderer* mr = nullptr;  // found at activation

protected:
    void OnEnable() override;
};

// ---------------------------------------------------------------------------------------------
// Layout and quality
// ---------------------------------------------------------------------------------------------

// Places the children on a circle round the object (an editing aid: call Arrange).
class ChildrenInCircle : public engine::Component {
public:
    float Radius = 10;
    float Offset = 0;  // degrees

    // Child i of n at position + (Radius sin t, Radius cos t, z) with t = i * 360 / n + Offset.
    void Arrange();
};

// The four render-pipeline settings and the switches the bloom setting uses.
class SwitchQuality : public engine::Component {
public:
    engine::RenderPipelineSettings Low = engine::RenderPipeline::Preset(engine::RenderQuality::Low);
    engine::RenderPipelineSettings Medium = engine::RenderPipeline::Preset(engine::RenderQuality::Medium);
    engine::RenderPipelineSettings High = engine::RenderPipeline::Preset(engine::RenderQuality::High);
    engine::RenderPipelineSettings VeryHigh = engine::RenderPipeline::Preset(engine::RenderQuality::VeryHigh);

    // 1..4 select Low..VeryHigh for every renderer; another level changes nothing.
    static bool SetRenderPipeline(int level);
    // Bloom (the post-processing) on or off for every renderer.
    static void SetPostProcessingState(bool enabled);
    // The game's bloom setting: on = post-processing on at High, off = off at Medium.
    static void ApplyBloom(bool bloom);
};

// Frame-rate bounds kept in layout files; it changes nothing.
class AutoQuality : public engine::Component {
public:
    int MaxFrameRate = 30;
    int MinFrameRate = 15;
};

} // namespace Solvane

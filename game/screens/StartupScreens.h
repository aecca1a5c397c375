// StartupScreens.h: the screens of the start-up: the intro with its tap to start, the logo
// transition, and the activator of a UI root.
//
//   IntroCanvas           over the intro level; a tap anywhere (TapButton) fades the prompt and
//                         the scene's lights, closes the intro and starts the game. Only the
//                         first tap counts.
//   LogoTransitionCanvas  at its start: the logo fades, then the panel, then the panel goes and
//                         the manager's AfterLogoStart runs. The panel ships active and starts
//                         before the manager, so a run opens on the logo; while it plays the
//                         manager's start-up leaves it up and its end starts the intro. A click
//                         on it (SkipButton, the whole panel) is the press that starts: the
//                         logo ends and the intro it leads to takes the press, as Enter does.
//   UIActivator           at its start: activates its UI object.
// Main thread.
#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Button;
class Image;
class Text;
}

namespace Solvane {

class IntroCanvas : public engine::Component {
public:
    engine::Ref<engine::ui::Image> BlackoutImage;  // no code reads it
    engine::Ref<engine::ui::Button> TapButton;     // its click runs TapToStart
    engine::Ref<engine::ui::Text> Text;            // the prompt

    // The tap (not awaited by the button).
    void TapToStart();
    // The same, awaitable.
    engine::Task<void> TapToStartAsync();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    static constexpr float kPromptDelay = 0.8f;  // seconds before the prompt appears
    static constexpr float kPromptFade = 0.6f;   // seconds of its fade in
    float shownFor_ = 0;                         // unscaled seconds since the activation
    bool tapped_ = false;                        // the tap was taken
};

class LogoTransitionCanvas : public engine::Component {
public:
    static constexpr int kScriptOrder = -10;  // starts before the screen manager's start-up

    engine::Ref<engine::ui::Image> Logo;  // the logo image
    float LogoFadeDur = 0.5f;             // seconds of the logo's fade
    float CanvasFadeDur = 0.2f;           // seconds of the panel's fade
    engine::Ref<engine::ui::Button> SkipButton;  // the whole panel: a click skips the logo

    // Its sequence runs (from its start until the panel goes).
    bool IsPlaying() const { return playing_; }
    // Ends a running sequence now, as its end would (the panel goes, then AfterLogoStart).
    void Finish();

protected:
    void Awake() override;
    void Start() override;

private:
    void End();

    bool playing_ = false;    // the sequence runs
    engine::Sequence sequence_;  // the running one
};

class UIActivator : public engine::Component {
public:
    engine::Ref<engine::SceneObject> UI;  // activated at start

protected:
    void Start() override;
};

} // namespace Solvane

// SettingsScreens.h: the player's settings and the older menus' shared buttons.
//
//   OnOffSwitch        an on/off switch: a knob that slides between two places over a track
//                      that takes the on or off colour. SetIsOn shows a value at once; Toggle()
//                      flips it and slides the knob (unscaled time).
//   NewSettingUI       one row of the settings window, bound to a persisted bool state property
//                      named in the layout ("snap_rotate", "snap_grid", "bloom_active",
//                      "audio.enabled"). Each activation shows the property's value without
//                      animating; a tap flips the property, then the switch animates to the new
//                      value. The window itself sends no analytics.
//   NewSettingsCanvas  the settings window: a ZWindow whose close button closes it.
//   MenuActions        the older menus' buttons: rotation and grid snapping, bloom, sound and
//                      haptics with their labels ("SNAP\nROTATE" / "FREE\nROTATE" ...), each change
//                      reported as "setting.set" {name, def_val, set_val}; start, next level, menu
//                      and exit. Sound and haptics flip the framework's switches through their own
//                      binding; their handlers refresh and report one frame later.
// Main thread.
#pragma once

#include "framework/state/StateBase.h"
#include "framework/ui/ZWindow.h"

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"

#include <string>

namespace engine::ui {
class Button;
class Image;
class RectTransform;
class Text;
}

namespace Solvane {

class OnOffSwitch : public engine::Component {
public:
    bool isOn = false;                                   // the value shown
    engine::Ref<engine::ui::RectTransform> Knob;         // slides between OffPosition and OnPosition
    engine::Ref<engine::ui::Image> Track;                // takes OnColor or OffColor
    engine::Vec2 OnPosition{22, 0};                      // knob's anchored position while on
    engine::Vec2 OffPosition{-22, 0};                    // ... while off
    engine::Color OnColor{0.30f, 0.78f, 0.55f, 1};
    engine::Color OffColor{0.35f, 0.37f, 0.45f, 1};
    float Duration = 0.15f;                              // seconds of the slide

    // Shows `on` at once.
    void SetIsOn(bool on);
    // Flips the value and slides the knob to it.
    void Toggle();

protected:
    void Start() override { SetIsOn(isOn); }
    void OnDestroy() override { slide_.Kill(false); }

private:
    engine::Tween slide_;  // the running slide
};

class NewSettingUI : public engine::Component {
public:
    Zantic::Zanlib::BoolStatePropertyRef State;   // the property of this row
    engine::Ref<OnOffSwitch> Switch;              // shows it

    // Flips the property and animates the switch to it.
    void OnClick();

protected:
    void Awake() override;
    void OnEnable() override;
};

class NewSettingsCanvas : public Zantic::Zanlib::ZWindow {
public:
    engine::Ref<engine::ui::Button> CloseButton;  // closes the window

protected:
    void Awake() override;
};

class MenuActions : public engine::Component {
public:
    engine::Ref<engine::ui::Text> SoundText, HapticText, SnapRotateText, SnapGridText, BloomText;
    engine::Ref<engine::ui::RectTransform> SnapRotateImage;  // turned 90 (snap) or 115 (free) degrees
    engine::Ref<engine::ui::RectTransform> SnapGridImage;    // at (-15, 15) (snap) or (0, 0) (free)
    engine::Ref<engine::SceneObject> BloomImage, NoBloomImage;
    engine::Ref<engine::SceneObject> SettingsArea;           // shown once a level has begun
    // The buttons (bound at creation when set).
    engine::Ref<engine::ui::Button> SnapRotateButton, SnapGridButton, BloomButton, SoundButton, HapticButton;
    engine::Ref<engine::ui::Button> StartButton, NextLevelButton, MenuButton, ExitButton;

    void SnapRotateClick();
    void SnapGridClick();
    void BloomClick();
    engine::Task<void> SoundClick();
    engine::Task<void> HapticClick();
    void SnapRotateUpdate();
    void SnapGridUpdate();
    void BloomUpdate();
    void UpdateSound();
    void UpdateHaptic();
    void DoStart();
    engine::Task<void> NextLevel();
    void GoToMenu();
    void DoExit();

    // Quits the application (the program sets it; until then the request is logged).
    static inline std::function<void()> QuitApplication;

protected:
    void Awake() override;
    void OnEnable() override;
};

} // namespace Solvane

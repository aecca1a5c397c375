// AnimatedButton.h: buttons set up the framework's way.
//
//   AnimatedButton  plays the animator trigger "Pressed", then raises onClick 0.1 s later; after
//                   an accepted click it ignores clicks for 0.5 s. Only primary-button clicks
//                   while interactable count; an inactive button plays and raises nothing (the
//                   block still applies). Times are unscaled.
//   Zbutton         the toolkit's button with the animation transition, no keyboard navigation
//                   and a ButtonAnalytics (added on its first frame unless it has one).
//   ButtonAnalytics reports every click of the button on its object as "ui.button_click" with
//                   {name: "<parent>: <object>"}, plays "ui_button_click" when audio_ui_click is
//                   on (unless ClickSound is off), then runs the button's own handlers, which a
//                   failure of the report or the sound never stops.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"

#include <string>

namespace Zantic::Zanlib {

class AnimatedButton : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    static constexpr float kPressDelay = 0.1f;  // seconds from the trigger to onClick
    static constexpr float kBlockTime = 0.5f;   // seconds clicks are ignored after one

    bool interactable = true;                   // clicks count only while true
    engine::Event<> m_onClick;                  // each accepted click
    engine::Ref<engine::ui::Animator> animator; // its object's animator, taken on its first frame
    bool blockInput = false;                    // set for 0.5 s after an accepted click

    engine::Event<>& onClick() { return m_onClick; }
    // The trigger, then onClick after 0.1 s (nothing while inactive).
    void Press();
    void OnPointerClick(engine::ui::PointerEventData& e) override;

protected:
    void Start() override;
};

class Zbutton : public engine::ui::Button {
protected:
    void Start() override;
};

class ButtonAnalytics : public engine::Component {
public:
    bool ClickSound = true;           // play the click sound
    std::string btnName;              // "<parent>: <object>", set at creation
    engine::Event<> origOnClickEvt;   // the button's own click handlers, run after the report

    // Reports the click, plays the sound, then runs the button's handlers.
    void OnClick();

protected:
    void Awake() override;
};

} // namespace Zantic::Zanlib

// Selectable.h: the UI's interactive widgets and their states.
//
//   Selectable  the common base: interactable (and every canvas group above interactable), a
//               state (Normal, Highlighted under a mouse, Pressed, Selected, Disabled) shown on
//               its target graphic by a colour tint, a sprite swap or an animator trigger.
//   Button      raises onClick for a primary-button click while interactable; Press() is the
//               same click from code.
//   Toggle      flips isOn on each click and raises onValueChanged; its `graphic` (a checkmark)
//               is enabled exactly while it is on.
//   Animator    plays named triggers; "Pressed" dips the object's scale briefly. Every trigger is
//               kept (Triggers()) and announced (onTrigger), so screens and tests can follow.
//
// States are re-evaluated every frame, so a canvas group turned off takes effect at once.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/FieldCodec.h"
#include "engine/math/Color.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

#include <string>
#include <tuple>
#include <vector>

namespace engine::ui {

enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };
enum class NavigationMode { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };

// Tints of each state (ColorTint).
struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    static auto Fields() {
        return std::tuple{RecordField{"normalColor", &ColorBlock::normalColor},
                          RecordField{"highlightedColor", &ColorBlock::highlightedColor},
                          RecordField{"pressedColor", &ColorBlock::pressedColor},
                          RecordField{"selectedColor", &ColorBlock::selectedColor},
                          RecordField{"disabledColor", &ColorBlock::disabledColor},
                          RecordField{"colorMultiplier", &ColorBlock::colorMultiplier}};
    }
};

// Sprites of each state (SpriteSwap); empty keeps the image's own.
struct SpriteState {
    std::string highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
    static auto Fields() {
        return std::tuple{RecordField{"highlightedSprite", &SpriteState::highlightedSprite},
                          RecordField{"pressedSprite", &SpriteState::pressedSprite},
                          RecordField{"selectedSprite", &SpriteState::selectedSprite},
                          RecordField{"disabledSprite", &SpriteState::disabledSprite}};
    }
};

// Trigger names of the Animation transition, Normal first.
const char* StateTriggerName(SelectionState state);

class Animator : public Component {
public:
    float pressedScale = 0.9f;  // "Pressed": the scale factor at the bottom of the dip
    float duration = 0.2f;      // "Pressed": seconds down and back

    // Plays a trigger (unscaled time); unknown names are only recorded.
    void SetTrigger(const std::string& name);
    // Every trigger set so far, oldest first.
    const std::vector<std::string>& Triggers() const { return triggers_; }
    Event<const std::string&> onTrigger;

protected:
    void OnDestroy() override { dip_.Kill(true); }

private:
    std::vector<std::string> triggers_;  // played so far
    Sequence dip_;                       // the running "Pressed" dip
};

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler,
                   public IPointerEnterHandler, public IPointerExitHandler {
public:
    bool interactable = true;                      // takes input
    Transition transition = Transition::ColorTint; // how the state shows
    Ref<Graphic> targetGraphic;                    // what shows it; its own graphic when unset
    ColorBlock colors;                             // ColorTint
    SpriteState spriteState;                       // SpriteSwap
    NavigationMode navigationMode = NavigationMode::Automatic;  // keyboard navigation (kept for screens)

    // interactable, and every canvas group above interactable.
    bool IsInteractable() const;
    SelectionState CurrentState() const;
    bool IsPressed() const { return pressed_; }
    bool IsHovered() const { return hovered_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override { Refresh(); }
    // Shows a state change (the transition); subclasses may add to it.
    virtual void DoStateTransition(SelectionState state);
    // Re-evaluates the state and shows it when it changed.
    void Refresh();

private:
    bool pressed_ = false;                         // a press began on it and has not ended
    bool hovered_ = false;                         // the pointer is over it
    bool shownOnce_ = false;                       // a state has been shown
    SelectionState shown_ = SelectionState::Normal;// the state last shown
    std::string originalSprite_;                   // the target image's sprite before any swap
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;  // each accepted click

    // Clicks the button from code (nothing when inactive or not interactable).
    void Press();
    void OnPointerClick(PointerEventData& e) override;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn = true;          // the value
    Ref<Graphic> graphic;      // shown while on

    // Sets the value; raises onValueChanged when it changed.
    void SetIsOn(bool on);
    // Sets the value silently.
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(PointerEventData& e) override;
    Event<bool> onValueChanged;

protected:
    void Awake() override;

private:
    void ShowGraphic();
};

} // namespace engine::ui

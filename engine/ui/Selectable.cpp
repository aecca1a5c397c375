/*
 * Shows the interaction state of a control and turns clicks into button and toggle events. Pointer
 * handlers only set the pressed and hovered flags and call Refresh, which derives the state and
 * runs the transition when it differs from the one shown. The transition tints a graphic, swaps a
 * sprite or fires a trigger on an Animator on the same object. Clicks take a separate path and
 * check for themselves whether the control may act.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

const char* StateTriggerName(SelectionState state) {
    switch (state) {
    case SelectionState::Normal: return "Normal";
    case SelectionState::Highlighted: return "Highlighted";
    // SetTrigger compares against this exact word to start the press dip, so the two must change
    // together.
    case SelectionState::Pressed: return "Pressed";
    case SelectionState::Selected: return "Selected";
    case SelectionState::Disabled: return "Disabled";
    }
    return "Normal";
}

// ---------------------------------------------------------------- Animator

void Animator::SetTrigger(const std::string& name) {
    triggers_.push_back(name);
    onTrigger.Invoke(name);
    if (name != "Pressed" || !Owner().ActiveInHierarchy()) return;
    // A short dip of the scale and back, from the rest scale (a running dip ends first).
    dip_.Kill(true);
    Transform* t = &GetTransform();
    const Vec3 rest = t->LocalScale();
    // Down and back take half the duration each: 0.2 s gives 0.1 s and 0.1 s. A negative duration
    // counts as 0.
    const float half = std::max(0.0f, duration) * 0.5f;
    Ref<Animator> self(this);
    // The tween can outlive this component, so both closures check self before they touch the raw
    // transform pointer.
    auto get = [t, self] { return self ? t->LocalScale() : Vec3{}; };
    auto set = [t, self](Vec3 v) { if (self) t->SetLocalScale(v); };
    dip_ = Tweens::NewSequence();
    dip_.Append(Tweens::To(get, set, rest * pressedScale, half).SetEase(Ease::OutQuad))
        .Append(Tweens::To(get, set, rest, half).SetEase(Ease::OutBack));
    dip_.SetUpdate(true);
}

// ---------------------------------------------------------------- Selectable

bool Selectable::IsInteractable() const { return interactable && GroupsInteractable(Owner()); }

SelectionState Selectable::CurrentState() const {
    // The order sets the priority: disabled hides a press, and a press hides hovering. The flags
    // are kept up even while the control is disabled, so the right state is known once it is
    // enabled again.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pressed_) return SelectionState::Pressed;
    if (hovered_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = Owner().GetComponent<Graphic>();
    // Remembered once as the sprite for the normal state. SpriteSwap starts from it, so a sprite
    // set on the image later is replaced at the next transition.
    if (auto* img = dynamic_cast<Image*>(targetGraphic.Get())) originalSprite_ = img->sprite;
}

void Selectable::OnEnable() { Refresh(); }

void Selectable::OnDisable() {
    // A release or exit may not reach a disabled control, and a kept flag would show it pressed
    // when it returns.
    pressed_ = hovered_ = false;
    if (Graphic* g = targetGraphic.Get(); g && transition == Transition::ColorTint) g->stateTint = Color::White();
    // Makes the Refresh in OnEnable apply the look even if the state is the same as before, since
    // the tint was just reset.
    shownOnce_ = false;
}

void Selectable::Refresh() {
    const SelectionState s = CurrentState();
    if (shownOnce_ && s == shown_) return;
    shownOnce_ = true;
    shown_ = s;
    DoStateTransition(s);
}

void Selectable::DoStateTransition(SelectionState state) {
    Graphic* g = targetGraphic.Get();
    switch (transition) {
    case Transition::None: break;
    case Transition::ColorTint: {
        if (!g) break;
        Color c = colors.normalColor;
        if (state == SelectionState::Highlighted) c = colors.highlightedColor;
        if (state == SelectionState::Pressed) c = colors.pressedColor;
        if (state == SelectionState::Selected) c = colors.selectedColor;
        if (state == SelectionState::Disabled) c = colors.disabledColor;
        g->stateTint = c * colors.colorMultiplier;
        // Only alpha is capped: with a multiplier of 2, an alpha of 0.8 would be 1.6 and is stored
        // as 1.
        g->stateTint.a = std::min(1.0f, c.a * colors.colorMultiplier);
        break;
    }
    case Transition::SpriteSwap: {
        auto* img = dynamic_cast<Image*>(g);
        if (!img) break;
        // A state without a sprite of its own falls back to the original, not to the sprite shown
        // last.
        std::string s = originalSprite_;
        if (state == SelectionState::Highlighted && !spriteState.highlightedSprite.empty()) s = spriteState.highlightedSprite;
        if (state == SelectionState::Pressed && !spriteState.pressedSprite.empty()) s = spriteState.pressedSprite;
        if (state == SelectionState::Selected && !spriteState.selectedSprite.empty()) s = spriteState.selectedSprite;
        if (state == SelectionState::Disabled && !spriteState.disabledSprite.empty()) s = spriteState.disabledSprite;
        img->sprite = s;
        break;
    }
    case Transition::Animation:
        if (Animator* a = Owner().GetComponent<Animator>()) a->SetTrigger(StateTriggerName(state));
        break;
    }
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    pressed_ = true;
    Refresh();
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    pressed_ = false;
    Refresh();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    hovered_ = true;
    Refresh();
}

void Selectable::OnPointerExit(PointerEventData&) {
    // Leaving does not clear pressed_, so a held control still looks pressed until the button is
    // released.
    hovered_ = false;
    Refresh();
}

// ---------------------------------------------------------------- Button

void Button::Press() {
    // Checked here rather than in the click handler, so a call from code obeys the same
    // conditions.
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    Press();
}

// ---------------------------------------------------------------- Toggle

void Toggle::Awake() {
    // The base call finds the target graphic and the original sprite; without it the transitions
    // have nothing to work on.
    Selectable::Awake();
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    ShowGraphic();
}

void Toggle::SetIsOn(bool on) {
    // Listeners hear real changes only, and by then isOn and the graphic are already updated.
    // Whether the toggle is interactable is checked for clicks, not here, so code can set a
    // disabled one.
    if (on == isOn) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn);
}

} // namespace engine::ui

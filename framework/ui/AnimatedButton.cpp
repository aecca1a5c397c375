/*
 * Turns a pointer click into a timed button press and puts click reporting in front of a button's
 * own handlers. A click passes through OnPointerClick and Press and reaches m_onClick by a delayed
 * call. ButtonAnalytics takes over that event, so one Invoke first reports the click and then runs
 * the handlers kept in origOnClickEvt.
 */
#include "framework/ui/AnimatedButton.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/device/AudioSystem.h"
#include "framework/state/RCBase.h"

namespace Zantic::Zanlib {

// ---------------------------------------------------------------- AnimatedButton

void AnimatedButton::Start() { animator = Owner().GetComponent<engine::ui::Animator>(); }

void AnimatedButton::OnPointerClick(engine::ui::PointerEventData& e) {
    if (e.button != engine::ui::PointerButton::Left || !interactable || blockInput) return;
    blockInput = true;
    Press();
    // The button may be destroyed before the delay ends, so the call holds a Ref and tests it
    // instead of using this.
    engine::Ref<AnimatedButton> self(this);
    engine::Tweens::DelayedCall(kBlockTime, [self] { if (self) self->blockInput = false; }, true);
}

void AnimatedButton::Press() {
    if (!Owner().ActiveInHierarchy()) return;
    if (auto* a = animator.Get()) a->SetTrigger("Pressed");
    engine::Ref<AnimatedButton> self(this);
    engine::Tweens::DelayedCall(kPressDelay, [self] { if (self) self->m_onClick.Invoke(); }, true);
}

// ---------------------------------------------------------------- Zbutton

void Zbutton::Start() {
    transition = engine::ui::Transition::Animation;
    navigationMode = engine::ui::NavigationMode::None;
    if (!Owner().GetComponent<ButtonAnalytics>()) Owner().AddComponent<ButtonAnalytics>();
}

// ---------------------------------------------------------------- ButtonAnalytics

void ButtonAnalytics::Awake() {
    engine::SceneObject& o = Owner();
    engine::Ref<ButtonAnalytics> self(this);
    auto hook = [&](engine::Event<>& click) {
        // The handlers move out and the event starts anew with OnClick alone; left in place as
        // well, they would run twice per click.
        origOnClickEvt = std::move(click);
        click = engine::Event<>();
        click.Subscribe([self] { if (self) self->OnClick(); });
    };
    if (auto* b = o.GetComponent<engine::ui::Button>()) {
        hook(b->onClick);
        // An object "Buy" under "Shop" is reported as "Shop: Buy"; without a parent the name is ":
        // Buy".
        btnName = (o.Parent() ? o.Parent()->Name() : std::string()) + ": " + o.Name();
    }
    // An animated button's own event replaces the one kept above.
    if (auto* a = o.GetComponent<AnimatedButton>()) {
        hook(a->m_onClick);
        btnName = (o.Parent() ? o.Parent()->Name() : std::string()) + ": " + o.Name();
    }
}

void ButtonAnalytics::OnClick() {
    try {
        ZanticAnalytics::ButtonPressed(btnName);
        const ConfigBase* conf = RCBase::conf();
        if (ClickSound && conf && conf->audio_ui_click)
            if (AudioSystem* audio = AudioSystem::instance.Get()) audio->Play("ui_button_click", std::nullopt, 1);
    } catch (const std::exception& e) {
        ZanticAnalytics::Exception("ButtonAnalytics", e);
    }
    // Outside the try, so an exception from a handler reaches the caller and is not reported as
    // one of ButtonAnalytics.
    origOnClickEvt.Invoke();
}

} // namespace Zantic::Zanlib

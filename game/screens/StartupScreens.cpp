/*
 * Carries a run from the logo through the intro's tap, telling UIManager when each stage is over.
 * The logo reaches End either from its sequence's last callback or from Finish, and playing_ lets
 * the hand-over happen once. The intro counts unscaled time to show its prompt; the tap then
 * starts a coroutine that fades, closes the intro and hides the panel.
 */
#include "game/screens/StartupScreens.h"

#include "game/flow/Game.h"
#include "game/look/LightEffects.h"
#include "game/screens/ScreenTweens.h"
#include "game/screens/UIManager.h"

#include "engine/async/Scheduler.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

namespace Solvane {

// ---------------------------------------------------------------------------------------------
// Intro
// ---------------------------------------------------------------------------------------------

void IntroCanvas::Awake() {
    engine::Ref<IntroCanvas> self(this);
    if (auto* b = TapButton.Get()) b->onClick.Subscribe([self] { if (self) self->TapToStart(); });
}

void IntroCanvas::OnEnable() {
    if (auto* t = Text.Get()) t->color.a = 0;
    shownFor_ = 0;
    tapped_ = false;
}

void IntroCanvas::Update() {
    // The prompt fades in after the intro's lights are seen (per frame, so no kill of the
    // tweens around the start-up can leave it hidden); the tap fades it out.
    if (tapped_) return;
    shownFor_ += engine::Time::UnscaledDeltaTime();
    // The alpha is 0 up to 0.8 seconds, 0.5 at 1.1 and 1 from 1.4 on.
    if (auto* t = Text.Get()) t->color.a = std::clamp((shownFor_ - kPromptDelay) / kPromptFade, 0.0f, 1.0f);
}

engine::Task<void> IntroCanvas::TapToStartAsync() {
    engine::Ref<IntroCanvas> self(this);
    if (auto* b = TapButton.Get()) {
        if (!b->interactable) co_return;  // the first tap only
        b->interactable = false;
    }
    // Stops Update from writing the prompt's alpha, which would overwrite the fade started below.
    tapped_ = true;
    // Comes before the new fade is created, which would otherwise be killed with the rest.
    engine::TweenManager::Instance().KillAll(false);
    if (auto* t = Text.Get()) ScreenTweens::Alpha(*t, 0, 0.25f);
    for (LightEffects* fx : engine::FindObjectsOfType<LightEffects>()) {
        fx->Delay = 0;
        fx->HandleFade(0.5f, false);
    }
    // Slightly longer than the 0.25 and 0.5 second fades, so they have their time before the
    // second KillAll.
    co_await engine::DelayRealtime(510);
    engine::TweenManager::Instance().KillAll(false);
    if (Game* g = Game::instance.Get()) g->CloseIntro();
    if (UIManager* ui = UIManager::Get()) ui->FromTapToStart();
    co_await engine::Yield();
    // The component may have been destroyed during the waits, so the Ref is tested before it is
    // used.
    if (self) self->Owner().SetActive(false);
}

void IntroCanvas::TapToStart() {
    engine::Task<void> t = TapToStartAsync();
    (void)t;
}

// ---------------------------------------------------------------------------------------------
// Logo
// ---------------------------------------------------------------------------------------------

void LogoTransitionCanvas::Awake() {
    engine::Ref<LogoTransitionCanvas> self(this);
    if (auto* b = SkipButton.Get())
        b->onClick.Subscribe([self] {
            if (!self || !self->playing_) return;
            if (UIManager* ui = UIManager::Get()) ui->PressStart();
            else self->Finish();
        });
}

void LogoTransitionCanvas::Start() {
    engine::Ref<LogoTransitionCanvas> self(this);
    playing_ = true;
    engine::Sequence seq = engine::Tweens::NewSequence();
    seq.SetUpdate(true);
    if (auto* logo = Logo.Get()) seq.Append(ScreenTweens::Alpha(*logo, 0, LogoFadeDur));
    if (auto* group = GetComponent<engine::ui::CanvasGroup>()) seq.Append(ScreenTweens::Alpha(*group, 0, CanvasFadeDur));
    // Appended even when the logo and the group are both missing, so the sequence still leads to
    // End.
    seq.AppendCallback([self] {
        if (self) self->End();
    });
    sequence_ = seq;
}

void LogoTransitionCanvas::End() {
    if (!playing_) return;
    // Cleared before the calls below, so a call back into End or Finish from them returns at once.
    playing_ = false;
    Owner().SetActive(false);
    if (UIManager* ui = UIManager::Get()) ui->AfterLogoStart();
}

void LogoTransitionCanvas::Finish() {
    if (!playing_) return;
    // Killed first so the sequence no longer runs once the panel has gone; playing_ is still true
    // here, which End needs to do its work.
    sequence_.Kill(false);
    End();
}

// ---------------------------------------------------------------------------------------------
// Activator
// ---------------------------------------------------------------------------------------------

void UIActivator::Start() {
    if (engine::SceneObject* ui = UI.Get()) ui->SetActive(true);
}

} // namespace Solvane

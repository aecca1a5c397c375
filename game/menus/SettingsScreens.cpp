/*
 * Drives the settings controls: rows that flip a stored bool behind an animated switch, and a
 * menu's action buttons. A row reads its state property when enabled and writes it on a click,
 * while OnOffSwitch merely displays the value. MenuActions binds its buttons in Awake; a setting's
 * click changes the stored value, redraws the label from that value and reports it with its
 * configured default. Start, next level and menu are handed on to Game, ScreenManager and
 * UIManager, and each of these is skipped when absent.
 */
#include "game/menus/SettingsScreens.h"

#include "game/screens/UIManager.h"

#include "game/board/Config.h"
#include "game/board/GameState.h"
#include "game/flow/Game.h"
#include "game/flow/IScreenManager.h"
#include "game/flow/Z.h"

#include "framework/analytics/ZanticAnalytics.h"
#include "framework/state/InfraState.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Solvane {

using Zantic::Zanlib::InfraState;
using Zantic::Zanlib::ZanticAnalytics;

// ---------------------------------------------------------------------------------------------
// OnOffSwitch
// ---------------------------------------------------------------------------------------------

void OnOffSwitch::SetIsOn(bool on) {
    // A slide still running would pull the knob away from the position set here. This method jumps
    // without animation, which suits a row that is just appearing.
    slide_.Kill(false);
    isOn = on;
    if (auto* knob = Knob.Get()) knob->anchoredPosition = on ? OnPosition : OffPosition;
    if (auto* track = Track.Get()) track->color = on ? OnColor : OffColor;
}

void OnOffSwitch::Toggle() {
    // The new slide starts from wherever the knob is now, so a second tap in mid-slide turns it
    // round without a jump.
    slide_.Kill(false);
    isOn = !isOn;
    if (auto* track = Track.Get()) track->color = isOn ? OnColor : OffColor;
    engine::ui::RectTransform* knob = Knob.Get();
    // Without a knob the state and the track colour have still changed; just the slide is left
    // out.
    if (!knob) return;
    engine::Ref<engine::ui::RectTransform> k(knob);
    slide_ = engine::Tweens::To([k] { return k ? k->anchoredPosition : engine::Vec2{}; },
                                [k](engine::Vec2 v) { if (auto* r = k.Get()) r->anchoredPosition = v; },
                                isOn ? OnPosition : OffPosition, Duration);
    slide_.SetUpdate(true).SetEase(engine::Ease::OutCubic);
}

// ---------------------------------------------------------------------------------------------
// NewSettingUI
// ---------------------------------------------------------------------------------------------

void NewSettingUI::Awake() {
    engine::Ref<NewSettingUI> self(this);
    if (auto* b = Owner().GetComponent<engine::ui::Button>()) b->onClick.Subscribe([self] { if (self) self->OnClick(); });
}

void NewSettingUI::OnEnable() {
    try {
        // Read at each activation, so a value changed elsewhere while the row was hidden shows
        // correctly. If the property lookup throws, the error names the row and the switch keeps
        // its previous look.
        const bool value = State.StateProperty().Value();
        if (auto* s = Switch.Get()) s->SetIsOn(value);
    } catch (const std::exception& e) {
        engine::Log::Error("screens: the settings row '" + Owner().Name() + "' names no bool state property: " + e.what());
    }
}

void NewSettingUI::OnClick() {
    auto& property = State.StateProperty();
    const bool now = !property.Value();
    // The property is written first and the switch follows it, so a row without a switch still
    // works.
    property.SetValue(now);
    if (auto* s = Switch.Get()) {
        // Toggle works from isOn, so a switch out of step with the property would end up wrong.
        // When the property turns true, isOn is set to false here and Toggle flips it to true and
        // slides the knob to OnPosition.
        s->isOn = !now;  // the animated toggle flips it back to the new value
        s->Toggle();
    }
}

// ---------------------------------------------------------------------------------------------
// NewSettingsCanvas
// ---------------------------------------------------------------------------------------------

void NewSettingsCanvas::Awake() {
    engine::Ref<NewSettingsCanvas> self(this);
    if (auto* b = CloseButton.Get()) b->onClick.Subscribe([self] { if (self) self->Close(false); });
}

// ---------------------------------------------------------------------------------------------
// MenuActions
// ---------------------------------------------------------------------------------------------

namespace {

// May be null; the snap and bloom methods below then leave labels and settings alone.
State* GameStateOrNull() { return Z::State; }

void SetLabel(const engine::Ref<engine::ui::Text>& label, const std::string& text) {
    if (auto* t = label.Get()) t->text = text;
}

// A button missing from the layout is skipped. The handler holds a Ref to the menu and runs f just
// while the menu still exists.
template <typename F> void Bind(const engine::Ref<engine::ui::Button>& button, engine::Ref<MenuActions> self, F f) {
    if (auto* b = button.Get()) b->onClick.Subscribe([self, f] { if (auto* m = self.Get()) f(*m); });
}

// Without an InfraState sound and haptics count as on, so the labels still have something to show.
bool SoundsOn() { return !InfraState::Instance || InfraState::Instance->AudioEnabled.Value(); }
bool HapticsOn() { return !InfraState::Instance || InfraState::Instance->HapticEnabled.Value(); }

} // namespace

void MenuActions::Awake() {
    engine::Ref<MenuActions> self(this);
    Bind(SnapRotateButton, self, [](MenuActions& m) { m.SnapRotateClick(); });
    Bind(SnapGridButton, self, [](MenuActions& m) { m.SnapGridClick(); });
    Bind(BloomButton, self, [](MenuActions& m) { m.BloomClick(); });
    // The sound and haptics buttons flip the framework's switches themselves; the handlers
    // refresh and report a frame later.
    Bind(SoundButton, self, [](MenuActions& m) {
        if (InfraState::Instance) InfraState::Instance->AudioEnabled.SetValue(!InfraState::Instance->AudioEnabled.Value());
        (void)m.SoundClick();
    });
    Bind(HapticButton, self, [](MenuActions& m) {
        if (InfraState::Instance) InfraState::Instance->HapticEnabled.SetValue(!InfraState::Instance->HapticEnabled.Value());
        (void)m.HapticClick();
    });
    Bind(StartButton, self, [](MenuActions& m) { m.DoStart(); });
    // The returned task is dropped, so no caller sees a failed load; NextLevel catches and logs it
    // itself.
    Bind(NextLevelButton, self, [](MenuActions& m) { (void)m.NextLevel(); });
    Bind(MenuButton, self, [](MenuActions& m) { m.GoToMenu(); });
    Bind(ExitButton, self, [](MenuActions& m) { m.DoExit(); });
    // The labels are filled from the stored values once here; after that the click handlers keep
    // them current.
    SnapRotateUpdate();
    SnapGridUpdate();
    BloomUpdate();
    UpdateSound();
    UpdateHaptic();
    // The area starts hidden; OnEnable shows it when a game has begun.
    if (auto* area = SettingsArea.Get()) area->SetActive(false);
}

void MenuActions::OnEnable() {
    Game* game = Game::instance.Get();
    // With no Game the area is left as it was.
    if (auto* area = SettingsArea.Get(); area && game) area->SetActive(game->HasBagun());
}

void MenuActions::SnapRotateUpdate() {
    State* s = GameStateOrNull();
    if (!s) return;
    const bool snap = s->SnapRotate.Value();
    SetLabel(SnapRotateText, snap ? "SNAP\nROTATE" : "FREE\nROTATE");
    if (auto* icon = SnapRotateImage.Get()) {
        engine::Transform& t = icon->Owner().GetTransform();
        // The angles are read first so that just z changes: 90 degrees for snapping, 115 for a
        // visibly tilted icon.
        engine::Vec3 euler = t.LocalEulerAngles();
        euler.z = snap ? 90.0f : 115.0f;
        t.SetLocalEulerAngles(euler);
    }
}

void MenuActions::SnapGridUpdate() {
    State* s = GameStateOrNull();
    if (!s) return;
    const bool snap = s->SnapGrid.Value();
    SetLabel(SnapGridText, snap ? "SNAP\nGRID" : "FREE\nGRID");
    // The icon is moved to fixed positions, not by an offset, so repeated updates do not add up.
    if (auto* icon = SnapGridImage.Get()) icon->SetLocalPosition(snap ? engine::Vec2{-15, 15} : engine::Vec2{0, 0});
}

void MenuActions::BloomUpdate() {
    State* s = GameStateOrNull();
    if (!s) return;
    const bool bloom = s->BloomActive.Value();
    SetLabel(BloomText, bloom ? "BLOOM" : "FLAT");
    // One of the two pictures is active at a time, as both follow the same value.
    if (auto* on = BloomImage.Get()) on->SetActive(bloom);
    if (auto* off = NoBloomImage.Get()) off->SetActive(!bloom);
}

void MenuActions::UpdateSound() { SetLabel(SoundText, SoundsOn() ? "SOUND" : "MUTE"); }
void MenuActions::UpdateHaptic() { SetLabel(HapticText, HapticsOn() ? "HAPTIC ON" : "HAPTIC OFF"); }

void MenuActions::SnapRotateClick() {
    State* s = GameStateOrNull();
    if (!s) return;
    // The value is flipped before the refresh and the report, since both read it back from the
    // state: a stored true becomes false, the label turns to "FREE ROTATE" and false is reported
    // beside the default.
    s->SnapRotate.SetValue(!s->SnapRotate.Value());
    SnapRotateUpdate();
    ZanticAnalytics::SettingSet("snap.rotate", GameConf().snap_rotate_default, s->SnapRotate.Value());
}

void MenuActions::SnapGridClick() {
    State* s = GameStateOrNull();
    if (!s) return;
    s->SnapGrid.SetValue(!s->SnapGrid.Value());
    SnapGridUpdate();
    ZanticAnalytics::SettingSet("snap.grid", GameConf().snap_grid_default, s->SnapGrid.Value());
}

void MenuActions::BloomClick() {
    State* s = GameStateOrNull();
    if (!s) return;
    s->BloomActive.SetValue(!s->BloomActive.Value());
    BloomUpdate();
    // The default reported for bloom is the pp_hdr configuration value.
    ZanticAnalytics::SettingSet("bloom", GameConf().pp_hdr, s->BloomActive.Value());
}

engine::Task<void> MenuActions::SoundClick() {
    // The menu may be destroyed during the one-frame wait, so the code after it works through this
    // Ref and stops when it is empty.
    engine::Ref<MenuActions> self(this);
    co_await engine::Yield();
    if (!self) co_return;
    self->UpdateSound();
    ZanticAnalytics::SettingSet("sound", GameConf().audio_on_default, SoundsOn());
}

engine::Task<void> MenuActions::HapticClick() {
    engine::Ref<MenuActions> self(this);
    co_await engine::Yield();
    // As in SoundClick, nothing of the menu may be touched after the wait before this check.
    if (!self) co_return;
    self->UpdateHaptic();
    ZanticAnalytics::SettingSet("haptic", GameConf().haptic_on_default2, HapticsOn());
}

void MenuActions::DoStart() {
    // The game starts before the screen manager switches from the menu to the game's HUD.
    if (Game* game = Game::instance.Get()) game->DoStart();
    if (ScreenManager::IsInstalled()) ScreenManager::Current().DoGameHudFromMenu(true);
}

engine::Task<void> MenuActions::NextLevel() {
    // The menus close before the load is awaited, so they do not stay up while it runs.
    if (UIManager* ui = UIManager::Find()) ui->CloseMenues();
    if (Game* game = Game::instance.Get()) {
        // A failed load is logged and the steps below still run, so the player gets the HUD and an
        // interactive game back. Those steps use no member of this object, so it needs no Ref
        // across the wait.
        try {
            co_await game->LoadNextLevel(true);
        } catch (const std::exception& e) {
            engine::Log::Warning(std::string("screens: the next level failed: ") + e.what());
        }
    }
    if (ScreenManager::IsInstalled()) ScreenManager::Current().DoGameHudFromMenu(true);
    // The game is looked up again because the one found before the wait may have gone.
    if (Game* game = Game::instance.Get(); game && !game->IsInteractive()) game->SetInteractive(true);
}

void MenuActions::GoToMenu() {
    // The controller has no separate "quit the level" step: the level stays loaded under the menu.
    if (UIManager* ui = UIManager::Find()) ui->GoToMainMenu();
}

void MenuActions::DoExit() {
    // QuitApplication may be unset; the request is then just logged.
    if (QuitApplication) QuitApplication();
    else engine::Log::Info("screens: exit asked (no application to quit)");
}

} // namespace Solvane

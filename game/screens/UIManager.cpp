/*
 * Moves the game between its screens by switching panel objects on and off, and keeps board input,
 * the banner and the sandbox in step with what is shown. Panels sit in named slots, and one table
 * of names and member pointers serves both lookup and the log of active panels. Behaviour is
 * reached through interfaces found on the panels; some absent panels are skipped, while others
 * raise ScreenError. Flows that wait for a window or a load are coroutines, and several hold a Ref
 * to the manager because it may be destroyed meanwhile. Void wrappers start such flows and drop
 * the task.
 */
#include "game/screens/UIManager.h"

#include "game/board/Config.h"
#include "game/board/GameState.h"
#include "game/flow/Game.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/StarsSystem.h"
#include "game/flow/Z.h"
#include "game/board/DragableWithRuler.h"
#include "game/board/LightSource.h"
#include "game/look/Lines2Renderer.h"
#include "game/sandbox/Playground.h"
#include "game/screens/GameHud.h"
#include "game/screens/PGItemChooser.h"
#include "game/screens/PanelInterfaces.h"
#include "game/screens/StartupScreens.h"

#include "framework/ads/IAdsFacade.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/boot/GameCentral.h"
#include "framework/device/AudioSystem.h"
#include "framework/state/InfraState.h"
#include "framework/ui/PrivacyNoticeGate.h"
#include "framework/ui/TweenExtensions.h"
#include "framework/ui/ZWindow.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"

#include <typeinfo>

namespace Solvane {

using Zantic::Zanlib::AdsFacade;
using Zantic::Zanlib::GameCentral;
using Zantic::Zanlib::LevelMapManager;
using Zantic::Zanlib::LevelSetID;
using Zantic::Zanlib::TweenExtensions;
using Zantic::Zanlib::ZWindow;

namespace {

// The panels by name, in declaration order (the registry and the log read this table).
struct PanelSlot {
    std::string_view name;
    // A pointer to member instead of an address, so the one static table serves whichever manager
    // object it is applied to.
    UIManager::PanelRef UIManager::*member;
};

// A panel left out of this table cannot be found by name and does not appear in ActivePanels(), so
// a new panel member needs an entry here as well.
const std::vector<PanelSlot>& Slots() {
    static const std::vector<PanelSlot> slots = {
        {"GameHudCanvas", &UIManager::GameHudCanvas},
        {"MainMenu", &UIManager::MainMenu},
        {"LevelsMenu_scroll", &UIManager::LevelsMenu_scroll},
        {"LevelsMenu_fixed", &UIManager::LevelsMenu_fixed},
        {"ScoreMenu", &UIManager::ScoreMenu},
        {"NewUI_InGameCanvas", &UIManager::NewUI_InGameCanvas},
        {"NewUI_HomeCanvas", &UIManager::NewUI_HomeCanvas},
        {"NewUI_WinCanvas", &UIManager::NewUI_WinCanvas},
        {"NewUI_LevelsCanvas", &UIManager::NewUI_LevelsCanvas},
        {"OldUIRoot", &UIManager::OldUIRoot},
        {"MenuOverlay", &UIManager::MenuOverlay},
        {"IntroCanvas", &UIManager::IntroCanvas},
        {"LogoTransitionCanvas", &UIManager::LogoTransitionCanvas},
        {"PGItemChooserCanvas", &UIManager::PGItemChooserCanvas},
        {"ColorPickerCanvas", &UIManager::ColorPickerCanvas},
        {"RateLevelCanvas", &UIManager::RateLevelCanvas},
        {"NewSettingsCanvas", &UIManager::NewSettingsCanvas},
        {"NewLevelsCanvas", &UIManager::NewLevelsCanvas},
        {"NewLevelSetsCanvas", &UIManager::NewLevelSetsCanvas},
        {"NewLockedLevelSetCanvas", &UIManager::NewLockedLevelSetCanvas},
        {"NewLockedSandboxCanvas", &UIManager::NewLockedSandboxCanvas},
        {"NewWinCanvas", &UIManager::NewWinCanvas},
        {"NewLoseCanvas", &UIManager::NewLoseCanvas},
        {"RVNoAdsCanvas", &UIManager::RVNoAdsCanvas},
        {"LevelSetCompletedCanvas", &UIManager::LevelSetCompletedCanvas},
        {"RecordCanvas", &UIManager::RecordCanvas},
        {"RatingDialogCanvas", &UIManager::RatingDialogCanvas},
    };
    return slots;
}

// Does nothing for an empty slot, so callers can switch optional panels without checking.
// ComponentOf() is the strict counterpart, for panels a flow cannot do without.
void SetActive(const UIManager::PanelRef& panel, bool active) {
    if (engine::SceneObject* o = panel.Get()) o->SetActive(active);
}

// The component of a panel that implements I, or ScreenError naming the panel.
template <typename I>
I& ComponentOf(const UIManager::PanelRef& panel, const char* name) {
    // The two failures carry different messages, which tells an absent panel from one that is
    // present but was built without the needed component.
    engine::SceneObject* o = panel.Get();
    if (!o) throw ScreenError(std::string("screens: the panel ") + name + " is not in the scene");
    I* c = o->GetComponent<I>();
    if (!c) throw ScreenError(std::string("screens: the panel ") + name + " lacks the component this needs");
    return *c;
}

ZWindow& WindowOf(const UIManager::PanelRef& panel, const char* name) { return ComponentOf<ZWindow>(panel, name); }

// An unset option contains nothing. The match is a plain substring, so "win,level_end" contains
// "level_end", and so would "no_level_end".
bool Contains(const std::optional<std::string>& text, const char* part) {
    return text && text->find(part) != std::string::npos;
}

// Activates a panel and fades its canvas group in (activated at once when it has none).
void FadeInPanel(const UIManager::PanelRef& panel, float duration, float delay) {
    engine::SceneObject* o = panel.Get();
    if (!o) return;
    auto* group = o->GetComponent<engine::ui::CanvasGroup>();
    if (!group) {
        if (delay <= 0) {
            o->SetActive(true);
            return;
        }
        // The callback holds a Ref instead of the raw pointer and tests it, because the panel may
        // be destroyed during the delay.
        engine::Ref<engine::SceneObject> later(o);
        engine::Tweens::DelayedCall(delay, [later] { if (later) later->SetActive(true); }, true).SetTarget(o);
        return;
    }
    engine::Task<engine::ui::CanvasGroup*> fade = TweenExtensions::SetActiveFade(group, true, duration, delay);
    (void)fade;  // runs by itself; a kill completes it
}

Zantic::Zanlib::LevelID ActiveLevel() {
    LevelMapManager* map = LevelMapManager::Instance;
    return map ? map->ActiveLevelID : Zantic::Zanlib::LevelID{};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Access and registry
// ---------------------------------------------------------------------------------------------

UIManager* UIManager::Get() {
    // Null means that no UI system is installed, while one of another type throws std::bad_cast.
    // Find() gives null in both cases.
    BaseUISystem* base = BaseUISystem::Instance.Get();
    if (!base) return nullptr;
    auto* mine = dynamic_cast<UIManager*>(base);
    if (!mine) throw std::bad_cast();
    return mine;
}

UIManager* UIManager::Find() { return dynamic_cast<UIManager*>(BaseUISystem::Instance.Get()); }

const std::vector<std::string_view>& UIManager::PanelNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const PanelSlot& s : Slots()) out.push_back(s.name);
        return out;
    }();
    return names;
}

// Gives the slot itself, not the panel, so that SetPanel() can rebind it. Null means an unknown
// name; a known but empty slot still comes back as a valid pointer, to an empty Ref.
UIManager::PanelRef* UIManager::Slot(std::string_view name) {
    for (const PanelSlot& s : Slots())
        if (s.name == name) return &(this->*s.member);
    return nullptr;
}

const UIManager::PanelRef* UIManager::Slot(std::string_view name) const {
    return const_cast<UIManager*>(this)->Slot(name);
}

engine::SceneObject* UIManager::Panel(std::string_view name) const {
    const PanelRef* slot = Slot(name);
    return slot ? slot->Get() : nullptr;
}

engine::SceneObject& UIManager::RequirePanel(std::string_view name) const {
    engine::SceneObject* panel = Panel(name);
    if (!panel) throw ScreenError("screens: the panel " + std::string(name) + " is not in the scene");
    return *panel;
}

bool UIManager::SetPanel(std::string_view name, engine::SceneObject* panel) {
    PanelRef* slot = Slot(name);
    if (!slot) return false;
    *slot = PanelRef(panel);
    return true;
}

bool UIManager::IsShown(std::string_view name) const {
    engine::SceneObject* panel = Panel(name);
    return panel && panel->ActiveSelf();
}

std::string UIManager::ActivePanels() const {
    std::string out;
    for (const PanelSlot& s : Slots()) {
        if (!IsShown(s.name)) continue;
        if (!out.empty()) out += ' ';
        out += s.name;
    }
    // These two canvases are not in the slot table, so they are appended after it: the HUD under a
    // busy overlay reads "GameHudCanvas BusyCanvas".
    if (IsBusy()) out += out.empty() ? "BusyCanvas" : " BusyCanvas";
    if (engine::SceneObject* notice = PrivacyNoticeCanvas.Get(); notice && notice->ActiveSelf())
        out += out.empty() ? "PrivacyNoticeCanvas" : " PrivacyNoticeCanvas";
    return out;
}

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

void UIManager::SingletonAwake() {
    if (engine::DeviceInfo::Get().platform == engine::RuntimePlatform::IPhone) platform = ScreenPlatform::IPhone;
    ScreenManager::Install(this);
    InstallSandboxHooks();
}

void UIManager::OnDestroy() {
    if (endRecordSub_) endRecordSub_();
    endRecordSub_ = nullptr;
    if (GameCentral* hub = GameCentral::Get()) (void)hub->OnLevelReady.Unsubscribe(readySub_);
    // Withdraws only its own registration, so the end of an old manager does not remove another
    // one installed in the meantime.
    if (ScreenManager::IsInstalled() && &ScreenManager::Current() == this) ScreenManager::Install(nullptr);
    BaseUISystem::OnDestroy();
}

void UIManager::LateUpdate() {
    if (autoplay) AutoplayStep();
    // Compared as text each frame, so a line is logged only when the set of shown panels changes.
    // A panel opened and closed between two LateUpdate() calls leaves no trace. The autoplay step
    // comes first, so the panels it switches are in this frame's line.
    std::string active = ActivePanels();
    if (active == lastActive_) return;
    lastActive_ = std::move(active);
    engine::Log::Info("screens: active " + (lastActive_.empty() ? std::string("(none)") : lastActive_));
}

// ---------------------------------------------------------------------------------------------
// Configuration reads
// ---------------------------------------------------------------------------------------------

std::string UIManager::Ui3() { return GameConf().ui3.value_or(""); }
// A prefix test, looser than the exact match in WinIsNew(): "new" and "new_big" turn on both the
// new menus and the new win screen, while a value such as "new_x" would give the new menus with
// the old win screen.
bool UIManager::MenusAreNew() { return Ui3().rfind("new", 0) == 0; }
bool UIManager::WinIsNew() {
    const std::string ui3 = Ui3();
    return ui3 == "new" || ui3 == "new_big";
}

void UIManager::Banner(const char* source, const char* during) {
    // A moment the option does not list hides the banner, so one left over from play does not stay
    // on an end screen.
    if (Contains(GameConf().ads_show_banner_during, during))
        (void)AdsFacade::Current().ShowBanner(source);  // the banner policy may refuse it
    else
        AdsFacade::Current().HideBanner();
}

// ---------------------------------------------------------------------------------------------
// HUD and menus
// ---------------------------------------------------------------------------------------------

void UIManager::GameHudActive(bool active) {
    engine::SceneObject* hud = GameHudCanvas.Get();
    if (!hud) return;
    // Activating a HUD that is already active would change nothing, so it is refreshed by hand to
    // pick up the current state. Switching on a hidden one does not call Refresh() here.
    if (active && hud->ActiveSelf()) {
        if (auto* h = hud->GetComponent<IHudScreen>()) h->Refresh();
        return;
    }
    hud->SetActive(active);
}

void UIManager::DoGameHudFromMenu(bool setInteractive) {
    if (setInteractive)
        if (Game* g = Game::instance.Get()) g->SetInteractive(true);
    GameHudActive(true);
    CloseMenues();
    // Unlike Banner(), this leaves a banner that is already showing alone when "gameplay" is not
    // listed.
    if (Contains(GameConf().ads_show_banner_during, "gameplay")) (void)AdsFacade::Current().ShowBanner("menu");  // the policy decides
}

void UIManager::CloseMenues() {
    SetActive(RateLevelCanvas, false);
    if (MenusAreNew()) {
        SetActive(NewLevelsCanvas, false);
        SetActive(NewLevelSetsCanvas, false);
    }
    CloseMainMenu();
    SetActive(LevelsMenu_scroll, false);
}

void UIManager::CloseMainMenu() {
    SetActive(MainMenu, false);
    // The menu goes at once while the overlay takes 0.1 to fade, so the overlay can still be
    // active when this returns.
    if (FadesOverlay() && MenuOverlay.Get()) {
        engine::Task<engine::SceneObject*> fade = TweenExtensions::FadeOut(MenuOverlay.Get(), 0.1f);
        (void)fade;  // the fade deactivates the overlay at its end
    }
}

void UIManager::DoSettingFromGameHud() {
    GameHudActive(false);
    if (MenusAreNew())
        SetActive(NewLevelSetsCanvas, true);
    else
        SetActive(MainMenu, true);
    // "new_big" counts as new for the menu choice above but gets no overlay; "new" gets one if
    // FadesOverlay() allows it.
    if (Ui3() != "new_big" && FadesOverlay() && MenuOverlay.Get()) {
        FadeInPanel(MenuOverlay, 0.5f, 0);
    }
    if (Game* g = Game::instance.Get()) g->SetInteractive(false);
    AdsFacade::Current().HideBanner();
}

void UIManager::ShowLevelsScreen() {
    SetActive(LevelsMenu_scroll, true);
    ComponentOf<ILevelsListScreen>(LevelsMenu_scroll, "LevelsMenu_scroll").UpdateLevels();
}

void UIManager::ClickSound() {
    if (!GameConf().audio_ui_click) return;
    if (auto* audio = Zantic::Zanlib::AudioSystem::instance.Get()) audio->Play("ui_button_click");
}

// ---------------------------------------------------------------------------------------------
// Level end
// ---------------------------------------------------------------------------------------------

void UIManager::ShowWinScreen() {
    // ScoreMenu is the choice unless the configuration asks for the new screen. That one gets its
    // data before it is switched on, so it does not appear with an earlier level's stars, and a
    // missing panel throws before the HUD is touched.
    PanelRef* shown = &ScoreMenu;
    const bool isNew = WinIsNew();
    if (isNew) {
        const StarsSystem* stars = StarsSystem::Instance.Get();
        const int lit = Game::instance ? Game::instance->GetStarsCount() : 0;
        ComponentOf<IWinScreen>(NewWinCanvas, "NewWinCanvas")
            .SetData(lit, stars ? stars->CurrNewStarsInLevel : 0, ActiveLevel());
        shown = &NewWinCanvas;
    }
    SetActive(*shown, true);
    // Only the value "none" switches the rating panel off. Beside the new win screen it waits 1.2
    // and then fades for 0.75, so it is fully visible at 1.95; beside the old one the fade starts
    // at once.
    if (GameConf().rate_level_text.value_or("") != "none" && RateLevelCanvas.Get()) {
        FadeInPanel(RateLevelCanvas, 0.75f, isNew ? 1.2f : 0.0f);
    }
    GameHudActive(false);
    Banner("win", "level_end");
}

void UIManager::ShowLoseScreen() {
    ComponentOf<ILoseScreen>(NewLoseCanvas, "NewLoseCanvas").SetData(ActiveLevel());
    SetActive(NewLoseCanvas, true);
    GameHudActive(false);
    Banner("lose", "level_end");
}

void UIManager::BumpReminderToGoBackToLevel() {
    engine::SceneObject* hud = GameHudCanvas.Get();
    IHudScreen* h = hud ? hud->GetComponent<IHudScreen>() : nullptr;
    if (engine::SceneObject* exit = h ? h->ExitSandboxButton() : nullptr) TweenExtensions::PunchScale(exit, 0.1f, 0.5f);
}

void UIManager::ShowSkipLevel(bool show, bool bump) {
    engine::SceneObject* hud = GameHudCanvas.Get();
    if (auto* h = hud ? hud->GetComponent<IHudScreen>() : nullptr) h->ShowSkipLevel(show, bump);
}

void UIManager::SetLevelsDirty(int levelNum) {
    engine::SceneObject* grid = NewUI_LevelsCanvas.Get();
    if (auto* g = grid ? grid->GetComponent<ILevelsGridScreen>() : nullptr) g->SetDirty(levelNum);
}

void UIManager::ShowLevelSetCompleted() {
    // The lambda captures nothing and takes the Ref as a parameter, because a coroutine keeps its
    // parameters in its frame but not the lambda's captures, which would be gone once this method
    // returns. The Ref is tested after the delay, since the manager may be destroyed meanwhile.
    engine::Ref<UIManager> self(this);
    auto run = [](engine::Ref<UIManager> me) -> engine::Task<void> {
        me->DoSettingFromGameHud();
        co_await engine::DelayRealtime(500);
        if (me) SetActive(me->LevelSetCompletedCanvas, true);
    };
    engine::Task<void> t = run(self);
    (void)t;  // not awaited by the controller
}

engine::Task<bool> UIManager::ShowRVNoAdsCanvas() {
    // The offer is asked for on the way to the next level: a panel without its window declines it
    // rather than throwing into that move.
    engine::SceneObject* panel = RVNoAdsCanvas.Get();
    ZWindow* window = panel ? panel->GetComponent<ZWindow>() : nullptr;
    if (!window) {
        engine::Log::Warning("screens: RVNoAdsCanvas has no window; the no-ads offer is declined");
        co_return false;
    }
    co_return co_await ShowAndWait(window->Owner());
}

// ---------------------------------------------------------------------------------------------
// Level choice
// ---------------------------------------------------------------------------------------------

engine::Task<void> UIManager::LoadLevelAsync(int levelNum, LevelSetID levelSet) {
    // Taken before the wait: the object may be destroyed while the level loads, so it is reached
    // only through this Ref afterwards.
    engine::Ref<UIManager> self(this);
    CloseMenues();
    const std::string which = "level " + std::to_string(levelNum) + " of set " + std::to_string(levelSet.Num);
    engine::Log::Info("screens: " + which + " chosen");
    bool loaded = false;
    if (Game* g = Game::instance.Get()) {
        try {
            loaded = co_await g->LoadSpecificLevel(levelNum, levelSet);  // a refusal still returns to play
        } catch (...) {
            if (self) self->DoGameHudFromMenu(true);  // the board goes back to the player whatever the load did
            throw;
        }
    }
    // Reached after a load, after a refusal and also when there is no Game, so closing the menus
    // above does not leave the player without a screen.
    if (self) self->DoGameHudFromMenu(true);
    if (loaded) engine::Log::Info("screens: " + which + " loaded");
}

void UIManager::LoadLevel(int levelNum, LevelSetID levelSet) {
    engine::Task<void> t = LoadLevelAsync(levelNum, std::move(levelSet));
    (void)t;
}

engine::Task<void> UIManager::NewLevelSetClickedAsync(LevelSetID levelSet) {
    engine::Ref<UIManager> self(this);
    if (Game::IsLevelSetLocked(levelSet)) {
        engine::SceneObject& window = RequirePanel("NewLockedLevelSetCanvas");
        ComponentOf<ILevelSetScreen>(NewLockedLevelSetCanvas, "NewLockedLevelSetCanvas").SetData(levelSet);
        const bool unlocked = co_await ShowAndWait(window);
        // Closing the window without unlocking leaves the set locked and opens nothing. After an
        // unlock the list of sets is refreshed before the set's levels open, so it takes in the
        // new state.
        if (!self || !unlocked) co_return;
        Game::UnlockLevelSet(levelSet.Num);
        ComponentOf<IRefreshableScreen>(self->NewLevelSetsCanvas, "NewLevelSetsCanvas").SetData();
    }
    ComponentOf<ILevelSetScreen>(self->NewLevelsCanvas, "NewLevelsCanvas").SetData(levelSet);
    SetActive(self->NewLevelsCanvas, true);
}

void UIManager::NewLevelSetClicked(LevelSetID levelSet) {
    engine::Task<void> t = NewLevelSetClickedAsync(std::move(levelSet));
    (void)t;
}

// ---------------------------------------------------------------------------------------------
// Sandbox and colours
// ---------------------------------------------------------------------------------------------

void UIManager::InstallSandboxHooks() {
    // The hooks are static and can outlive this object, so they look for their target at call
    // time. Without a manager the colour request is answered at once with no colour; without a HUD
    // the element update is dropped.
    engine::Ref<UIManager> self(this);
    Playground::PickColor = [self]() -> engine::Task<std::optional<int>> {
        if (!self) return engine::Task<std::optional<int>>::FromResult(std::nullopt);
        return self->TryPickColorAsync();
    };
    Playground::ElementsUpdated = [] {
        if (GameHud* hud = GameHud::Instance.Get()) hud->PGElementsUpdated();
    };
}

engine::Task<bool> UIManager::SandboxClickedFromNewLevelSets() {
    // The result says whether entering the sandbox was started, not whether it has opened, because
    // StartPlaygroundMode() does not wait. With the sandbox already unlocked the window is
    // skipped; false means the window ended without an unlock.
    Game* g = Game::instance.Get();
    if (g && g->SandboxUnlocked()) {
        StartPlaygroundMode();
        co_return true;
    }
    engine::SceneObject& window = RequirePanel("NewLockedSandboxCanvas");
    const bool unlocked = co_await ShowAndWait(window);
    if (!unlocked) co_return false;
    if (Game* again = Game::instance.Get()) again->UnlockSandbox();
    StartPlaygroundMode();
    co_return true;
}

void UIManager::StartPlaygroundMode() {
    CloseMainMenu();
    engine::Ref<UIManager> self(this);
    auto enter = [](engine::Ref<UIManager> me) -> engine::Task<void> {
        // A failure to open is logged here because the task is dropped and no caller could handle
        // it. The HUD comes on either way, so the player is not left with a closed menu and
        // nothing else.
        try {
            co_await Playground::Ensure().EnterPlaygroundMode(false);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("screens: the sandbox did not open: ") + e.what());
        }
        if (me) me->GameHudActive(true);
    };
    engine::Task<void> t = enter(self);
    (void)t;  // the menu does not wait for the sandbox
}

void UIManager::PlaygroundItemChooserOpen() {
    Zantic::Zanlib::ZanticAnalytics::Info("special.pg_items_open");
    // What is switched here is switched back by PlaygroundItemChooserClosed(): HUD, lines, sandbox
    // pieces, board input, chooser and previews. A step added to one needs its counterpart in the
    // other.
    GameHudActive(false);
    if (Lines2Renderer* lines = Lines2Renderer::Instance.Get()) {
        lines->active = false;
        lines->Clear();
    }
    Solvane::DragableWithRuler::Clear();
    Playground::Ensure().HidePlaygroundGameElements();
    if (Game* g = Game::instance.Get()) g->SetInteractive(false);
    SetActive(PGItemChooserCanvas, true);
    PreviewsRoot().SetActive(true);
}

void UIManager::PlaygroundItemChooserClosed(bool sendBeacon) {
    if (sendBeacon) Zantic::Zanlib::ZanticAnalytics::Info("special.pg_items_close");
    GameHudActive(true);
    SetActive(PGItemChooserCanvas, false);
    PreviewsRoot().SetActive(false);
    // The lines were cleared on opening, so switching the renderer on is not enough: the light is
    // marked dirty as well, to have the beams worked out again.
    if (Lines2Renderer* lines = Lines2Renderer::Instance.Get()) lines->active = true;
    LightSource::SetDirty();
    Playground::Ensure().UnhidePlaygroundGameElements();
    if (Game* g = Game::instance.Get()) g->SetInteractive(true);
}

void UIManager::PGItemClicked(const PlaygroundItem& item) {
    // Passes false so that a pick is not reported as a close. Hidden pieces and board input are
    // back before the new piece is asked for.
    PlaygroundItemChooserClosed(false);
    engine::Task<engine::SceneObject*> add = Playground::Ensure().PGCreatePlaygroundElement(item);
    (void)add;  // nobody waits for the new piece
}

engine::Task<std::optional<int>> UIManager::TryPickColorAsync() {
    SetActive(ColorPickerCanvas, true);
    co_return co_await ComponentOf<IColorPickerScreen>(ColorPickerCanvas, "ColorPickerCanvas").PickColorAsync();
}

// ---------------------------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------------------------

engine::Task<void> UIManager::ShowSettingsAsync() {
    engine::Ref<UIManager> self(this);
    // Resolved before anything is shown, so a missing panel or window component throws with the
    // screen unchanged.
    ZWindow& window = WindowOf(NewSettingsCanvas, "NewSettingsCanvas");
    engine::Ref<ZWindow> w(&window);
    window.Owner().SetActive(true);
    if (FadesOverlay() && MenuOverlay.Get()) {
        FadeInPanel(MenuOverlay, 0.5f, 0);
    }
    if (w) (void)co_await w->WaitForCompletion();  // the flag means nothing here
    // The overlay stays up while the window is open and is then switched off at once, without the
    // fade that CloseMainMenu() uses.
    if (self && self->FadesOverlay()) SetActive(self->MenuOverlay, false);
}

void UIManager::NEW_ShowSettings() {
    engine::Task<void> t = ShowSettingsAsync();
    (void)t;
}

// ---------------------------------------------------------------------------------------------
// Debug keys and the stand-in player
// ---------------------------------------------------------------------------------------------

bool UIManager::Solve() {
    // False covers no game, no loader, no stored solution and a solution that cannot be applied;
    // the last two leave a log line. True says only that ApplySolution() returned without
    // throwing, not that the level is won.
    Game* g = Game::instance.Get();
    if (!g || !g->Loader()) return false;
    const std::string level = g->Loader()->LevelNameNoCollapse();
    std::optional<std::string> solution = g->StoredSolutionFor(level);
    if (!solution) {
        engine::Log::Info("screens: no stored solution for " + level);
        return false;
    }
    try {
        g->ApplySolution(*solution);
    } catch (const std::exception& e) {
        engine::Log::Warning("screens: the stored solution of " + level + " cannot be applied: " + e.what());
        return false;
    }
    return true;
}

bool UIManager::PressStart() {
    // On the logo the press means "start": the logo ends, and the intro it leads to takes it.
    if (LogoPlays())
        if (auto* logo = LogoTransitionCanvas.Get()->GetComponent<Solvane::LogoTransitionCanvas>()) logo->Finish();
    // Looked at after the logo was told to finish, so one press passes both if the intro is active
    // by then. If it is not, the result is false even though the logo was ended, and HandleKey()
    // goes on to the end screens.
    if (engine::SceneObject* intro = IntroCanvas.Get(); intro && intro->ActiveSelf())
        if (auto* c = intro->GetComponent<Solvane::IntroCanvas>()) {
            c->TapToStart();
            return true;
        }
    return false;
}

// The result tells whether the key was used. The confirm keys go down a fixed order and stop at
// the first taker, so one press does not both close the notice and start the game.
bool UIManager::HandleKey(char key) {
    if (key == '\n' || key == '\r' || key == ' ') {
        // The main action of what is on top: the notice, the intro, an end screen.
        if (Zantic::Zanlib::ClosePrivacyNotice()) return true;
        if (PressStart()) return true;
        // Each entry pairs a panel with the path of its main button below it. The paths must match
        // the scene's object names letter for letter; after a rename there the key silently stops
        // working for that panel.
        for (const auto& [panel, path] : {std::pair{NewWinCanvas, "Buttons/ContiuneButton"},
                                          std::pair{ScoreMenu, "Window/NextButton"},
                                          std::pair{NewLoseCanvas, "Window/RestartButton"}}) {
            engine::SceneObject* p = panel.Get();
            engine::SceneObject* b = p && p->ActiveInHierarchy() ? p->FindChild(path) : nullptr;
            auto* button = b && b->ActiveInHierarchy() ? b->GetComponent<engine::ui::Button>() : nullptr;
            // A button that cannot be pressed is passed over and the next panel is tried, so the
            // key does not get round a disabled button.
            if (button && button->IsInteractable()) {
                button->onClick.Invoke();
                return true;
            }
        }
        return false;
    }
    if (Zantic::Zanlib::PrivacyNoticeShown()) return true;  // other keys wait for the notice
    if (key == 's') return Solve();
    Game* g = Game::instance.Get();
    if (!g) return false;
    if (key == 'r') {
        engine::Task<void> again = g->RestartLevel();
        (void)again;
        return true;
    }
    if (key == 'k') {
        engine::Task<bool> skip = g->SkipLevelWithAd();
        (void)skip;
        return true;
    }
    // A level that is still loading or has already ended cannot be lost this way; the key then
    // counts as unused.
    if (key == 'l' && g->LevelIsReady() && !g->LevelWon() && !g->LevelLost()) {
        g->PlayerLose();  // the debug twin of W: the level lost at once
        return true;
    }
    return false;
}

} // namespace Solvane

/*
 * Shows the template's windows and turns button taps into calls on the scene singletons for game,
 * coins, lives and stars, which are looked up through Instance and null-checked before use. The
 * win window is filled before it is activated, and the task its caller gets ends when a button
 * handler closes it. The win and lose windows share one scheme: awaiting a video sets waiting_,
 * which holds off both buttons, and the code after the await first checks that the window still
 * exists. The HUD instead writes the current values once, then follows change events until it is
 * destroyed.
 */
#include "game/casual/UISystem.h"

#include "game/casual/CasualSystems.h"
#include "game/casual/GameSystem.h"
#include "game/casual/SkinsSystem.h"

#include "game/flow/StarsSystem.h"

#include "framework/boot/GameCentral.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <typeinfo>

namespace Solvane::Casual {

namespace {

// A click on `button` runs `action` on the component while it lives.
template <typename C, typename F> void OnClick(const engine::Ref<engine::ui::Button>& button, C* self, F action) {
    // The handler holds a Ref instead of the raw pointer because the subscription is not removed
    // here: a button that outlives the component then clicks into nothing. An unset button is
    // skipped.
    engine::Ref<C> me(self);
    if (auto* b = button.Get())
        b->onClick.Subscribe([me, action] {
            if (C* c = me.Get()) action(*c);
        });
}

// The rewarded video for `source` through the life-cycle hub (none: not watched).
engine::Task<bool> Rewarded(const char* source) {
    if (auto* hub = Zantic::Zanlib::GameCentral::Get()) return hub->Game_Rewarded(source);
    // An already finished false lets DoubleCoins and Revive take their ordinary not-watched path,
    // so a scene without the hub pays and revives nothing.
    return engine::Task<bool>::FromResult(false);
}

void SetInteractable(const engine::Ref<engine::ui::Button>& b, bool on) {
    if (auto* button = b.Get()) button->interactable = on;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// UI system
// ---------------------------------------------------------------------------------------------

engine::Task<void> UISystem::ShowAndWait(engine::SceneObject& canvas) {
    // Neither the canvas nor this object is touched once the wait below has begun; code added
    // after it must allow for either having been destroyed meanwhile.
    canvas.SetActive(true);
    Zantic::Zanlib::ZWindow* window = canvas.GetComponent<Zantic::Zanlib::ZWindow>();
    if (!window) co_return;
    (void)co_await window->WaitForCompletion();  // the flag means nothing to the template
}

// Not a coroutine itself, so a missing canvas throws at the call and not through the returned
// task. The data goes in before activation, so the window never appears with the previous reward.
engine::Task<void> UISystem::ShowWinCanvas() {
    engine::SceneObject* canvas = WinCanvas.Get();
    if (!canvas) throw std::logic_error("casual: UISystem has no win canvas");
    SetDataWinCanvas(*canvas);
    return ShowAndWait(*canvas);
}

engine::Task<void> UISystem::ShowLoseCanvas() {
    engine::SceneObject* canvas = LoseCanvas.Get();
    if (!canvas) throw std::logic_error("casual: UISystem has no lose canvas");
    return ShowAndWait(*canvas);
}

ClickMeUI* ClickMeUI::Get() {
    UISystem* base = UISystem::Instance.Get();
    if (!base) return nullptr;
    auto* mine = dynamic_cast<ClickMeUI*>(base);
    if (!mine) throw std::bad_cast();
    return mine;
}

// Without a game the reward is set to 0, which clears the amount of an earlier win instead of
// leaving it to be paid again.
void ClickMeUI::SetDataWinCanvas(engine::SceneObject& canvas) {
    auto* win = canvas.GetComponent<tmp_WinCanvas>();
    const ClickMeGame* game = ClickMeGame::Instance.Get();
    if (win) win->SetData(game ? game->CurrCoinsReward : 0);
}

// ---------------------------------------------------------------------------------------------
// Win and lose windows
// ---------------------------------------------------------------------------------------------

void tmp_WinCanvas::Awake() {
    OnClick(ContinueButton, this, [](tmp_WinCanvas& w) { w.Continue(); });
    // The task is dropped, so no caller would see an exception from the video; DoubleCoins has to
    // deal with that failure itself.
    OnClick(DoubleButton, this, [](tmp_WinCanvas& w) { (void)w.DoubleCoins(); });
}

// Activation starts the window unlocked, whatever state its last use left in waiting_ and the
// buttons.
void tmp_WinCanvas::OnActivated() {
    ZWindow::OnActivated();
    waiting_ = false;
    SetInteractable(DoubleButton, true);
    SetInteractable(ContinueButton, true);
}

// Number and label are set together because Continue pays from coinsReward and does not read the
// text back.
void tmp_WinCanvas::SetData(int coins) {
    coinsReward = coins;
    if (auto* t = CoinsReward.Get()) t->text = std::to_string(coins);
}

// Pays first, then starts the next level, then closes, so code awaiting the window resumes with
// the coins already added. A missing system only skips its own step; the window still closes.
void tmp_WinCanvas::Continue() {
    if (waiting_) return;
    if (CurrencySystem* currency = CurrencySystem::Instance.Get()) currency->AddCoins(coinsReward);
    if (ClickMeGame* game = ClickMeGame::Instance.Get()) {
        engine::Task<void> next = game->ContinueInWinScreen();
        (void)next;
    }
    Close(true);
}

// Doubles the amount on show but pays nothing: with a reward of 25, a watched video makes it 50,
// and the coins are added when Continue is tapped.
engine::Task<void> tmp_WinCanvas::DoubleCoins() {
    if (waiting_) co_return;
    waiting_ = true;
    SetInteractable(DoubleButton, false);
    SetInteractable(ContinueButton, false);
    // The window can be destroyed while the video plays, so after the await members are reached
    // through this Ref, and only once it has tested true.
    engine::Ref<tmp_WinCanvas> self(this);
    bool watched = false;
    // A failed video counts as not watched. If the exception escaped, the lines that clear
    // waiting_ would be skipped and both buttons would stay locked.
    try {
        watched = co_await Rewarded("win");
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("casual: the reward video failed: ") + e.what());
    }
    if (!self) co_return;
    self->waiting_ = false;
    SetInteractable(self->DoubleButton, true);
    SetInteractable(self->ContinueButton, true);
    if (watched) self->SetData(self->coinsReward * 2);
}

void tmp_LoseCanvas::Awake() {
    OnClick(RestartButton, this, [](tmp_LoseCanvas& w) { w.Restart(); });
    OnClick(ReviveButton, this, [](tmp_LoseCanvas& w) { (void)w.Revive(); });
}

void tmp_LoseCanvas::OnActivated() {
    ZWindow::OnActivated();
    waiting_ = false;
    SetInteractable(RestartButton, true);
    SetInteractable(ReviveButton, true);
}

// Ignored while a video is awaited, since a restart then would close the window under a revive
// that may still be granted.
void tmp_LoseCanvas::Restart() {
    if (waiting_) return;
    if (ClickMeGame* game = ClickMeGame::Instance.Get()) game->RestartInLoseScreen();
    Close();
}

// Follows the same lock, await and unlock steps as DoubleCoins. Unlocking comes before the watched
// test, so a skipped or failed video leaves the window open with both choices usable again.
engine::Task<void> tmp_LoseCanvas::Revive() {
    if (waiting_) co_return;
    waiting_ = true;
    SetInteractable(RestartButton, false);
    SetInteractable(ReviveButton, false);
    engine::Ref<tmp_LoseCanvas> self(this);
    bool watched = false;
    try {
        watched = co_await Rewarded("revive");
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("casual: the revive video failed: ") + e.what());
    }
    if (!self) co_return;
    self->waiting_ = false;
    SetInteractable(self->RestartButton, true);
    SetInteractable(self->ReviveButton, true);
    if (!watched) co_return;
    // The revive call comes before Close, so whoever awaits the lose window resumes after it.
    if (ClickMeGame* game = ClickMeGame::Instance.Get()) game->ReviveInLoseScreen();
    self->Close(true);
}

// ---------------------------------------------------------------------------------------------
// Skins and HUD windows
// ---------------------------------------------------------------------------------------------

void tmp_SkinsCanvas::Awake() {
    OnClick(CloseButton, this, [](tmp_SkinsCanvas& w) { w.Close(); });
}

// Reads the list once, so skins added to Items1 later get no tile. All three references are
// needed; with one missing the window stays empty and a warning is logged.
void tmp_SkinsCanvas::Start() {
    const SkinsSystem* skins = SkinsSystem::Instance.Get();
    engine::SceneObject* tmpl = Template.Get();
    engine::SceneObject* root = ItemsRoot.Get();
    if (!skins || !tmpl || !root) {
        engine::Log::Warning("casual: the skins window lacks its skins, template or root");
        return;
    }
    for (const SkinItemSO& skin : skins->Items1) {
        engine::SceneObject& tile = engine::Instantiate(*tmpl, root);
        tile.SetName(skin.Name);
        // The template is kept inactive, so its copy has to be switched on to be seen.
        tile.SetActive(true);
        if (auto* ui = tile.GetComponent<SkinItemUI>()) ui->SetData(skin);
    }
}

// Writes the present values before subscribing, because the events report only later changes. A
// system missing at this point leaves its label as the scene set it, and is not looked for again.
void tmp_GamehudCanvas::Start() {
    CurrencySystem* currency = CurrencySystem::Instance.Get();
    LivesSystem* lives = LivesSystem::Instance.Get();
    StarsSystem* stars = StarsSystem::Instance.Get();
    auto write = [](const engine::Ref<engine::ui::Text>& label, int value) {
        if (auto* t = label.Get()) t->text = std::to_string(value);
    };
    if (currency) write(CoinsCount, currency->CoinsCount());
    if (lives) write(LivesCount, lives->Lives());
    if (stars) {
        write(StarsText, stars->CurrStarsInLevel);
        WriteProgress(stars->CurrProgressToStars);
    }
    engine::Ref<tmp_GamehudCanvas> self(this);
    if (currency) {
        // The clean-up keeps a Ref to the source because the currency system may be destroyed
        // before the HUD; there is then nothing to unsubscribe from. Lives and stars do the same.
        engine::Ref<CurrencySystem> src(currency);
        const engine::EventId id = currency->OnCoinsUpdated.Subscribe([self, write](int n) { if (self) write(self->CoinsCount, n); });
        unsubscribe_.push_back([src, id] { if (src) (void)src->OnCoinsUpdated.Unsubscribe(id); });
    }
    if (lives) {
        engine::Ref<LivesSystem> src(lives);
        const engine::EventId id = lives->LivesChanged.Subscribe([self, write](int n) { if (self) write(self->LivesCount, n); });
        unsubscribe_.push_back([src, id] { if (src) (void)src->LivesChanged.Unsubscribe(id); });
    }
    if (stars) {
        engine::Ref<StarsSystem> src(stars);
        const engine::EventId a = stars->OnCurrStarsInLevelChanged.Subscribe([self, write](int n) { if (self) write(self->StarsText, n); });
        const engine::EventId b = stars->OnCurrProgressToStarsChanged.Subscribe([self](float p) { if (self) self->WriteProgress(p); });
        unsubscribe_.push_back([src, a, b] {
            if (!src) return;
            (void)src->OnCurrStarsInLevelChanged.Unsubscribe(a);
            (void)src->OnCurrProgressToStarsChanged.Unsubscribe(b);
        });
    }
}

// Ends the subscriptions before the base class tears the window down; clearing the list makes a
// second call harmless.
void tmp_GamehudCanvas::OnDestroy() {
    for (auto& end : unsubscribe_) end();
    unsubscribe_.clear();
    ZWindow::OnDestroy();
}

// Turns progress into a fill between 0 and 1: with a maximum of 20, progress 5 gives 0.25 and
// progress 30 is clamped to 1. The finite test is needed because std::clamp would pass NaN
// through.
void tmp_GamehudCanvas::WriteProgress(float progress) {
    auto* image = StarsProgressImage.Get();
    if (!image) return;
    const StarsSystem* stars = StarsSystem::Instance.Get();
    const float max = stars ? stars->MaxProgressToStars : 0.0f;
    // No maximum yet (the steps are set but no level was cleared): an empty bar, not NaN.
    const float fill = max > 0 && std::isfinite(progress) ? progress / max : 0.0f;
    image->fillAmount = std::clamp(fill, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// The demonstration's board
// ---------------------------------------------------------------------------------------------

void ClickMeGameCanvas::Awake() {
    // The scene's bindings: each button calls the game and then the window that follows.
    OnClick(ClickMeButton, this, [](ClickMeGameCanvas&) {
        // The game handles the click before the window is shown, since SetDataWinCanvas reads
        // CurrCoinsReward while showing it. The returned task is dropped; nothing here waits for
        // the window to close.
        if (ClickMeGame* game = ClickMeGame::Instance.Get()) game->ClickMe();
        if (UISystem* ui = UISystem::Instance.Get()) (void)ui->ShowWinCanvas();
    });
    OnClick(DontClickMeButton, this, [](ClickMeGameCanvas&) {
        if (ClickMeGame* game = ClickMeGame::Instance.Get()) game->DontClickMe();
        if (UISystem* ui = UISystem::Instance.Get()) (void)ui->ShowLoseCanvas();
    });
    OnClick(BackgroundButton, this, [](ClickMeGameCanvas& c) { c.BackgroundClick(); });
    OnClick(SkinsButton, this, [](ClickMeGameCanvas& c) {
        if (auto* skins = c.SkinsCanvas.Get()) skins->SetActive(true);
    });
}

void ClickMeGameCanvas::BackgroundClick() {
    if (StarsSystem* stars = StarsSystem::Instance.Get()) stars->ProgressMade(1);
}

// ---------------------------------------------------------------------------------------------
// Cube
// ---------------------------------------------------------------------------------------------

void SimpleRigidbody::Update() {
    engine::Transform& t = Owner().GetTransform();
    t.SetLocalPosition(t.LocalPosition() + velocity * engine::Time::DeltaTime());
}

// Reuses a body already on the object, because two would each move it and double the speed. Its
// earlier velocity is overwritten.
void Cube::Start() {
    SimpleRigidbody* body = Owner().GetComponent<SimpleRigidbody>();
    if (!body) body = &Owner().AddComponent<SimpleRigidbody>();
    body->velocity = {2, 0, 0};
}

} // namespace Solvane::Casual

/*
 * Drives the older end-of-level panels: they read the stars and level number from the game
 * whenever they are enabled, and their buttons start level moves, return to play or reset the
 * saved game. Level loads are coroutines that carry on after the click handler has returned. Their
 * failures are caught in one wrapper, so the steps that follow a load still run and the player
 * gets back to the board. WinMenu's two loading handlers share one busy flag and reach their panel
 * through a reference after the wait.
 */
#include "game/screens/older/OlderWinScreens.h"

#include "game/flow/Game.h"
#include "game/flow/LevelLoader.h"
#include "game/screens/UIManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace Solvane {

namespace {

int LitStars() {
    const Game* g = Game::instance.Get();
    return g ? g->GetStarsCount() : 0;
}

// Gives 0 without a game or a loader, so a title then reads "Level 0" and nothing is dereferenced.
int LevelNum() {
    Game* g = Game::instance.Get();
    return g && g->Loader() ? g->Loader()->LevelNum() : 0;
}

void BackToPlay() {
    if (UIManager* ui = UIManager::Find()) ui->DoGameHudFromMenu(true);
}

// Awaits a level move of the game, logging its failure instead of passing it on.
engine::Task<void> Guarded(engine::Task<void> move, const char* what) {
    // The awaited move rethrows its exception here. Only types derived from std::exception are
    // absorbed; anything else still reaches the caller.
    try {
        co_await move;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("screens: ") + what + " failed: " + e.what());
    }
}

} // namespace

engine::Task<void> OlderNextLevel() {
    if (UIManager* ui = UIManager::Find()) ui->CloseMenues();
    if (Game* g = Game::instance.Get()) co_await Guarded(g->LoadNextLevel(true), "the next level");
    BackToPlay();
}

// ---------------------------------------------------------------------------------------------
// The oldest score panel
// ---------------------------------------------------------------------------------------------

void ScoreMenu::OnEnable() { UpdateScore(LitStars()); }

void ScoreMenu::UpdateScore(int stars) {
    const engine::Ref<engine::ui::Image>* images[] = {&Star1, &Star2, &Star3};
    // With 2 stars, k = 1 and 2 take GoodColor and k = 3 takes BadColor. A count above 3 lights
    // all three and 0 lights none, so the argument needs no clamping.
    for (int k = 1; k <= 3; ++k)
        if (auto* image = images[k - 1]->Get()) image->color = stars >= k ? GoodColor : BadColor;
    const Game* g = Game::instance.Get();
    if (auto* t = Title.Get()) t->text = g && g->IsCustomLevel() ? std::string("Level Clear") : "Level " + std::to_string(LevelNum());
}

void WinMenu::Awake() {
    // The task is dropped and the load goes on without it; Bind's callback has no way to wait.
    MenuBaseCanvas::Bind(NextButton, this, [](WinMenu& m) { (void)m.NextLevel(); });
    MenuBaseCanvas::Bind(RetryButton, this, [](WinMenu& m) { (void)m.RetryLevel(); });
    MenuBaseCanvas::Bind(MenuButton, this, [](WinMenu& m) { m.GoToMenu(); });
}

engine::Task<void> WinMenu::NextLevel() {
    // The flag is raised before the first wait and lowered only by OnEnable, when the panel is
    // next shown. It is shared with RetryLevel, so a retry tapped during this load is refused as
    // well.
    if (busy_) co_return;
    busy_ = true;
    // The level load may destroy this panel while the coroutine waits. After the co_await, members
    // are reached only through this reference, never directly through `this`.
    engine::Ref<WinMenu> self(this);
    Owner().SetActive(false);
    if (UIManager* ui = UIManager::Find()) ui->CloseMenues();
    if (Game* g = Game::instance.Get()) co_await Guarded(g->LoadNextLevel(true), "the next level");
    if (self) self->Close();
}

engine::Task<void> WinMenu::RetryLevel() {
    if (busy_) co_return;
    busy_ = true;
    engine::Ref<WinMenu> self(this);
    // Unlike NextLevel, the panel is not hidden beforehand; it stays up until the restart ends and
    // Close hides it.
    if (Game* g = Game::instance.Get()) co_await Guarded(g->RestartLevel(), "the restart");
    if (self) self->Close();
}

void WinMenu::GoToMenu() {
    // The controller's "quit the level" hook does nothing: the level stays loaded under the menu.
    if (UIManager* ui = UIManager::Find()) ui->GoToMainMenu();
    Owner().SetActive(false);
}

void WinMenu::Close() {
    Owner().SetActive(false);
    BackToPlay();
}

// ---------------------------------------------------------------------------------------------
// The second generation's win window
// ---------------------------------------------------------------------------------------------

void WinCanvas::Awake() {
    MenuBaseCanvas::Awake();
    Bind(ContinueButton, this, [](WinCanvas& w) { w.Continue(); });
    Bind(StayButton, this, [](WinCanvas& w) { w.StayOnLevel(); });
    Bind(LevelsButton, this, [](WinCanvas& w) { w.ShowLevels(); });
}

void WinCanvas::OnEnable() { UpdateScore(LitStars()); }

void WinCanvas::UpdateScore(int stars) {
    if (auto* t = Title.Get()) t->text = "LEVEL " + std::to_string(LevelNum()) + " COMPLETE!";
    const std::pair<const engine::Ref<engine::SceneObject>*, const engine::Ref<engine::SceneObject>*> pairs[] = {
        {&Star1On, &Star1Off}, {&Star2On, &Star2Off}, {&Star3On, &Star3Off}};
    for (int k = 1; k <= 3; ++k) {
        // The two conditions are opposites, so one object of each pair is on and the other off.
        // With 1 star, Star1On, Star2Off and Star3Off are active.
        if (auto* on = pairs[k - 1].first->Get()) on->SetActive(stars >= k);
        if (auto* off = pairs[k - 1].second->Get()) off->SetActive(stars < k);
    }
}

void WinCanvas::Continue() {
    // OlderNextLevel is a free function that holds no reference to this window, so the window can
    // close at once without waiting for the load.
    engine::Task<void> next = OlderNextLevel();
    (void)next;  // runs by itself; its failure is logged
    Close();
}

void WinCanvas::StayOnLevel() {
    if (Game* g = Game::instance.Get()) g->StayOnLevel();
    Close();
}

void WinCanvas::ShowLevels() {
    UIManager* ui = UIManager::Find();
    OpenAnother(ui ? ui->NewUI_LevelsCanvas.Get() : nullptr);
}

// ---------------------------------------------------------------------------------------------
// Reset confirmation
// ---------------------------------------------------------------------------------------------

void RestartMenu::Awake() {
    MenuBaseCanvas::Bind(OkButton, this, [](RestartMenu& m) { m.OK(); });
    MenuBaseCanvas::Bind(CancelButton, this, [](RestartMenu& m) { m.Owner().SetActive(false); });
}

void RestartMenu::OK() {
    // The confirmation does not hide itself here, and without a game the tap changes nothing.
    if (Game* g = Game::instance.Get()) g->DropSavedDataAndRestartGame();
}

} // namespace Solvane

/*
 * Wires the restart and skip buttons of the lose screen to coroutines that share one busy flag. A
 * finished restart or an earned skip ends in Close, which hides the screen and brings the HUD
 * back.
 */
#include "game/screens/NewLoseCanvas.h"

#include "game/flow/Game.h"
#include "game/screens/UIManager.h"

#include "framework/state/InfraState.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Solvane {

void NewLoseCanvas::Awake() {
    engine::Ref<NewLoseCanvas> self(this);
    auto bind = [self](const engine::Ref<engine::SceneObject>& o, engine::Task<void> (NewLoseCanvas::*step)()) {
        if (auto* b = o.Get() ? o.Get()->GetComponent<engine::ui::Button>() : nullptr)
            b->onClick.Subscribe([self, step] {
                if (!self) return;
                engine::Task<void> t = (self.Get()->*step)();
                (void)t;
            });
    };
    bind(RestartButton, &NewLoseCanvas::RestartClick);
    bind(SkipButton, &NewLoseCanvas::SkipClick);
}

void NewLoseCanvas::SetData(const Zantic::Zanlib::LevelID& level) {
    levelId = level;
    if (auto* t = LevelNumText.Get())
        t->text = std::to_string(level.LevelSetID_.Num) + "-" + std::to_string(level.NumInLevelSet);
    Zantic::Zanlib::InfraState* infra = Zantic::Zanlib::InfraState::Instance;
    // Without an InfraState record mode counts as off, so the skip button shows.
    if (engine::SceneObject* skip = SkipButton.Get()) skip->SetActive(!(infra && infra->RecordMode.Value()));
}

engine::Task<void> NewLoseCanvas::RestartClick() {
    if (busy_) co_return;
    busy_ = true;
    engine::Ref<NewLoseCanvas> self(this);
    // Hidden before the wait, so the restart runs without the screen on top. The busy flag stays
    // set here; the next OnEnable clears it.
    Owner().SetActive(false);
    if (Game* g = Game::instance.Get()) co_await g->RestartLevel();
    if (self) self->Close();
}

engine::Task<void> NewLoseCanvas::SkipClick() {
    if (busy_) co_return;
    busy_ = true;
    engine::Ref<NewLoseCanvas> self(this);
    bool skipped = false;
    if (Game* g = Game::instance.Get()) skipped = co_await g->SkipLevelWithAd();
    if (!self) co_return;
    // Cleared by hand because a skip that was not earned leaves the screen active, so no OnEnable
    // would come to free the buttons for another try.
    self->busy_ = false;
    if (skipped) self->Close();
}

void NewLoseCanvas::Close() {
    Owner().SetActive(false);
    if (UIManager* ui = UIManager::Get()) ui->DoGameHudFromMenu(true);
}

} // namespace Solvane

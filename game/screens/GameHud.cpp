/*
 * Wires the in-game buttons to the game, the sandbox and the UI manager, and decides which of them
 * show. SingletonAwake subscribes the handlers once; each activation then runs VisibilityStep,
 * which recomputes the label and buttons from the game mode, the configuration and the record
 * mode. Most handlers only forward the click, and those that start longer work run as coroutines
 * nobody awaits. A separate per-frame check grows or shrinks the precision hint as
 * PrecisionTouchActive changes.
 */
#include "game/screens/GameHud.h"

#include "game/board/DragableWithRuler.h"
#include "game/sandbox/Playground.h"

#include "game/board/Config.h"
#include "game/board/GameState.h"
#include "game/flow/Game.h"
#include "game/flow/Z.h"
#include "game/look/SceneEffects.h"
#include "game/screens/ScreenTweens.h"
#include "game/share/RecordActions.h"
#include "game/screens/UIManager.h"

#include "framework/device/AppInfo.h"
#include "framework/state/InfraState.h"
#include "framework/ui/NativeAlertUtil.h"
#include "framework/ui/StoreReviewSystem.h"
#include "framework/ui/TweenExtensions.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Solvane {

using Zantic::Zanlib::InfraState;

namespace {
void SetActive(const GameHud::ObjectRef& o, bool active) {
    // Buttons are optional: an unassigned or destroyed object is skipped, so callers need no check
    // of their own.
    if (engine::SceneObject* obj = o.Get()) obj->SetActive(active);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

void GameHud::SingletonAwake() {
    // Takes the effect from the first child that has one at any depth and stops there.
    // VisibilityStep starts and stops it later.
    if (engine::SceneObject* rateUs = RateUsBtn.Get())
        for (engine::SceneObject* child : rateUs->Children())
            if (auto* fx = child->GetComponentInChildren<SimpleEffects>(true)) {
                rateUsSE = engine::Ref<SimpleEffects>(fx);
                break;
            }
    Bind(RateUsBtn, &GameHud::RateUs);
    Bind(SkipLvlBtn, &GameHud::SkipLevelClick);
    Bind(MenuBtn, &GameHud::MenuClick);
    Bind(RestartBtn, &GameHud::RestartClick);
    Bind(ExitSandboxBtn, &GameHud::ExitSandboxBackToLevelClick);
    Bind(PGAddItemBtn, &GameHud::AddPGItem);
    Bind(PGTrashBtn, &GameHud::PGTrashClick);
    Bind(PGShareBtn, &GameHud::ShareClick);
    // The next three handlers return a Task, which does not fit the void signature Bind expects,
    // so they are subscribed by hand with the same liveness test.
    engine::Ref<GameHud> self(this);
    if (auto* b = EditLevelBtn.Get() ? EditLevelBtn.Get()->GetComponent<engine::ui::Button>() : nullptr)
        b->onClick.Subscribe([self] {
            if (!self) return;
            engine::Task<void> t = self->EditLevelClick();
            (void)t;
        });
    if (auto* b = SandboxBtn.Get() ? SandboxBtn.Get()->GetComponent<engine::ui::Button>() : nullptr)
        b->onClick.Subscribe([self] {
            if (!self) return;
            engine::Task<void> t = self->SandboxBtnClick();
            (void)t;
        });
    if (auto* b = PGColorBtn.Get() ? PGColorBtn.Get()->GetComponent<engine::ui::Button>() : nullptr)
        b->onClick.Subscribe([self] {
            if (!self) return;
            engine::Task<void> t = self->ColorPickerClick();
            (void)t;
        });
    // Subscribed here and dropped in OnDestroy, not tied to enabling, because OnTap must still
    // hear taps while the HUD is inactive in order to bring it back.
    if (engine::ui::EventSystem* events = engine::ui::EventSystem::Current())
        tapSub_ = events->onTap.Subscribe([self](const engine::ui::PointerEventData& tap) {
            if (self) self->OnTap(tap.clickCount);
        });
}

void GameHud::OnDestroy() {
    if (engine::ui::EventSystem* events = engine::ui::EventSystem::Current()) (void)events->onTap.Unsubscribe(tapSub_);
    tapSub_ = 0;
}

void GameHud::ShareClick() { RecordActions::ShareBoard(); }

void GameHud::Bind(const ObjectRef& button, void (GameHud::*handler)()) {
    auto* b = button.Get() ? button.Get()->GetComponent<engine::ui::Button>() : nullptr;
    // A button that is unassigned or has no Button component is left unbound without a message.
    if (!b) return;
    engine::Ref<GameHud> self(this);
    b->onClick.Subscribe([self, handler] {
        if (self) (self.Get()->*handler)();
    });
}

// The layout step: the level label shows; room for a banner; the hint ready to grow.
void GameHud::Start() {
    started_ = true;
    if (auto* level = Level.Get()) level->Owner().SetActive(true);
    if (auto* hint = PrecisionText.Get()) {
        if (GameConf().ctrl_precision_hint) {
            engine::Vec3 s = hint->Owner().GetTransform().LocalScale();
            // Only the x scale is set to 0, so the hint starts collapsed in width and SetPrecision
            // can widen it to 1 while y and z keep their values.
            hint->Owner().GetTransform().SetLocalScale({0, s.y, s.z});
        } else {
            hint->Owner().SetActive(false);
        }
    }
}

void GameHud::OnEnable() { VisibilityStep(); }

void GameHud::Update() {
    if (!GameConf().ctrl_precision_hint) return;
    // Acts only when the touch state and the shown state differ, so one tween starts per change
    // and is not restarted on each frame of a held touch.
    if (PrecisionTouchActive && !precisionShowing) SetPrecision(true);
    if (!PrecisionTouchActive && precisionShowing) SetPrecision(false);
}

void GameHud::SetPrecision(bool show) {
    precisionShowing = show;
    auto* hint = PrecisionText.Get();
    if (!hint) return;
    engine::ui::RectTransform& rect = hint->Rect();
    // Ends a tween still running on the same rect first. A quick press and release would otherwise
    // leave two tweens writing the same scale.
    engine::TweenManager::Instance().Kill(&rect, false);
    ScreenTweens::ScaleX(rect, show ? 1.0f : 0.0f, PrecisionAnimDur);
}

// ---------------------------------------------------------------------------------------------
// Visibility
// ---------------------------------------------------------------------------------------------

std::string GameHud::RateUsReason() {
    // Returns the first reason that applies, or an empty text, which VisibilityStep takes as "hide
    // the button". The order decides what is reported: on the game over scene with interstitials
    // switched off, the answer is "game_over".
    Game* g = Game::instance.Get();
    if (g && g->IsGameOverScene()) return "game_over";
    if (!GameConf().ads_show_interstitial) return "ads_show_interstitial_false";
    if (!Zantic::Zanlib::AppInfo::IsFromAllowedAppStore()) return "bad_app_store";
    if (InfraState* infra = InfraState::Instance; infra && infra->AdsDisabledForNoConnectivity.Value() == "disabled")
        return "ads_disabled_no_connectivity";
    return "";
}

nlohmann::ordered_json GameHud::GetRatingMetaData() {
    Game* g = Game::instance.Get();
    const bool gameOver = g && g->IsGameOverScene();
    InfraState* infra = InfraState::Instance;
    // The level number is -1 on the game over scene and 0 when there is no InfraState.
    return {{"level_num", gameOver ? -1 : (infra ? infra->ActiveLevelNumFlat.Value() : 0)},
            {"game_over", gameOver},
            {"rate_us_show_reason", rateUsShowReason}};
}

void GameHud::VisibilityStep() {
    Game* g = Game::instance.Get();
    InfraState* infra = InfraState::Instance;
    // In record mode the HUD hides itself as soon as it is activated, unless OnTap asked for it or
    // the sandbox is open. The steps below still run on the hidden object.
    if (infra && infra->RecordMode.Value() && !allowShowOnTap && (!g || !g->PlaygroundMode())) Owner().SetActive(false);
    // The permission lasts for one pass. The next activation in record mode needs a new triple
    // tap.
    allowShowOnTap = false;
    if (!g) return;
    if (auto* level = Level.Get()) {
        // These scenes and modes have no numbered level to show. Otherwise level 12 of set 3 reads
        // "3 - 12", and without a level map the numbers of a default LevelID are used.
        const bool off = g->IsGameOverScene() || g->IsIntroScene() || g->PlaygroundMode() || g->IsCustomLevel();
        level->SetEnabled(!off);
        if (!off) {
            const Zantic::Zanlib::LevelMapManager* map = Zantic::Zanlib::LevelMapManager::Instance;
            const auto id = map ? map->ActiveLevelID : Zantic::Zanlib::LevelID{};
            level->text = std::to_string(id.LevelSetID_.Num) + " - " + std::to_string(id.NumInLevelSet);
        }
    }
    PGElementsUpdated();
    const bool sandbox = g->PlaygroundMode();
    const Config& conf = GameConf();
    SetActive(PGAddItemBtn, sandbox);
    // The way back is offered only when there is a level in progress to return to.
    SetActive(ExitSandboxBtn, sandbox && g->MidLevel());
    // Custom levels can be edited even with edit_level2 off, but the playground switch must be on
    // in both cases.
    SetActive(EditLevelBtn, !sandbox && conf.playground && (conf.edit_level2 || g->IsCustomLevel()));
    SetActive(SandboxBtn, !sandbox && conf.playground && conf.sandbox_gamehud_btn);
    const std::string reason = RateUsReason();
    const bool rateUs = !reason.empty();
    // Stored before the reports below, because GetRatingMetaData reads it. When no reason applies,
    // the last one is kept.
    if (rateUs) rateUsShowReason = reason;
    SetActive(RateUsBtn, rateUs);
    if (rateUs) {
        auto* review = Zantic::Zanlib::StoreReviewSystem::instance.Get();
        if (g->IsGameOverScene()) {
            if (SimpleEffects* fx = rateUsSE.Get()) fx->StartSemiRotation(fx->SemiRotateAngle, 1);
            if (review) review->ReportStorePageButtonVisible(GetRatingMetaData());
        } else if (SimpleEffects* fx = rateUsSE.Get()) {
            // Stops a rotation that an earlier pass on the game over scene may have started.
            fx->StopSemiRotation();
        }
        if (!rate_us_visible_sent) {
            if (review) review->ReportStorePageButtonVisible(GetRatingMetaData());
            rate_us_visible_sent = true;
        }
    }
    SetActive(MusicBtn, conf.music_gamehud_btn && !sandbox);
    // Passes false for animate, so a mere refresh does not make the skip button jump.
    ShowSkipLevel(g->ShouldSkipBeVisible(), false);
}

void GameHud::PGElementsUpdated() {
    Game* g = Game::instance.Get();
    // Trash, colour and share all need something on the board, so they appear together once the
    // sandbox holds an element. This is separate from VisibilityStep so that it can be called
    // alone when the elements change.
    const bool trash = g && g->PlaygroundMode() && !g->PlaygroundGameElements.empty();
    SetActive(PGTrashBtn, trash);
    SetActive(PGColorBtn, trash);
    SetActive(PGShareBtn, trash);
}

void GameHud::ShowSkipLevel(bool active, bool animate) {
    SetActive(SkipLvlBtn, active);
    // The punch comes after activation and is played only when the button is being shown.
    if (active && animate && SkipLvlBtn.Get()) Zantic::Zanlib::TweenExtensions::PunchScale(SkipLvlBtn.Get(), 0.2f, 0.5f);
    // An unset skip_effect becomes an empty text, which matches neither name, so both effects are
    // switched off. At most one of them is on at a time.
    const std::string effect = GameConf().skip_effect.value_or("");
    SetActive(SkipEffect, effect == "glow");
    SetActive(SkipGradEffect, effect == "grad");
}

void GameHud::SetDebugText(const std::string& text) {
    if (auto* t = DebugText.Get()) {
        t->Owner().SetActive(true);
        t->text = text;
    }
}

// ---------------------------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------------------------

void GameHud::RateUs() {
    if (auto* review = Zantic::Zanlib::StoreReviewSystem::instance.Get()) review->OpenStoreReviewPage(GetRatingMetaData());
}

void GameHud::SkipLevelClick() {
    if (Game* g = Game::instance.Get()) {
        engine::Task<bool> skip = g->SkipLevelWithAd();
        (void)skip;  // not awaited
    }
}

void GameHud::MenuClick() {
    if (UIManager* ui = UIManager::Get()) ui->DoSettingFromGameHud();
}

void GameHud::RestartClick() {
    if (Game* g = Game::instance.Get()) {
        engine::Task<void> again = g->RestartLevel();
        (void)again;
    }
}

engine::Task<void> GameHud::EditLevelClick() {
    State* state = Z::State;
    // The notice is shown until the flag is stored, which happens after the alert has returned.
    // Without a State the notice is skipped and editing starts at once.
    if (state && !state->EditLevelNoticeGiven.Value()) {
        co_await Zantic::Zanlib::NativeAlertUtil::Alert(
            "Sandbox",
            "This opens the Sandbox with the elements from the current level. Note that these changes aren't saved "
            "to the levels.");
        state->EditLevelNoticeGiven.SetValue(true);
    }
    co_await Playground::Ensure().EditCurrentLevel();
    // The UI manager is fetched only now, after the awaits, so no pointer to it is held while
    // other frames run.
    if (UIManager* ui = UIManager::Get()) ui->GameHudActive(true);
}

engine::Task<void> GameHud::SandboxBtnClick() {
    // The result of the awaited call is not needed here; the UI manager carries out the whole
    // switch.
    if (UIManager* ui = UIManager::Get()) (void)co_await ui->SandboxClickedFromNewLevelSets();
}

void GameHud::ExitSandboxBackToLevelClick() {
    Playground::Ensure().BackFromPlaygroundToLevel();
    if (UIManager* ui = UIManager::Get()) ui->GameHudActive(true);
}

void GameHud::AddPGItem() {
    if (UIManager* ui = UIManager::Get()) ui->PlaygroundItemChooserOpen();
}

void GameHud::PGTrashClick() {
    engine::Task<void> t = Playground::Ensure().PGTrash(nullptr);
    (void)t;  // nobody waits for the trash
}

engine::Task<void> GameHud::ColorPickerClick() {
    UIManager* ui = UIManager::Get();
    // Without a selected piece the ring is not opened, since there would be nothing to colour.
    if (!ui || !Solvane::DragableWithRuler::lastSelected.Get()) co_return;
    // Keeps the piece chosen at the click. lastSelected is shared and may name another piece by
    // the time a colour is picked.
    engine::Ref<Solvane::DragableWithRuler> piece = Solvane::DragableWithRuler::lastSelected;
    std::optional<int> colour = co_await ui->TryPickColorAsync();
    // Stops when the ring was closed without a choice or when the piece disappeared while it was
    // open.
    if (!colour || !piece) co_return;
    // The click handler drops this coroutine's task, so an exception leaving it would reach no
    // caller. It is logged here instead.
    try {
        Playground::Ensure().ApplyColorChange(static_cast<ColorID>(*colour), &piece->Owner());
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("screens: the colour was not applied: ") + e.what());
    }
}

void GameHud::OnTap(int tapCount) {
    InfraState* infra = InfraState::Instance;
    // Taps count only in record mode, and only as a triple tap, which then toggles the HUD.
    if (!infra || !infra->RecordMode.Value() || tapCount != 3) return;
    if (Owner().ActiveSelf()) {
        Owner().SetActive(false);
    } else {
        // Must be set before activation: SetActive(true) leads to OnEnable and VisibilityStep,
        // which would hide the HUD again at once without it.
        allowShowOnTap = true;
        Owner().SetActive(true);
    }
}

} // namespace Solvane

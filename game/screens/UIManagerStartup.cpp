// UIManagerStartup.cpp: the screen manager's start step (the game's start-up), the intro's
// entry and exit, and the stand-in player of --autoplay.
#include "game/screens/UIManager.h"

#include "game/board/Config.h"
#include "game/board/GameState.h"
#include "game/flow/Game.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/Z.h"
#include "game/screens/PanelInterfaces.h"
#include "game/screens/StartupScreens.h"

#include "framework/boot/GameCentral.h"
#include "framework/device/AudioSystem.h"
#include "framework/ui/PrivacyNoticeGate.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"

namespace Solvane {

using Zantic::Zanlib::GameCentral;

namespace {

void SetActive(const UIManager::PanelRef& panel, bool active) {
    if (engine::SceneObject* o = panel.Get()) o->SetActive(active);
}

// Presses the button at `path` under `panel` when both are active and it takes clicks.
bool Press(const UIManager::PanelRef& panel, const char* path) {
    engine::SceneObject* p = panel.Get();
    if (!p || !p->ActiveInHierarchy()) return false;
    engine::SceneObject* b = p->FindChild(path);
    if (!b || !b->ActiveInHierarchy()) return false;
    auto* button = b->GetComponent<engine::ui::Button>();
    if (!button || !button->IsInteractable()) return false;
    button->onClick.Invoke();
    return true;
}

} // namespace

void UIManager::Start() {
    // Replaces the base's record-mode step: the HUD keeps its own.
    engine::Task<void> t = StartUp();
    (void)t;  // a failure ends the start-up where it stands (reported by the scheduler)
    if (GameCentral* hub = GameCentral::Get())
        readySub_ = hub->OnLevelReady.Subscribe([this] {
            if (autoplay) autoSolveIn_ = 1;
        });
}

engine::Task<void> UIManager::StartUp() {
    engine::Ref<UIManager> self(this);
    game = Game::instance.Get();
    if (engine::SceneObject* grid = NewUI_LevelsCanvas.Get())
        if (auto* g = grid->GetComponent<ILevelsGridScreen>()) g->FirstInit();
    SetActive(OldUIRoot, true);
    SetActive(MenuOverlay, false);
    if (!GameConf().intro || !introTappable) {
        showIntro = false;
        SetActive(IntroCanvas, false);
    } else if (platform == ScreenPlatform::Editor) {
        showIntro = IntroInEditor;
        if (!showIntro) SetActive(IntroCanvas, false);
    } else {
        showIntro = true;
    }
    // A logo that started before this step plays to its end, which starts the intro
    // (AfterLogoStart): hiding it here would leave the run without its logo, and its end would
    // then start the intro a second time.
    const bool logoPlays = LogoPlays();
    if (!logoPlays) SetActive(LogoTransitionCanvas, false);
    if (showIntro && !logoPlays) StartIntro();
    GameHudActive(false);
    SetActive(PGItemChooserCanvas, false);
    SetActive(RateLevelCanvas, false);
    if (State* state = Z::State) {
        SetActive(RecordCanvas, state->RecordMovements.Value());
        const engine::EventId id = state->RecordMovements.OnChange.Subscribe([self](bool, bool now) {
            if (self) SetActive(self->RecordCanvas, now);
        });
        // The state lives for the run, this manager only as long as its scene.
        Zantic::Zanlib::BoolStateProperty* prop = &state->RecordMovements;
        endRecordSub_ = [prop, id] { (void)prop->OnChange.Unsubscribe(id); };
    }
    SetActive(MainMenu, false);
    if (auto* audio = Zantic::Zanlib::AudioSystem::instance.Get()) audio->AutoPlayMusic();
    co_await Zantic::Zanlib::AwaitPrivacyNotice();
    if (!self) co_return;
    // While the intro is up (or the logo that leads to it) its tap starts the game: starting here
    // as well would load the level behind the intro, and the tap's closing of the intro would then
    // close that level.
    const bool introUp = self->IntroCanvas.Get() && self->IntroCanvas.Get()->ActiveSelf();
    if (self->showIntro && (introUp || self->LogoPlays())) co_return;
    if (Game* g = Game::instance.Get()) g->DoStart();
}

bool UIManager::LogoPlays() const {
    engine::SceneObject* logo = LogoTransitionCanvas.Get();
    auto* canvas = logo ? logo->GetComponent<Solvane::LogoTransitionCanvas>() : nullptr;
    return logo && logo->ActiveInHierarchy() && canvas && canvas->IsPlaying();
}

void UIManager::StartIntro() {
    SetActive(OldUIRoot, false);
    SetActive(IntroCanvas, true);
    if (Game* g = Game::instance.Get()) g->LoadIntro();
}

void UIManager::AfterLogoStart() {
    if (showIntro) StartIntro();
}

void UIManager::ReadForIntro() {
    if (showIntro) StartIntro();
}

void UIManager::FromTapToStart() {
    SetActive(MainMenu, false);
    SetActive(OldUIRoot, true);
    Game* g = Game::instance.Get();
    if (!g) return;
    if (LevelLoader* loader = g->Loader()) loader->LevelPreLoaded = false;
    g->DoStart();
}

// ---------------------------------------------------------------------------------------------
// The stand-in player: solves a level a frame after it is ready and presses each end screen's
// main action once its buttons show, through the screens' own buttons.
// ---------------------------------------------------------------------------------------------

void UIManager::AutoplayStep() {
    if (Zantic::Zanlib::ClosePrivacyNotice()) return;
    if (autoSolveIn_ >= 0 && autoSolveIn_-- == 0) {
        Game* g = Game::instance.Get();
        if (g && !g->IsIntroScene()) (void)Solve();
    }
    if (Press(IntroCanvas, "TapButton")) return;
    if (Press(NewWinCanvas, "Buttons/ContiuneButton")) return;
    if (Press(ScoreMenu, "Window/NextButton")) return;  // the older generation's win
    if (Press(NewLoseCanvas, "Window/RestartButton")) return;
    (void)Press(LevelSetCompletedCanvas, "ContinueButton");
}

} // namespace Solvane

// Game.cpp: the level life cycle: creation, start, ready, win, loss, close and load.
#include "game/flow/Game.h"
#include "game/flow/GameAdminMembers.h"
#include "game/flow/FlowNames.h"
#include "game/flow/GameQueueGuard.h"

#include "game/board/Config.h"
#include "game/board/DragableWithRuler.h"
#include "game/board/GameState.h"
#include "game/board/GameView.h"
#include "game/board/LightSource.h"
#include "game/board/Lines2.h"
#include "game/flow/DeepLinkHandlers.h"
#include "game/flow/GameBoardHost.h"
#include "game/flow/IScreenManager.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/StarsSystem.h"
#include "game/flow/Z.h"
#include "game/input/IntroLevelGeneric.h"
#include "game/level/LevelSerializer.h"
#include "game/level/LevelTrace.h"
#include "game/look/LookComponents.h"

#include "framework/ads/IAdsFacade.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/HttpUtils.h"
#include "framework/boot/GameCentral.h"
#include "framework/device/AppInfo.h"
#include "framework/device/AudioSystem.h"
#include "game/look/Background.h"
#include "game/look/SceneEffects.h"
#include "game/look/TextureUtils.h"
#include "framework/state/InfraState.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/ZanticPrefs.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/NativeAlert.h"
#include "engine/platform/Reachability.h"
#include "engine/render/Image.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace Solvane {

namespace {

// The controller's own serializer and board root, one per run.
struct BoardParts {
    std::unique_ptr<LevelSerializer> serializer;
    engine::Ref<engine::SceneObject> root;
};
// Created on first use and held outside the class, which lets the const Game::Serializer fill it
// in.
BoardParts& Parts() {
    static BoardParts parts;
    return parts;
}

void StopAllSounds() {
    if (auto* audio = Zantic::Zanlib::AudioSystem::instance.Get()) audio->StopAllSounds();
}

void PlaySound(const std::string& name) {
    if (auto* audio = Zantic::Zanlib::AudioSystem::instance.Get()) audio->Play(name, std::nullopt, 1);
}

// May be null; callers test it and fall back to a default or skip the step.
State* RootState() { return Z::State; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Reads
// ---------------------------------------------------------------------------------------------

bool Game::IsFirstLevel() const { return loader_ && loader_->LevelNum() == 0; }

LevelSetID Game::LevelSet() const {
    return LevelMapManager::Instance ? LevelMapManager::Instance->ActiveLevelSetID : LevelSetID{};
}

// Comparing optionals makes "no additive scene" simply unequal to the name, so it needs no test of
// its own.
bool Game::IsGameOverScene() const {
    return loader_ && loader_->CurrAdditiveSceneName() == std::optional<std::string>(GameOverScene);
}

bool Game::IsIntroScene() const {
    return loader_ && loader_->CurrAdditiveSceneName() == std::optional<std::string>(IntroScene);
}

float Game::LevelDuration() const { return static_cast<float>(engine::Time::UnscaledTime() - levelStartTime_); }

// Builds whatever is missing and hands the root to the serializer on each call. If the root object
// has been destroyed, the reference tests false and a new one is made, so callers need not check
// for it. DontDestroyOnLoad keeps the root across scene changes.
LevelSerializer& Game::Serializer() const {
    BoardParts& parts = Parts();
    if (!parts.serializer) parts.serializer = std::make_unique<LevelSerializer>(DefaultTemplatesFolder());
    if (!parts.root) {
        parts.root = engine::Ref<engine::SceneObject>(&engine::SceneObject::Create("DeserializationRoot"));
        engine::DontDestroyOnLoad(parts.root.Get());
    }
    parts.serializer->SetDeserializationRoot(parts.root.Get());
    return *parts.serializer;
}

engine::SceneObject* Game::BoardRoot() const { return Serializer().DeserializationRoot(); }

// The vector keeps the search order while the set drops repeats, so an object carrying two
// DragableWithRuler components is listed once. The result is a separate list of pointers, which
// lets CloseLevel destroy the pieces while walking it.
std::vector<engine::SceneObject*> Game::GetAllGameElements(bool staticElements) const {
    std::vector<engine::SceneObject*> out;
    std::set<engine::SceneObject*> seen;
    for (DragableWithRuler* d : engine::FindObjectsOfType<DragableWithRuler>(false)) {
        if (!d->Enabled() || !d->Owner().ActiveSelf() || d->IsDestroying()) continue;
        if (!staticElements && !d->IsInteractiveNow()) continue;
        if (seen.insert(&d->Owner()).second) out.push_back(&d->Owner());
    }
    return out;
}

int Game::GetStarsCount() const {
    StarsSystem* stars = StarsSystem::Instance.Get();
    return stars ? stars->CurrStarsInLevel : 0;
}

std::filesystem::path Game::GetLevelScreenshotPath(int levelNum) const {
    return Zantic::Zanlib::StorageUtils::DataPath() / fmt::format("screenshot_{}.png", levelNum);
}

// Three decimals at most, trailing zeros cut: (1.5, -0.0001, 10) gives "1.5_0_10". The middle
// value formats as "-0.000", shrinks to "-0" and is then turned into "0", so tiny negatives and
// zero yield the same text.
std::string Game::Vector3ToString(float x, float y, float z) {
    auto one = [](float v) {
        std::string s = fmt::format("{:.3f}", static_cast<double>(v));
        while (!s.empty() && s.back() == '0') s.pop_back();
        // Stripping zeros halts at the point, so "10.000" becomes "10." and then "10"; the zero
        // before the point is kept.
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s == "-0" ? std::string("0") : s;
    };
    return one(x) + "_" + one(y) + "_" + one(z);
}

std::string Game::SerializeCurrentLevel() {
    return Serializer().SerializeCurrentLevel(GetAllGameElements(true), RecordingToJson(currRecording));
}

// ---------------------------------------------------------------------------------------------
// Flags
// ---------------------------------------------------------------------------------------------

void Game::SetInteractiveFlag(bool value) {
    // This setter and the two below write the member and its GameView copy together. Assigning the
    // member directly would leave the pieces acting on an old value.
    isInteractive_ = value;
    GameView::IsInteractive = value;
}

void Game::SetWinLoseScreenVisible(bool value) {
    winLoseScreenVisible_ = value;
    GameView::WinLoseScreenVisible = value;
}

void Game::SetLevelStarted(bool value) {
    levelStarted_ = value;
    GameView::LevelStarted = value;
}

// Switching on does more than set the flag: it hides the result state, marks the light dirty, and
// makes a loaded level ready if that has not happened yet. Switching off touches the flag alone.
void Game::SetInteractive(bool interactive) {
    SetInteractiveFlag(interactive);
    if (!interactive) return;
    hasBagun_ = true;
    SetWinLoseScreenVisible(false);
    LightSource::SetDirty();
    if (!levelIsReady_ && loader_ && loader_->LevelLoaded()) LevelReadyToPlay();
}

// The hook runs while the mode is still on, and the mode is cleared afterwards whether or not a
// hook is installed.
void Game::LeavePlayground() {
    if (playgroundMode_ && ExitPlaygroundMode) ExitPlaygroundMode();
    playgroundMode_ = false;
}

// Leaves isCustomLevel_ and levelToken_ alone; those belong to CloseLevel, which runs before this
// in the level moves.
void Game::ResetLevelFlags() {
    levelIsReady_ = false;
    SetLevelStarted(false);
    levelWon_ = false;
    levelLost_ = false;
    skipShownThisLevel_ = false;
    playbackMode_ = false;
    SetWinLoseScreenVisible(false);
    win_count = 0;
    lose_count = 0;
}

// ---------------------------------------------------------------------------------------------
// Creation and start
// ---------------------------------------------------------------------------------------------

void Game::SingletonAwake() {
    loader_ = engine::FindObjectOfType<LevelLoader>(true);
    (void)Serializer();
    SetInteractiveFlag(true);
    // The pieces ask the controller through the board's host while it lives.
    boardHost_ = std::make_shared<GameBoardHost>(*this);
    BoardHost::Install(boardHost_.get());
    if (GameConf().playground) ZanticAnalytics::Info("special.pg_available");
    if (State* state = RootState()) {
        SetBloom(state->BloomActive.Value());
        // The current value is applied directly above, and this subscription carries later
        // changes. The callback holds a raw this, so OnDestroy has to unsubscribe it.
        bloomSub_ = state->BloomActive.OnChange.Subscribe([this](bool, bool now) { SetBloom(now); });
    }
    // Links open shared boards through the serial queue (the id was checked by the handler).
    GameDeepLinks::OpenSharedBoard = [](const std::string& cid) {
        // The controller is looked up when a link arrives, so the stored callback holds no pointer
        // that could outlive it.
        if (Game* game = Game::instance.Get()) {
            engine::Task<bool> opening = game->LoadLevelByContentId(cid);
            (void)opening;
        }
    };
}

void Game::Start() {
    RegisterGameAdminMembers(*this);  // the console operations, built at the console's first opening
    adShowSub_ = Zantic::Zanlib::AdsFacade::Current().OnVideoAdAboutToShow.Subscribe([] { StopAllSounds(); });
    if (GameConf().level_map.value_or("") == "PLAY") UnlockAllLevels();
}

void Game::OnDestroy() {
    // A second instance being discarded must not undo the wiring of the one in use, so teardown is
    // for the registered instance alone.
    if (!IsInstance()) return;
    // If another host has been installed since, it stays in place.
    if (&BoardHost::Current() == boardHost_.get()) BoardHost::Install(nullptr);
    if (State* state = RootState()) state->BloomActive.OnChange.Unsubscribe(bloomSub_);
    Zantic::Zanlib::AdsFacade::Current().OnVideoAdAboutToShow.Unsubscribe(adShowSub_);
    GameDeepLinks::OpenSharedBoard = nullptr;
    GameView::Reset();
}

void Game::SetBloom(bool bloom) {
    bloomEnabled_ = bloom;
    SwitchQuality::ApplyBloom(bloom);  // every renderer's next frame
    OnBloomChanged.Invoke(bloom);
}

void Game::DropSavedDataAndRestartGame() {
    Zantic::Zanlib::ZanticPrefs::SetInt("Level", -1);
    if (loader_) loader_->RestartGame();
}

// Decided once: the first qualifying run replaces "unknown" with "enabled" or "disabled", and
// later runs stop at the comparison with "unknown". The outcome therefore reflects whether the
// network was reachable at that first run.
void Game::RecordFirstRunConnectivity() {
    InfraState* infra = InfraState::Instance;
    if (!infra || !GameConf().disable_ads_for_no_connectivity) return;
    // Numeric: "9.0" is below "13.77" and "100.0" above it.
    if (!Zantic::Zanlib::AppInfo::InstallVersionIsAtLeast("13.77")) return;
    if (infra->AdsDisabledForNoConnectivity.Value() != std::optional<std::string>("unknown")) return;
    infra->AdsDisabledForNoConnectivity = std::string(engine::Reachability::IsReachable() ? "enabled" : "disabled");
}

// Has three outcomes: a game already begun just becomes interactive again, a level not in memory
// (or the intro scene) is loaded through the queue, and a preloaded level becomes ready at once.
void Game::DoStart() {
    RecordFirstRunConnectivity();
    if (hasBagun_) {
        SetInteractive(true);
        return;
    }
    if (!loader_) return;
    // Numbers at or below zero, the intro's -2 among them, start at level 1.
    if (loader_->LevelNum() <= 0) loader_->SetLevelNum(1);
    if (!loader_->LevelPreLoaded || IsIntroScene()) {
        if (!firstStartExecuted_) {
            if (GameCentral* hub = GameCentral::Get()) hub->Game_Ready();
            firstStartExecuted_ = true;
        }
        // DoStart returns without waiting; the level becomes ready later, when the queued load
        // ends.
        engine::Task<void> loading = LoadLevelAsync(loader_->LevelNum(), LevelSet(), true);
        (void)loading;
        return;
    }
    LevelReadyToPlay();
    // Has to follow LevelReadyToPlay, which clears this flag.
    isPreloadedLevel = true;
    // The preloaded board is used up here; a later start that gets this far loads its level
    // instead.
    loader_->LevelPreLoaded = false;
}

// ---------------------------------------------------------------------------------------------
// The serial queue
// ---------------------------------------------------------------------------------------------

GameQueueGuard::GameQueueGuard(Game& game) : game_(&game), gameToken_(game.Token()) {}
// A guard can sit in a suspended coroutine that outlives the controller. The expired token then
// keeps it from calling into a destroyed object.
GameQueueGuard::~GameQueueGuard() {
    if (!gameToken_.expired()) game_->LeaveQueue();
}

// Callers construct a GameQueueGuard right after this wait, so the slot is given back on each way
// out, exceptions included. Awaiting this again while holding the slot would wait on oneself,
// which is why the inner steps have unqueued forms.
engine::Task<void> Game::EnterQueue() { return transitions_.WaitAsync(); }

void Game::LeaveQueue() { transitions_.Release(); }

// ---------------------------------------------------------------------------------------------
// Ready, win, loss
// ---------------------------------------------------------------------------------------------

void Game::LevelReadyToPlay() {
    // A second call for the same level changes nothing but logs a warning; ResetLevelFlags makes
    // the next level eligible.
    if (levelIsReady_) {
        ZanticAnalytics::Warn("level_already_ready");
        return;
    }
    // Set before SetInteractive(true) below, which calls back into this method for a loaded level
    // that is not ready. Setting it later would make the two call each other.
    levelIsReady_ = true;
    isPreloadedLevel = false;
    levelStartTime_ = engine::Time::UnscaledTime();
    skipShownThisLevel_ = false;
    levelLost_ = false;
    SetWinLoseScreenVisible(false);
    SetInteractive(true);
    // Stays null when no screen manager is installed, and the screen steps below are then skipped.
    IScreenManager* screens = ScreenManager::IsInstalled() ? &ScreenManager::Current() : nullptr;
    if (screens) screens->DoGameHudFromMenu(true);
    if (GameCentral* hub = GameCentral::Get()) hub->Level_Ready(false);
    if (screens && loader_) screens->SetLevelsDirty(loader_->LevelNum());
    win_count = 0;
    lose_count = 0;
    Preselect();
    if (IntroLevelGeneric* tutorials = IntroLevelGeneric::instance.Get()) tutorials->LevelReadyForLTutorial();
    if (GameConf().win_recording) StartRecording(true);
}

// Looks for a piece that can be moved first, and for one that can be rotated only if none can.
// Within each round the first in board order wins, and with no candidate nothing is selected.
void Game::Preselect() {
    std::vector<engine::SceneObject*> pieces = GetAllGameElements(false);
    auto pick = [&](bool moves) -> DragableWithRuler* {
        for (engine::SceneObject* p : pieces)
            if (auto* d = p->GetComponentInChildren<DragableWithRuler>(true); d && d->IsInteractive && (moves ? d->AllowMoves : d->AllowRotates))
                return d;
        return nullptr;
    };
    DragableWithRuler* first = pick(true);
    if (!first) first = pick(false);
    if (first) first->OnSelect();
}

// The level start is reported at the first interaction, not at loading. levelStarted_ swallows
// further calls until ResetLevelFlags clears it.
void Game::UserInteraction() {
    if (levelStarted_) return;
    if (GameCentral* hub = GameCentral::Get()) hub->Level_Start();
    SetLevelStarted(true);
}

void Game::PlayerWin() {
    // The first result stands: a win after a loss, a repeated win, or a win during playback or
    // behind a result screen is ignored.
    if (levelWon_ || levelLost_ || winLoseScreenVisible_ || playbackMode_) return;
    levelWon_ = true;
    ++win_count;
    // In the sandbox a win is counted but brings no report, unlock, stars or result screen. The
    // reminder is bumped just when a level's pieces are set aside, as there is otherwise no level
    // to return to.
    if (playgroundMode_) {
        if (!LevelGameElements.empty() && ScreenManager::IsInstalled()) ScreenManager::Current().BumpReminderToGoBackToLevel();
        return;
    }
    if (GameCentral* hub = GameCentral::Get()) hub->Level_Won(GetLevelStats().ToJson());
    SetInteractiveFlag(false);
    DragableWithRuler::Clear();
    if (!GameConf().aab) UnlockNextLevel();
    // A custom board borrows the number of the level it replaced: it earns that level nothing.
    if (!isCustomLevel_)
        if (StarsSystem* stars = StarsSystem::Instance.Get()) stars->SaveLevelStars();
    // Reported at once, while the winning board still stands; by the time the delay is over it may
    // have been closed.
    if (GameConf().win_recording) ReportCurrRecording("win");
    // WinDelay sets the pause after wins and losses alike, with one second when there is no root
    // state.
    float delay = RootState() ? RootState()->WinDelay.Value() : 1.0f;
    engine::Task<void> later = ShowScoreMenuAfter(delay, levelToken_, true);
    (void)later;
}

// Unlike a win, a loss is ignored altogether in the sandbox, so it sets no flag and adds to no
// count there.
void Game::PlayerLose() {
    if (levelLost_ || levelWon_ || winLoseScreenVisible_ || playgroundMode_ || playbackMode_) return;
    levelLost_ = true;
    SetInteractiveFlag(false);
    ++lose_count;
    ZanticAnalytics::Level_Lost(GetLevelStats().ToJson());
    if (GameConf().win_recording) ReportCurrRecording("lose");
    float delay = RootState() ? RootState()->WinDelay.Value() : 1.0f;
    engine::Task<void> later = ShowScoreMenuAfter(delay, levelToken_, false);
    (void)later;
}

// The token is a copy taken when the level ended. If that was 4 and the player moves on during the
// delay, CloseLevel raises the member to 5, the two differ and no screen appears. A negative delay
// counts as zero.
engine::Task<void> Game::ShowScoreMenuAfter(float seconds, uint64_t levelToken, bool win) {
    co_await AsyncUtils::WaitForSeconds(std::max(0.0f, seconds));
    // The level closed meanwhile (next, skip, a link): its result screen is dropped.
    if (levelToken != levelToken_) co_return;
    if (win) ShowScoreMenu();
    else ShowLoseScreen();
}

void Game::ShowScoreMenu() {
    // While this is set, PlayerWin and PlayerLose return early, so nothing can be judged behind
    // the screen.
    SetWinLoseScreenVisible(true);
    PlaySound("level_complete");
    if (ScreenManager::IsInstalled()) ScreenManager::Current().ShowWinScreen();
}

void Game::ShowLoseScreen() {
    SetWinLoseScreenVisible(true);
    PlaySound("level_lost");
    if (ScreenManager::IsInstalled()) ScreenManager::Current().ShowLoseScreen();
}

// Gives the board back without clearing levelWon_ or levelLost_, so the player can go on moving
// pieces while the level keeps its result. It sets the plain flag because SetInteractive could
// also trigger the ready step.
void Game::StayOnLevel() {
    hasBagun_ = true;
    SetInteractiveFlag(true);
    SetWinLoseScreenVisible(false);
    if (ScreenManager::IsInstalled()) ScreenManager::Current().DoGameHudFromMenu(true);
}

// The win screen follows in each case: without a screen reader the picture is skipped, and a
// failed save is just logged.
engine::Task<void> Game::SaveScreenshotThenShowWinScreen(int levelNum) {
    co_await AsyncUtils::DelayRealtimeSec(1.0f, true);
    co_await engine::Yield();
    if (ReadScreen) {
        engine::Image full = ReadScreen();
        // A quarter of each side, each pixel the mean of its 4x4 block.
        const engine::Image small =
            TextureUtils::scaled(full, std::max(1, full.width / 4), std::max(1, full.height / 4), FilterMode::Bilinear);
        if (engine::ImageFileResult r = TextureUtils::Save(small, GetLevelScreenshotPath(levelNum).string()); !r.ok)
            engine::Log::Warning("level screenshot not saved: " + r.error);
    }
    ShowScoreMenu();
}

// ---------------------------------------------------------------------------------------------
// Close and load
// ---------------------------------------------------------------------------------------------

engine::Task<void> Game::CloseLevel() {
    // The caller must already hold the queue. This flag is cleared here, so a move that opens a
    // custom board sets it again after the close.
    isCustomLevel_ = false;
    // Raised before the wait at the end, so a delayed result screen that wakes during unloading
    // already sees a different token.
    ++levelToken_;
    // Playback and recording belong to the board that goes.
    StopPlayback(false);
    StopRecording();
    currRecording.reset();
    // Destroyed immediately, so the old pieces are gone before the unload starts and cannot be
    // found by a search for the next board's pieces.
    for (engine::SceneObject* piece : GetAllGameElements(true)) engine::DestroyImmediate(piece);
    LevelGameElements.clear();
    Lines2::Reset();
    if (StarsSystem* stars = StarsSystem::Instance.Get()) stars->Clear();
    DragableWithRuler::Clear();
    // The one place this method suspends; by then the pieces, the recording and the selection have
    // been cleared.
    if (loader_) co_await loader_->UnloadLevel();
}

engine::Task<void> Game::CloseLevelQueued() {
    co_await EnterQueue();
    GameQueueGuard guard(*this);
    co_await CloseLevel();
}

// Expects the queue to be held and lets exceptions pass to LoadLevelUnqueued, which reports them.
engine::Task<void> Game::LoadLevelInner(int levelNum, std::optional<LevelSetID> levelSet, bool levelStartsReady) {
    // The banner stays only if the setting contains "gameplay"; an unset value reads as empty text
    // and hides it.
    if (GameConf().ads_show_banner_during.value_or("").find("gameplay") == std::string::npos)
        Zantic::Zanlib::AdsFacade::Current().HideBanner();
    co_await CloseLevel();
    // Reset after the close, not before: levelIsReady_ stays set for a level in play while it
    // unloads, so a SetInteractive(true) in that time does not make the outgoing board ready
    // again.
    ResetLevelFlags();
    if (BackgroundScript* background = BackgroundScript::Instance.Get()) background->LevelReady();
    bool gameOver = false;
    if (levelSet && LevelMapManager::Instance) {
        LevelMapManager& map = *LevelMapManager::Instance;
        // Going past the end means game over in the last set alone. With 3 sets and 20 levels in
        // each, level 21 of set 3 opens the game-over scene, while level 21 of set 2 is passed to
        // the loader as an ordinary level.
        if (levelNum > map.GetNumLevelsInSet(*levelSet)) gameOver = levelSet->Num == map.NumLevelSets();
    }
    if (!loader_) throw std::runtime_error("no level loader in the game scene");
    if (gameOver) co_await loader_->LoadAdditive(std::string(GameOverScene));
    else if (levelNum == kIntroLevelNum) co_await loader_->LoadAdditive(std::string(IntroScene));
    else co_await loader_->LoadAdditive(levelNum, levelSet ? levelSet->Num : loader_->LevelSetNum());
    // When false, the board is loaded but not announced; a later SetInteractive(true) completes
    // the ready step once the loader says the level is loaded.
    if (levelStartsReady) {
        co_await engine::Yield();
        LevelReadyToPlay();
    }
    // Comes after the ready step, which still hands the old number to the screens; the next start
    // from the stored number then begins at level 1.
    if (gameOver) loader_->SetLevelNum(1);
}

// For callers that already hold the queue. Failures are logged and reported here and do not reach
// the caller, so the end of this task does not mean that a level was loaded.
engine::Task<void> Game::LoadLevelUnqueued(int levelNum, std::optional<LevelSetID> levelSet, bool levelStartsReady) {
    std::exception_ptr failure;
    try {
        LeavePlayground();
        co_await LoadLevelInner(levelNum, std::move(levelSet), levelStartsReady);
    } catch (...) {
        // Kept until after the try block so that sounds stop on success and failure alike before
        // anything is reported.
        failure = std::current_exception();
    }
    StopAllSounds();
    if (failure) {
        engine::Log::Error("level " + std::to_string(levelNum) + " not loaded: " + engine::DescribeException(failure));
        ZanticAnalytics::Exception("game.LoadLevel", failure);
    }
}

engine::Task<void> Game::LoadLevelAsync(int levelNum, std::optional<LevelSetID> levelSet, bool levelStartsReady) {
    co_await EnterQueue();
    GameQueueGuard guard(*this);
    co_await LoadLevelUnqueued(levelNum, std::move(levelSet), levelStartsReady);
}

// The text is parsed twice: a trial run whose result is thrown away, while the current level is
// still intact, and the real build after the close. The trial covers the recording too, so a bad
// one is refused before anything is destroyed.
engine::Task<bool> Game::OpenCustomBoard(std::string levelFile) {
    co_await EnterQueue();
    GameQueueGuard guard(*this);
    // A board that cannot be read leaves the level in play as it is.
    try {
        (void)RecordingFromJson(ParseLevelFile(levelFile, true).record);
    } catch (const std::exception& e) {
        ZanticAnalytics::Exception("shared_levels.deserialize_err", e);
        co_return false;
    }
    LeavePlayground();
    co_await CloseLevel();
    ResetLevelFlags();
    std::optional<std::vector<engine::SceneObject*>> pieces = Serializer().ApplyLevel(levelFile, true, true);
    if (!pieces) co_return false;
    DressBoard(*BoardRoot());
    // Assigned after CloseLevel, which drops the recording of the board before.
    currRecording = RecordingFromJson(Serializer().Record());
    isCustomLevel_ = true;
    LightSource::SetDirty();
    // A custom board is a fresh level: ready with every per-level flag reset (a loss on the
    // level it replaced must not keep it from being won).
    LevelReadyToPlay();
    co_return true;
}

// The name is checked against the level map before anything closes, so an unknown name leaves the
// level in play and gives false. Later failures also give false, but by then the old level may be
// gone.
engine::Task<bool> Game::LoadLevelByName(std::string levelName) {
    co_await EnterQueue();
    GameQueueGuard guard(*this);
    const bool known = LevelMapManager::Instance && LevelMapManager::Instance->GetAllLevelNames().contains(levelName);
    if (!known || !loader_) {
        engine::Log::Info("level '" + levelName + "' is not a level of the level map; not loaded");
        co_return false;
    }
    std::exception_ptr failure;
    try {
        LeavePlayground();
        co_await CloseLevel();
        ResetLevelFlags();
        co_await loader_->LoadAdditive(levelName);
        // Set once loading has succeeded and before the ready step; set any earlier than the
        // close, it would be wiped by CloseLevel.
        isCustomLevel_ = true;
        co_await engine::Yield();
        LevelReadyToPlay();
    } catch (...) {
        failure = std::current_exception();
    }
    StopAllSounds();
    if (failure) {
        ZanticAnalytics::Exception("game.LoadLevel", failure);
        co_return false;
    }
    co_return true;
}

} // namespace Solvane
